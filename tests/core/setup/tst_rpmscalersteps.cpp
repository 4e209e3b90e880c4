/*
 * Checks the arithmetic of the threshold levels and the scaler's decisions by calling both
 * directly, with levels given in hundredths of a volt. RpmLevels is tested on its own through a
 * table and a loop. The other tests build a Rig, where the engine speed is a plain field that the
 * scaler reads through a callback. They set that field between numbered action() and condition()
 * calls, so the order of those calls matters, and then read the outcome from the configuration
 * record or the scaler.
 */
#include "config/ConfigModel.h"
#include "session/ConfigChannel.h"
#include "session/EcuChannel.h"
#include "setup/RpmLevels.h"
#include "setup/RpmScaler.h"

#include <QTest>

#include <functional>

// The scaler's steps and the threshold levels, driven one by one without an ECU.
class TestRpmScalerSteps : public QObject {
    Q_OBJECT
private slots:
    void levelIndex_data();
    void levelIndex();
    void upDownWalksFineThenCoarse();
    void thresholdPass_data();
    void thresholdPass();
    void bestDividerIsNearestTo750();
    void levelsRunOutAfterEight();
};

void TestRpmScalerSteps::levelIndex_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("index");
    // A level of 4 is too low for an index of its own, so the 7 that levelIndex() passes as second
    // argument has to come back.
    QTest::newRow("below 0.05 V keeps the index") << 4 << 7;
    QTest::newRow("0.05 V") << 5 << 1;
    QTest::newRow("0.10 V") << 10 << 1;
    QTest::newRow("0.20 V") << 20 << 2;
    QTest::newRow("2.90 V") << 290 << 29;
    QTest::newRow("2.94 V") << 294 << 29;
    QTest::newRow("3.00 V") << 300 << 30;
    // Above 3.00 V an index spans 0.50 V instead of 0.10 V: (350 - 300) / 50 + 30 = 31.
    QTest::newRow("3.50 V") << 350 << 31;
    QTest::newRow("4.00 V") << 400 << 32;
    QTest::newRow("4.26 V") << 426 << 33;
    // 6.75 V is halfway between 6.50 V (37) and 7.00 V (38) and still counts as 37; one hundredth
    // more gives 38.
    QTest::newRow("6.75 V") << 675 << 37;
    QTest::newRow("6.76 V") << 676 << 38;
    QTest::newRow("7.26 V") << 726 << 39;
    QTest::newRow("20.00 V") << 2000 << 64;
    QTest::newRow("20.25 V") << 2025 << 64;
}

void TestRpmScalerSteps::levelIndex() {
    QFETCH(int, level);
    QFETCH(int, index);
    QCOMPARE(RpmLevels::Level_Index(level, 7), index);
}

// The sweep's own levels fall on the indices 1 ... 64 one to one.
void TestRpmScalerSteps::upDownWalksFineThenCoarse() {
    QList<int> indices;
    // stepUp() stays at Highest once it is there, so the loop adds 1 at that level to get past its
    // own end condition.
    for (int level = RpmLevels::Lowest; level <= RpmLevels::Highest;
         level = level == RpmLevels::Highest ? level + 1 : RpmLevels::stepUp(level))
        indices << RpmLevels::Level_Index(level, 0);
    // 30 levels from 0.10 to 3.00 V in steps of 0.10, then 34 from 3.50 to 20.00 V in steps of
    // 0.50.
    QCOMPARE(indices.size(), 64);
    for (int i = 0; i < 64; ++i)
        QCOMPARE(indices[i], i + 1);
    QCOMPARE(RpmLevels::stepDown(350), 300);
    QCOMPARE(RpmLevels::stepDown(300), 290);
    QCOMPARE(RpmLevels::stepUp(300), 350);
    QCOMPARE(RpmLevels::stepDown(10), 10);
    QCOMPARE(RpmLevels::stepUp(2000), 2000);
}

namespace {

// The scaler refers back to this object through the captured this, so a Rig has to stay where it
// was built. The ECU channel comes first because config is built from it, and the scaler from
// both.
struct Rig {
    EcuChannel ecu;
    ConfigChannel config{ecu};
    int rpm = 0;
    RpmScaler scaler{SetupParts{config.model(),
                                config.transfer(),
                                ecu.engine(),
                                ecu.commands(),
                                config.catalogues().RPM_Dividers,
                                [this] { return rpm; },
                                [] { return true; },
                                {}}};

    int level() const { return config.record().RPM_Sensitiv; }

    // Script 6 as the engine runs it: down by 0.20 V while the engine shows a speed (at most
    // four times), back, up the same way, then the final level.
    int pass(int start, const std::function<bool(int)> &speedAt) {
        config.model().set(&Configuration_Class::RPM_Sensitiv, start);
        scaler.startThresholdPass();
        for (int code : {105, 106}) {
            for (int i = 0; i < 4; ++i) {
                scaler.action(code);
                // The speed has to follow the level that action() has just set, before
                // condition(215) looks at it; otherwise the answer would belong to the previous
                // level.
                rpm = speedAt(level()) ? 800 : 0;
                if (!scaler.condition(215))
                    break;
            }
            if (code == 105)
                scaler.action(108);
        }
        scaler.action(107);
        return level();
    }
};

} // namespace

void TestRpmScalerSteps::thresholdPass_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::addColumn<int>("result");
    // Down, 0.80, 0.60 and 0.40 V show a speed and 0.20 V does not; up, 1.60 V is the last that
    // does. The middle of 40 and 160 is 100.
    QTest::newRow("band 0.40 ... 1.60 V") << 100 << 40 << 160 << 100;
    QTest::newRow("band wider than the pass") << 100 << 10 << 2000 << 100;
    // 0.80 V fails at once, and 1.20 to 1.80 V all show a speed, so the result is (120 + 180) / 2
    // = 150. The start level itself does not count as the lower end.
    QTest::newRow("band above the start") << 100 << 100 << 180 << 150;
    QTest::newRow("no speed at 0.80 nor 1.20 keeps 1.00") << 100 << 100 << 100 << 100;
    QTest::newRow("near the bottom") << 30 << 10 << 70 << 40;
}

void TestRpmScalerSteps::thresholdPass() {
    QFETCH(int, start);
    QFETCH(int, low);
    QFETCH(int, high);
    QFETCH(int, result);
    Rig rig;
    QCOMPARE(rig.pass(start, [&](int level) { return level >= low && level <= high; }), result);
}

// Idle speeds of 1500, 750, 500, 375, 300 and 250 rpm at 1:1 ... 1:6: the best is 1:2.
void TestRpmScalerSteps::bestDividerIsNearestTo750() {
    Rig rig;
    rig.scaler.resetSearch();
    QVERIFY(!rig.scaler.condition(214));
    const int speeds[] = {1500, 750, 500, 375, 300, 250};
    for (int speed : speeds) {
        QVERIFY(rig.scaler.condition(217));
        // The speed is set after 217 has moved on to a divider and before 215 checks it, which
        // ties each speed to its divider.
        rig.rpm = speed;
        QVERIFY(rig.scaler.condition(215));
    }
    QVERIFY(!rig.scaler.condition(217)); // all six tried
    // The distances from 750 are 750, 0, 250, 375, 450 and 500, so the second divider wins with
    // distance 0.
    rig.scaler.action(109);
    QCOMPARE(rig.config.record().RPM_Divider, QStringLiteral("1:2"));
    QCOMPARE(rig.scaler.search().Best_Distance, 0);
    rig.rpm = 750;
    QVERIFY(!rig.scaler.condition(216));
    rig.rpm = 950;
    QVERIFY(rig.scaler.condition(216));
    QCOMPARE(rig.scaler.colour(RpmScaler::PanelRpm), SetupPanelColour::Bad);
}

void TestRpmScalerSteps::levelsRunOutAfterEight() {
    Rig rig;
    rig.scaler.resetSearch();
    QList<int> levels;
    // A true answer means the next level is already in the record, where level() picks it up; the
    // ninth call answers false and ends the loop.
    while (rig.scaler.condition(218))
        levels << rig.level();
    QCOMPARE(levels, (QList<int>{10, 50, 100, 250, 500, 1000, 1500, 2000}));
}

QTEST_MAIN(TestRpmScalerSteps)
#include "tst_rpmscalersteps.moc"
