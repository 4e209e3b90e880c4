#pragma once

#include "compare/ConfigDifference.h"

#include <QList>
#include <QString>

// The difference list for the job card: CSV for a spreadsheet, plain text for print. Files are
// written whole or not at all.
class DifferenceExport {
public:
    struct Sides {
        QString left;
        QString right;
    };

    static QString csv(const QList<ConfigDifference> &rows, const Sides &sides);
    static QString plainText(const QList<ConfigDifference> &rows, const Sides &sides);
    // CSV when path ends in ".csv", plain text otherwise (UTF-8). False with *error on failure;
    // an existing file then stays as it was.
    static bool write(const QString &path, const QList<ConfigDifference> &rows, const Sides &sides,
                      QString *error);
    // The marker of a row that was not compared (shown in the window too).
    static QString stateText(ConfigDifference::State state, const Sides &sides);
};
