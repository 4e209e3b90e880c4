#include "EcuSimulator.h"
#include "EngineModel.h"

#include <QTest>

class TestEngineModel : public QObject {
    Q_OBJECT
private slots:
    void idleSpeedStaysInBand();
    void crankingThenRunning();
    void sameSeedSameRun();
    void lambdaLoopFollowsGasFactor_data();
    void lambdaLoopFollowsGasFactor();
    void warmsUp();
};

void TestEngineModel::idleSpeedStaysInBand() {
    EngineModel engine(5);
    engine.step(200000); // warm
    for (int i = 0; i < 200; ++i) {
        engine.step(100);
        QVERIFY2(engine.rpm() >= 750 && engine.rpm() <= 850,
                 qPrintable(QString::number(engine.rpm())));
    }
    engine.setThrottle(60);
    engine.step(3000);
    QVERIFY(engine.rpm() > 3000);
    QVERIFY(engine.petrolTime(1) > 6000);
}

void TestEngineModel::crankingThenRunning() {
    EngineModel engine(1, false);
    QCOMPARE(engine.rpm(), 0);
    QCOMPARE(engine.petrolTime(1), 0);
    engine.start();
    engine.step(100);
    QCOMPARE(engine.state(), EngineModel::State::Cranking);
    QVERIFY(engine.rpm() > 100 && engine.rpm() < 400);
    QVERIFY(engine.batteryCentivolts() < 1200);
    engine.step(EngineModel::CrankingMs);
    QVERIFY(engine.isRunning());
    engine.step(3000);
    QVERIFY(engine.rpm() > 700);
    QVERIFY(engine.batteryCentivolts() > 1350);
}

void TestEngineModel::sameSeedSameRun() {
    EngineModel a(42);
    EngineModel b(42);
    for (int i = 0; i < 50; ++i) {
        a.step(70);
        b.step(70);
        QCOMPARE(a.rpm(), b.rpm());
        QCOMPARE(a.petrolTime(3), b.petrolTime(3));
        QCOMPARE(a.lambdaCentivolts(), b.lambdaCentivolts());
    }
}

void TestEngineModel::lambdaLoopFollowsGasFactor_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("direction");
    QTest::newRow("too little gas lengthens petrol time") << -1500 << 1;
    QTest::newRow("too much gas shortens petrol time") << 1500 << -1;
    QTest::newRow("true factor keeps petrol time") << 0 << 0;
}

void TestEngineModel::lambdaLoopFollowsGasFactor() {
    QFETCH(int, offset);
    QFETCH(int, direction);
    EngineModel engine(9);
    engine.step(300000);
    const int onPetrol = engine.basePetrolTime();
    engine.setGas(0x0F, engine.trueFactor(onPetrol) + offset);
    engine.step(10000);
    const int onGas = engine.petrolTime(1);
    const int change = onGas - onPetrol;
    if (direction > 0)
        QVERIFY2(change > onPetrol / 20, qPrintable(QString::number(change)));
    else if (direction < 0)
        QVERIFY2(change < -onPetrol / 20, qPrintable(QString::number(change)));
    else
        QVERIFY2(qAbs(change) < onPetrol / 50, qPrintable(QString::number(change)));
}

void TestEngineModel::warmsUp() {
    EcuSimulator ecu;
    const int cold = ecu.engine().reducerTemp();
    ecu.advance(60000);
    QVERIFY(ecu.engine().reducerTemp() > cold + 100);
    // Automatic mode goes on gas once warm.
    ecu.advance(120000);
    QCOMPARE(ecu.reportedWorkMode(), 4);
    QVERIFY(ecu.engine().gasTime(1) > 0);
}

QTEST_GUILESS_MAIN(TestEngineModel)
#include "tst_enginemodel.moc"
