#include "scope/TestDriveModel.h"

#include <QTest>

class TestTestDrive : public QObject {
    Q_OBJECT
private slots:
    void startsInEngineSpeedMode();
    void engineSpeedBoundsKeepApart();
    void speedBoundsAfterSet();
    void setCouplesEngineSpeedToRoadSpeed();
    void measuresTheAccelerationTime();
};

void TestTestDrive::startsInEngineSpeedMode() {
    TestDriveModel m;
    QVERIFY(!m.speedMode());
    QVERIFY(m.rpmEnabled());
    QVERIFY(!m.setEnabled());
    QVERIFY(m.timeEnabled());
    QCOMPARE(m.timeText(), QString("0"));
    m.setSpeedMode(true);
    QVERIFY(m.speedFromEnabled());
    QVERIFY(!m.speedToEnabled());
    QVERIFY(!m.timeEnabled());
    // Before Set the speed edits change nothing else.
    m.setSpeedFrom(99);
    QCOMPARE(m.speedTo(), 100);
    QCOMPARE(m.rpmFrom(), 2000);
    // Back in engine-speed mode the values are whole hundreds.
    m.setSpeedMode(false);
    m.setRpmFrom(2049);
    m.setSpeedMode(true);
    m.setSpeedMode(false);
    QCOMPARE(m.rpmFrom(), 2000);
}

void TestTestDrive::engineSpeedBoundsKeepApart() {
    TestDriveModel m;
    m.setRpmFrom(3900);
    m.setRpmTo(4000);
    m.setRpmFrom(4000);
    QCOMPARE(m.rpmFrom(), 4000);
    QCOMPARE(m.rpmTo(), 4100);

    TestDriveModel n;
    n.setRpmTo(2100);
    n.setRpmFrom(2000);
    QCOMPARE(n.rpmTo(), 2200); // From within 200 of To pushes To up
    n.setRpmTo(2000);
    QCOMPARE(n.rpmFrom(), 1900);
    QCOMPARE(n.rpmTo(), 2100);
    // At the top the lower bound gives way.
    n.setRpmTo(8000);
    n.setRpmFrom(8000);
    QCOMPARE(n.rpmTo(), 8000);
    QCOMPARE(n.rpmFrom(), 7800);
}

void TestTestDrive::speedBoundsAfterSet() {
    TestDriveModel m;
    m.setSpeedMode(true);
    m.onRpm(2400);
    m.couple();
    QVERIFY(m.speedToEnabled());
    m.setSpeedTo(200);
    m.setSpeedFrom(200);
    QCOMPARE(m.speedFrom(), 190);
    QCOMPARE(m.speedTo(), 200);

    TestDriveModel n;
    n.setSpeedMode(true);
    n.onRpm(2400);
    n.couple();
    // Raising From into To's reach: the bounds move towards each other, one step at a time,
    // until they are 10 apart.
    n.setSpeedFrom(95);
    QCOMPARE(n.speedFrom(), 93);
    QCOMPARE(n.speedTo(), 103);
}

void TestTestDrive::setCouplesEngineSpeedToRoadSpeed() {
    TestDriveModel m;
    m.setSpeedMode(true);
    m.onRpm(2400); // at 60 km/h
    m.couple();
    QVERIFY(m.coupled());
    QCOMPARE(m.timePanelRgb(), TestDriveModel::TimePanelCoupledRgb);
    QCOMPARE(m.rpmFrom(), 2400);
    QCOMPARE(m.rpmTo(), 4000); // 100 km/h
    m.setSpeedTo(120);
    QCOMPARE(m.rpmTo(), 4800);
    m.setSpeedFrom(80);
    QCOMPARE(m.rpmFrom(), 3200);
    // A stopped engine still gives a usable ratio (the edit's minimum).
    TestDriveModel idle;
    idle.setSpeedMode(true);
    idle.couple();
    QCOMPARE(idle.rpmFrom(), TestDriveModel::RpmMin);
}

void TestTestDrive::measuresTheAccelerationTime() {
    TestDriveModel m; // 2000 .. 4000 rpm
    m.onRpm(2500);
    QVERIFY(!m.timerWanted()); // started inside the range: no measurement
    m.onRpm(1500);
    m.onRpm(2100);
    QVERIFY(m.timerWanted());
    for (int i = 0; i < 43; ++i)
        m.onTick();
    m.onRpm(3900);
    m.onTick();
    m.onRpm(4050);
    QVERIFY(!m.timerWanted());
    m.onTick();
    QCOMPARE(m.timeText(), QString("4.4"));
    QCOMPARE(m.measure(), TestDriveModel::Measure::Done);
    // Dropping below the range arms the next run; the last time stays shown.
    m.onRpm(1000);
    QCOMPARE(m.timeText(), QString("4.4"));
    m.onRpm(2050);
    QCOMPARE(m.timeText(), QString("0"));
}

QTEST_GUILESS_MAIN(TestTestDrive)
#include "tst_testdrive.moc"
