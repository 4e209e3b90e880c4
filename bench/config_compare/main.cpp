// Time to compare two full configurations (record, map and the three correction tables):
// identical ones, and ones that differ in every map point and many table cells.
#include "calibration/CorrectionTables.h"
#include "compare/ConfigComparison.h"
#include "config/Catalogues.h"
#include "config/ConfigFieldTable.h"
#include "settings/Language_En.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// Everything except these two record fields and the axes stays at its default, so the content does
// not vary between runs.
ConfigSnapshot full() {
    Configuration_Class c;
    c.Version_Code = 630;
    c.Program_Date = QStringLiteral("2022.03.14");
    CorrectionTables tables;
    tables.setAxes(CorrectionAxes{});
    return ConfigSnapshot::of(QStringLiteral("A"), c, CalibrationMap::defaults(), tables);
}

// Returns the mean over 200 runs: 400 ms in total gives 2 ms. rows must not be null; it receives
// the size of the last result.
double millisPerCompare(const ConfigSnapshot &a, const ConfigSnapshot &b,
                        const ConfigComparison::Context &context, int *rows) {
    constexpr int Runs = 200;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < Runs; ++i)
        *rows = int(ConfigComparison::compare(a, b, context).size());
    return timer.nsecsElapsed() / 1e6 / Runs;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const ConfigSnapshot a = full();
    ConfigSnapshot b = a;
    b.name = QStringLiteral("B");
    Catalogues catalogues;
    // The rules are applied before any timing, so their cost stays out of it.
    catalogues.applyRules(a.record, true);
    ConfigComparison::Context context;
    // The context keeps plain pointers, so a and the catalogues must outlive the comparisons.
    context.rules = &a.record;
    context.catalogues = &catalogues;
    context.text = [](const QString &key) { return Language_En::text(key); };

    int rows = 0;
    const double same = millisPerCompare(a, b, context, &rows);
    std::printf("identical:            %.3f ms per comparison (%d rows)\n", same, rows);

    // Every map point moved, a tenth of the table cells and every number field changed.
    for (int p = 0; p < CalibrationMap::Points; ++p)
        b.map.Factor_Point[size_t(p)] += 100;
    for (TableGrid &t : b.tables) {
        // Every tenth cell from the first: a grid of 100 values gets 10 changes.
        for (int i = 0; i < t.values.size(); i += 10)
            t.values[i] += 3;
    }
    for (const ConfigField &f : ConfigFieldTable::fields()) {
        // Moves the field to its maximum, or to its minimum if it is already there, so the value
        // changes yet stays in range. Fields without a range or a key are left alone.
        if (f.type == ConfigField::Type::Int && f.hasRange() && f.hasKey())
            f.setValue(b.record, f.value(b.record).toInt() == f.max ? f.min : f.max);
    }
    const double differing = millisPerCompare(a, b, context, &rows);
    std::printf("many differences:     %.3f ms per comparison (%d rows)\n", differing, rows);
    // The goal is printed for the reader; the exit code does not depend on it.
    std::printf("goal:                 under 5 ms\n");
    return 0;
}
