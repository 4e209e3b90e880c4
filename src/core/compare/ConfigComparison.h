#pragma once

#include "compare/ConfigDifference.h"
#include "compare/ConfigSnapshot.h"

#include <QList>
#include <QLocale>
#include <functional>

class Catalogues;
class ConfigField;

// Compares two whole configurations through the field table, the map and the correction
// tables: every field of a .cfg file, with no code of its own per field. Fields the firmware
// (the record given as rules) does not have are marked instead of compared.
class ConfigComparison {
public:
    using TextLookup = std::function<QString(const QString &key)>;

    struct Context {
        const Configuration_Class *rules = nullptr; // the connected ECU's firmware; null: none
        const Catalogues *catalogues = nullptr;     // texts of the wire choices
        TextLookup text;                            // captions in the current language
        QLocale locale;
    };

    static QList<ConfigDifference> compare(const ConfigSnapshot &left, const ConfigSnapshot &right,
                                           const Context &context);
    // Only the rows that differ for real (not the marked ones).
    static int differing(const QList<ConfigDifference> &rows);

    // The field's value as its editor shows it.
    static QString valueText(const ConfigField &field, const Configuration_Class &config,
                             const Context &context);
    // Whether a field takes part in a comparison at all (not the save date, not the counters).
    static bool compared(const ConfigField &field);
};
