#pragma once

#include "calibration/CalibrationMap.h"
#include "config/Configuration_Class.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <optional>

class Catalogues;
class CorrectionTables;

// One correction table's cells, detached from its model.
struct TableGrid {
    QString name;
    int rows = 0;
    int columns = 0;
    QStringList rowHeaders;
    QStringList columnHeaders;
    QVector<int> values; // hundredths, row by row

    int value(int row, int column) const { return values.value(row * columns + column); }
    bool operator==(const TableGrid &) const = default;
};

// A whole configuration as plain values: the record, the calibration map and the three
// correction tables, from the program, the ECU or a file. Comparing two of them needs no model.
struct ConfigSnapshot {
    QString name; // the side's name in the compare window ("ECU", a file name ...)
    Configuration_Class record;
    CalibrationMap map;
    std::array<TableGrid, 3> tables;
    // The keys a file held (upper case); empty when every field is known (program, ECU).
    QSet<QString> fileKeys;

    bool holds(const QString &key) const {
        return fileKeys.isEmpty() || fileKeys.contains(key.toUpper());
    }

    static ConfigSnapshot of(const QString &name, const Configuration_Class &record,
                             const CalibrationMap &map, const CorrectionTables &tables);
    static std::array<TableGrid, 3> gridsOf(const CorrectionTables &tables);

    // A .cfg file read on top of base (cells and fields the file lacks keep base's values).
    // Nothing, with *errorKey set to the message's text key, when the file cannot be read
    // ("Error_CFG_Load_Failed", *detail says why) or holds no configuration ("Error_CFG_data_bad").
    struct FileError {
        QString key;
        QString detail;
    };
    static std::optional<ConfigSnapshot> fromFile(const QString &path, const ConfigSnapshot &base,
                                                  const Catalogues &catalogues,
                                                  const QString &codePage, FileError *error);
};
