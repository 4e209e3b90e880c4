/*
 * Checks how a temperature in tenths of a degree selects one of six bands, and how a band leads to
 * its stored value, its parameter code and its caption. Priming time and dry start count share the
 * same bands and differ in their limits and codes, so the tests go through both kinds. All values
 * live in a Configuration_Class that each test creates afresh.
 */
#include "config/Configuration_Class.h"
#include "config/PrimingBands.h"

#include <QTest>

using Kind = PrimingBands::Kind;

// Bands count from 1, and their upper thresholds are -20, 0, 20, 40 and 60 degrees; band 6 is open
// upwards.
class TestPrimingBands : public QObject {
    Q_OBJECT
private slots:
    // Whole degrees truncated towards zero; a threshold belongs to the band below it.
    void bandOfTemperature_data() {
        QTest::addColumn<int>("tenths");
        QTest::addColumn<int>("band");
        QTest::newRow("-30.0") << -300 << 1;
        // Truncation comes before the comparison: -209 / 10 is -20, which still belongs to band 1,
        // where rounding down would give -21. In the same way -5 becomes 0 and falls in band 2.
        QTest::newRow("-20.9 is -20") << -209 << 1;
        QTest::newRow("-20.0") << -200 << 1;
        QTest::newRow("-19.0") << -190 << 2;
        QTest::newRow("-0.5 is 0") << -5 << 2;
        QTest::newRow("0.0") << 0 << 2;
        QTest::newRow("0.9 is 0") << 9 << 2;
        QTest::newRow("1.0") << 10 << 3;
        QTest::newRow("20.0") << 200 << 3;
        // 20.1 truncates to 20 and stays in band 3, so the next band begins at 21.0 and not just
        // above 20.
        QTest::newRow("20.1 is 20") << 201 << 3;
        QTest::newRow("21.0") << 210 << 4;
        QTest::newRow("40.0") << 400 << 4;
        QTest::newRow("41.0") << 410 << 5;
        QTest::newRow("60.0") << 600 << 5;
        QTest::newRow("60.9 is 60") << 609 << 5;
        QTest::newRow("61.0") << 610 << 6;
        QTest::newRow("120.0") << 1200 << 6;
    }
    void bandOfTemperature() {
        QFETCH(int, tenths);
        QFETCH(int, band);
        QCOMPARE(PrimingBands::bandForTenths(tenths), band);

        // Band_Value takes that band's field while the sensor is usable, the single value
        // without it.
        Configuration_Class c;
        // These single values differ from everything stored in the bands below, 102 to 112 and 11
        // to 16, so a result shows which source it came from.
        c.PG_PrimingTime = 98;
        c.PG_Dry_Start_Count = 77;
        for (int b = 1; b <= PrimingBands::Count; ++b) {
            PrimingBands::setValue(Kind::Priming, b, 100 + 2 * b, c);
            PrimingBands::setValue(Kind::DryStart, b, 10 + b, c);
        }
        // For 20.1 degrees, band 3, this expects 106 for priming and 13 for dry start.
        QCOMPARE(PrimingBands::bandValue(Kind::Priming, c, true, tenths), 100 + 2 * band);
        QCOMPARE(PrimingBands::bandValue(Kind::DryStart, c, true, tenths), 10 + band);
        QCOMPARE(PrimingBands::bandValue(Kind::Priming, c, false, tenths), 98);
        QCOMPARE(PrimingBands::bandValue(Kind::DryStart, c, false, tenths), 77);
    }

    // Each edit goes out as the parameter that carries its pair of bands.
    void bandsAndTheirCodes_data() {
        QTest::addColumn<int>("band");
        QTest::addColumn<int>("priming");
        QTest::addColumn<int>("dryStart");
        QTest::addColumn<QString>("caption");
        // Two neighbouring bands share a code, which grows by one per pair: bands 3 and 4 give 105
        // + 1 = 106 for priming and 120 + 1 = 121 for dry start.
        QTest::newRow("1") << 1 << 105 << 120 << "< -20";
        QTest::newRow("2") << 2 << 105 << 120 << "-20 .. 0";
        QTest::newRow("3") << 3 << 106 << 121 << "0 .. 20";
        QTest::newRow("4") << 4 << 106 << 121 << "20 .. 40";
        QTest::newRow("5") << 5 << 107 << 122 << "40 .. 60";
        QTest::newRow("6") << 6 << 107 << 122 << "> 60";
    }
    void bandsAndTheirCodes() {
        QFETCH(int, band);
        QFETCH(int, priming);
        QFETCH(int, dryStart);
        QFETCH(QString, caption);
        QCOMPARE(PrimingBands::code(Kind::Priming, band), priming);
        QCOMPARE(PrimingBands::code(Kind::DryStart, band), dryStart);
        QCOMPARE(PrimingBands::caption(band), caption);
    }

    void valuesStayInTheirRange_data() {
        // The kind travels as a number, 1 for priming and 2 for dry start, and is cast back to
        // Kind in the test.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("stored");
        // Values outside the range move to the nearest limit and are not refused: 2 to 500 for
        // priming, 0 to 255 for dry start.
        QTest::newRow("priming below") << 1 << 0 << 2;
        QTest::newRow("priming above") << 1 << 900 << 500;
        QTest::newRow("priming inside") << 1 << 120 << 120;
        QTest::newRow("dry start below") << 2 << -3 << 0;
        QTest::newRow("dry start above") << 2 << 256 << 255;
    }
    void valuesStayInTheirRange() {
        QFETCH(int, kind);
        QFETCH(int, typed);
        QFETCH(int, stored);
        Configuration_Class c;
        PrimingBands::setValue(Kind(kind), 4, typed, c);
        QCOMPARE(PrimingBands::value(Kind(kind), 4, c), stored);
        // Band 3 shares its parameter code with band 4, so it is compared with an untouched record
        // to show that an edit stays within its own band.
        QCOMPARE(PrimingBands::value(Kind(kind), 3, c), PrimingBands::value(Kind(kind), 3, {}));
    }
};

QTEST_GUILESS_MAIN(TestPrimingBands)
#include "tst_primingbands.moc"
