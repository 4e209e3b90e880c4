#pragma once

#include <QString>

// One line of a comparison: a field, a map point or a table cell whose two sides differ, or a
// field the comparison could not weigh. Values are texts as the editors show them.
struct ConfigDifference {
    enum class Kind { Field, MapPoint, TableCell };
    enum class State {
        Differs,
        NotCompared, // the connected firmware has no such field
        OnlyLeft,    // the right side (a file of other firmware) lacks the field
        OnlyRight,
    };

    Kind kind = Kind::Field;
    State state = State::Differs;
    QString key;     // field key; "Map_Point_n"; the table's name for a cell
    QString caption; // in the current language
    QString unit;
    QString section;
    QString left;
    QString right;
    int table = -1; // TableCell: 0..2 as in ConfigSnapshot::tables
    int row = -1;   // MapPoint: the point; TableCell: the cell
    int column = -1;
    // How far the two differ, 0 ... 1 of the value's range (for the cells' colours).
    double size = 0.0;

    bool operator==(const ConfigDifference &) const = default;
};
