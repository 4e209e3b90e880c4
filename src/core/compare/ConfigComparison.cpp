/*
 * Lists the differences between two configuration snapshots as rows ready to show, each with a
 * caption, a section, both values as text and a size from 0 to 1. compare() gathers them in a
 * fixed order: fields, calibration map points, then table cells. Texts come through the context's
 * lookup with built-in English or the key itself as fallback. Rows marked NotCompared stay in the
 * list but are left out of the count by differing().
 */
#include "compare/ConfigComparison.h"

#include "calibration/CorrectionTable.h"
#include "config/Catalogues.h"
#include "config/ConfigCouplings.h"
#include "config/ConfigEditorTable.h"
#include "config/ConfigFieldTable.h"

#include <QHash>
#include <cmath>

namespace {

using Group = ConfigField::Group;
using Format = ConfigField::Format;
using State = ConfigDifference::State;

// Works without a text function too; an empty translation counts as none.
QString lookup(const ConfigComparison::Context &c, const QString &key, const QString &fallback) {
    const QString t = c.text ? c.text(key) : QString();
    return t.isEmpty() ? fallback : t;
}

QString spaced(QString key) {
    return key.replace(QLatin1Char('_'), QLatin1Char(' '));
}

// The Configuration tab's editor of each field key (the first, where two edit it).
const QHash<QString, const ConfigEditorRow *> &editorOf() {
    // Built at the first call and kept. It holds pointers into the editor table, so the rows there
    // must stay where they are for the rest of the run.
    static const QHash<QString, const ConfigEditorRow *> rows = [] {
        QHash<QString, const ConfigEditorRow *> h;
        for (const ConfigEditorRow &row : ConfigEditorTable::rows()) {
            if (!h.contains(row.key))
                h.insert(row.key, &row);
        }
        return h;
    }();
    return rows;
}

// Serves only fields without an editor row; the others take their section from the Configuration
// tab.
QString groupCaption(Group g, const ConfigComparison::Context &c) {
    switch (g) {
    case Group::Identification:
        return lookup(c, QStringLiteral("Compare_Section_Identification"),
                      QStringLiteral("Identification"));
    case Group::CarOwner:
        return lookup(c, QStringLiteral("Compare_Section_CarOwner"),
                      QStringLiteral("Car and owner"));
    case Group::DualInjection:
        return lookup(c, QStringLiteral("Compare_Section_DualInjection"),
                      QStringLiteral("Dual injection"));
    case Group::ShiftOrder:
        return lookup(c, QStringLiteral("Compare_Section_ShiftOrder"),
                      QStringLiteral("Shift order"));
    case Group::PrimingDryStart:
        return lookup(c, QStringLiteral("Compare_Section_Priming"),
                      QStringLiteral("Priming and dry start"));
    case Group::ErrorRecords:
        return lookup(c, QStringLiteral("Compare_Section_Errors"), QStringLiteral("Error records"));
    default:
        return lookup(c, QStringLiteral("Compare_Section_Other"), QStringLiteral("Other settings"));
    }
}

QString unitOf(Format f) {
    switch (f) {
    case Format::Bar:
        return QStringLiteral("bar");
    case Format::Volts:
    case Format::LevelVolts:
        return QStringLiteral("V");
    case Format::Ms2:
        return QStringLiteral("ms");
    case Format::Frequency:
        return QStringLiteral("kHz");
    default:
        return {};
    }
}

// The difference as a share of the field's range: with a range of 0 to 200, the values 50 and 100
// give 0.25. Texts, switches and fields without a usable range count as fully different, which
// also avoids a division by zero; values outside the range are capped at 1.
double fieldSize(const ConfigField &f, const QVariant &a, const QVariant &b) {
    if (f.type != ConfigField::Type::Int || !f.hasRange() || f.max == f.min)
        return 1.0;
    return std::min(1.0, std::abs(a.toInt() - b.toInt()) / double(f.max - f.min));
}

void compareFields(const ConfigSnapshot &l, const ConfigSnapshot &r,
                   const ConfigComparison::Context &c, QList<ConfigDifference> &out) {
    const auto &editors = editorOf();
    const auto &sections = ConfigEditorTable::sections();
    for (const ConfigField &f : ConfigFieldTable::fields()) {
        if (!ConfigComparison::compared(f))
            continue;
        const bool inLeft = l.holds(f.key);
        const bool inRight = r.holds(f.key);
        if (!inLeft && !inRight)
            continue;
        const QVariant a = f.value(l.record);
        const QVariant b = f.value(r.record);
        // Equal values are skipped only when both sides hold the key; a key held by one side is a
        // difference whatever the other record contains.
        if (inLeft && inRight && a == b)
            continue;
        ConfigDifference d;
        d.key = f.key;
        const ConfigEditorRow *row = editors.value(f.key);
        if (row) {
            d.caption = lookup(c, row->labelName(), spaced(f.key));
            // Sections are numbered from 1 in the editor rows, so section 1 is entry 0 here.
            const ConfigSection &s = sections.at(row->section - 1);
            d.section = lookup(c, s.captionKey, s.caption);
        } else {
            d.caption = lookup(c, QStringLiteral("Label_CFG_") + f.key, spaced(f.key));
            d.section = groupCaption(f.group, c);
        }
        d.unit = unitOf(f.format);
        d.left = inLeft ? ConfigComparison::valueText(f, l.record, c) : QString();
        d.right = inRight ? ConfigComparison::valueText(f, r.record, c) : QString();
        d.size = fieldSize(f, a, b);
        // A key missing on one side takes precedence over the rule. Only when both hold it can a
        // rule that does not hold mark the row as NotCompared.
        if (!inRight)
            d.state = State::OnlyLeft;
        else if (!inLeft)
            d.state = State::OnlyRight;
        else if (c.rules && f.enabledBy && !c.rules->ruleHolds(*f.enabledBy))
            d.state = State::NotCompared;
        out << d;
    }
}

// Petrol points are stored in thousandths of a millisecond and factors in units of FactorOne: 4500
// with a factor of FactorOne reads 4.50 ms / 1.00. With two decimals, 4501 and 4502 look alike
// although they make a row.
QString mapText(const CalibrationMap &m, int p, const QLocale &locale) {
    return locale.toString(m.Petrol_Point[size_t(p)] / 1000.0, 'f', 2) + QStringLiteral(" ms / ") +
           locale.toString(m.Factor_Point[size_t(p)] / double(CalibrationMap::FactorOne), 'f', 2);
}

void compareMap(const ConfigSnapshot &l, const ConfigSnapshot &r,
                const ConfigComparison::Context &c, QList<ConfigDifference> &out) {
    const QString section =
        lookup(c, QStringLiteral("Compare_Section_Map"), QStringLiteral("Calibration map"));
    for (int p = 0; p < CalibrationMap::Points; ++p) {
        const size_t i = size_t(p);
        const int dp = std::abs(l.map.Petrol_Point[i] - r.map.Petrol_Point[i]);
        const int df = std::abs(l.map.Factor_Point[i] - r.map.Factor_Point[i]);
        if (dp == 0 && df == 0)
            continue;
        ConfigDifference d;
        d.kind = ConfigDifference::Kind::MapPoint;
        d.key = QStringLiteral("Map_Point_%1").arg(p);
        // People count points from 1, while the key and the row keep the index from 0: index 0 is
        // captioned as point 1.
        d.caption =
            lookup(c, QStringLiteral("Compare_Map_Point"), QStringLiteral("Point %1")).arg(p + 1);
        d.unit = QStringLiteral("ms / factor");
        d.section = section;
        d.left = mapText(l.map, p, c.locale);
        d.right = mapText(r.map, p, c.locale);
        d.row = p;
        // The larger of the two shares counts, times ten, so that a tenth of the range is already
        // a full difference: 2 % in petrol and 5 % in factor give 0.5.
        d.size = std::min(1.0, std::max(dp / double(CalibrationMap::PetrolRange),
                                        df / double(CalibrationMap::FactorRange)) *
                                   10.0);
        out << d;
    }
}

void compareTables(const ConfigSnapshot &l, const ConfigSnapshot &r,
                   const ConfigComparison::Context &c, QList<ConfigDifference> &out) {
    // Tables are paired by position, so both snapshots must hold the same tables in the same
    // order.
    for (int t = 0; t < int(l.tables.size()); ++t) {
        const TableGrid &a = l.tables[size_t(t)];
        const TableGrid &b = r.tables[size_t(t)];
        if (a.values == b.values)
            continue;
        const QString section = lookup(c, a.name, a.name);
        // Tables of other axes cannot be laid over each other cell by cell.
        if (a.rows != b.rows || a.columns != b.columns) {
            // One row stands for the whole table and shows both shapes, such as 10 x 12, instead
            // of values.
            ConfigDifference d;
            d.kind = ConfigDifference::Kind::TableCell;
            d.state = State::NotCompared;
            d.key = a.name;
            d.caption = a.name;
            d.section = section;
            d.left = QStringLiteral("%1 x %2").arg(a.rows).arg(a.columns);
            d.right = QStringLiteral("%1 x %2").arg(b.rows).arg(b.columns);
            d.table = t;
            d.size = 1.0;
            out << d;
            continue;
        }
        for (int row = 0; row < a.rows; ++row) {
            for (int col = 0; col < a.columns; ++col) {
                const int va = a.value(row, col);
                const int vb = b.value(row, col);
                if (va == vb)
                    continue;
                ConfigDifference d;
                d.kind = ConfigDifference::Kind::TableCell;
                d.key = a.name;
                // The headers come from the left table. All three texts go in with one arg() call,
                // so a percent sign in a name or header is not taken for a place marker.
                d.caption = QStringLiteral("%1 [%2; %3]")
                                .arg(a.name, a.rowHeaders.value(row), a.columnHeaders.value(col));
                d.section = section;
                d.left = CorrectionTable::text(va);
                d.right = CorrectionTable::text(vb);
                d.table = t;
                d.row = row;
                d.column = col;
                // A difference of 50 or more counts as full; 10 gives 0.2.
                d.size = std::min(1.0, std::abs(va - vb) / 50.0);
                out << d;
            }
        }
    }
}

} // namespace

// The identification group and the save date stay out of the comparison.
bool ConfigComparison::compared(const ConfigField &field) {
    return field.hasKey() && field.group != Group::Identification &&
           field.key != QLatin1String("Date_Save");
}

QString ConfigComparison::valueText(const ConfigField &field, const Configuration_Class &config,
                                    const Context &context) {
    switch (field.type) {
    case ConfigField::Type::Text:
        return field.value(config).toString();
    case ConfigField::Type::Bool:
        return field.value(config).toBool()
                   ? lookup(context, QStringLiteral("Compare_On"), QStringLiteral("on"))
                   : lookup(context, QStringLiteral("Compare_Off"), QStringLiteral("off"));
    case ConfigField::Type::Int:
        break;
    }
    const int x = field.value(config).toInt();
    // The two wire choices are kept by position; their editors show the choice's text.
    if (context.catalogues) {
        // This wire's choices count from 1: a stored 1 is entry 0. value() gives an empty key for
        // a position outside the list, and the number is then displayed as for other fields.
        if (field.key == QLatin1String("RPM_Brown_Wire")) {
            const QString key = context.catalogues->Brown_Wire_Functions.value(x - 1);
            if (!key.isEmpty())
                return lookup(context, key, key);
        } else if (field.key == QLatin1String("PG_Yellow_Wire")) {
            // This one counts from 0, and at() needs a valid position, hence the check before it.
            if (x >= 0 && x < context.catalogues->YW_Functions.size()) {
                const QString name = context.catalogues->YW_Functions.at(x).Name;
                return lookup(context, name, name);
            }
        }
    }
    return field.display(ConfigCouplings::position(field, config), context.locale);
}

// Rows present on one side only do count: of five rows with two NotCompared, the result is 3.
int ConfigComparison::differing(const QList<ConfigDifference> &rows) {
    return int(std::count_if(rows.cbegin(), rows.cend(), [](const ConfigDifference &d) {
        return d.state != State::NotCompared;
    }));
}

QList<ConfigDifference> ConfigComparison::compare(const ConfigSnapshot &left,
                                                  const ConfigSnapshot &right,
                                                  const Context &context) {
    QList<ConfigDifference> rows;
    compareFields(left, right, context, rows);
    compareMap(left, right, context, rows);
    compareTables(left, right, context, rows);
    return rows;
}
