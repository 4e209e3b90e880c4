/*
 * Checks the engine simulation through its readings, moving simulated time on by explicit steps so
 * that minutes of running need no real waiting. The first tests drive an engine model directly
 * with a fixed seed; the last two go through the simulated ECU. Tests that need a steady state
 * step far ahead before taking a reference, so the order of stepping, measuring and changing a
 * setting matters.
 */
#include "EcuSimulator.h"
#include "EngineModel.h"
#include "SimEncoding.h"
#include "link/Frame.h"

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
    void calibrationConverges();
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
    // With the 100 ms already cranked, this step goes past the end of cranking whatever value the
    // constant has.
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
    // The offset is added to the factor that leaves petrol time unchanged, so its sign alone
    // decides which way the loop must move. That factor is looked up at the petrol time read just
    // before.
    engine.setGas(0x0F, engine.trueFactor(onPetrol) + offset);
    engine.step(10000);
    const int onGas = engine.petrolTime(1);
    const int change = onGas - onPetrol;
    // A shift must exceed 5 % of the reference, while the true factor must stay within 2 %: for
    // 6000, beyond 300 either way or under 120.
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

namespace {

void send(EcuSimulator &ecu, const QByteArray &frame) {
    QVERIFY(!ecu.receive(frame).isEmpty());
}

// Smooths out variation between readings, but also moves the simulation on by 2 s with every call.
int averagePetrolTime(EcuSimulator &ecu) {
    int sum = 0;
    for (int i = 0; i < 20; ++i) {
        ecu.advance(100);
        sum += ecu.engine().petrolTime(1);
    }
    return sum / 20;
}

// Repeats one factor at nine petrol times, so the correction does not vary across the map. Each
// point is three 16-bit values: 0, the scaled factor and the time. A factor of 10000 is stored as
// 128 and 12500 as 160; the division truncates, so one stored unit covers about 78.
QByteArray flatMap(int factor) {
    QByteArray map;
    for (const int time : {0, 2000, 4000, 6000, 9000, 12000, 16000, 20000, 25000}) {
        SimEncoding::append16(map, 0);
        SimEncoding::append16(map, static_cast<quint16>(factor * 128 / 10000));
        SimEncoding::append16(map, static_cast<quint16>(time));
    }
    return map;
}

} // namespace

// What an auto-calibration does, through frames: compare the petrol time on petrol with the one
// on gas and scale the map's factor until they agree.
void TestEngineModel::calibrationConverges() {
    EcuSimulator ecu;
    ecu.advance(300000);
    send(ecu, Frame::make(29, 34, QByteArray::fromHex("0001")));
    ecu.advance(5000);
    const int onPetrol = averagePetrolTime(ecu);
    int factor = 10000;
    send(ecu, Frame::make(29, 34, QByteArray::fromHex("0004")));
    for (int round = 0; round < 12; ++round) {
        send(ecu, Frame::make(29, 60, flatMap(factor)));
        ecu.advance(8000);
        const int onGas = averagePetrolTime(ecu);
        // A longer petrol time on gas means too little gas, so the factor grows in proportion:
        // 10000 with 6600 against 6000 gives 11000.
        factor = static_cast<int>(static_cast<qint64>(factor) * onGas / onPetrol);
    }
    const int truth = ecu.engine().trueFactor(ecu.engine().basePetrolTime());
    // The tolerance is just under two stored units of the map, whose rounding limits how closely
    // the factor can settle.
    QVERIFY2(qAbs(factor - truth) <= 150,
             qPrintable(QStringLiteral("%1 vs %2").arg(factor).arg(truth)));
}

QTEST_GUILESS_MAIN(TestEngineModel)
#include "tst_enginemodel.moc"
