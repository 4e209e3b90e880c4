/*
 * Feeds typed command lines to the simulator's console and checks both the answer text and the
 * state the command leaves in the simulated ECU. Accepted settings answer "ok", refused input
 * starts with "error:". Each test, and each data row, builds its own ECU and console, so nothing
 * carries over between them; within a test the commands build on one another and their order
 * matters.
 */
#include "EcuSimulator.h"
#include "SimConsole.h"

#include "link/Frame.h"

#include <QTest>

class TestSimConsole : public QObject {
    Q_OBJECT
private slots:
    void faultCommands_data();
    void faultCommands();
    void engineAndCable();
    void ignitionAndBootLoader();
    void badInputIsAnswered_data();
    void badInputIsAnswered();
    void passwordAndServiceTime();
    void sensorFaultsByName();
};

// The rows also fix how a line is read: upper case is accepted, extra spaces are ignored, and a
// negative count is stored as 0, which means off.
void TestSimConsole::faultCommands_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("drop");
    QTest::addColumn<int>("corrupt");
    QTest::addColumn<int>("noise");
    QTest::addColumn<int>("delay");
    QTest::newRow("drop") << "drop 3" << 3 << 0 << 0 << 0;
    QTest::newRow("corrupt") << "CORRUPT 2" << 0 << 2 << 0 << 0;
    QTest::newRow("noise") << "  noise   5 " << 0 << 0 << 5 << 0;
    QTest::newRow("delay") << "delay 250" << 0 << 0 << 0 << 250;
    QTest::newRow("negative is off") << "drop -4" << 0 << 0 << 0 << 0;
}

void TestSimConsole::faultCommands() {
    QFETCH(QString, line);
    QFETCH(int, drop);
    QFETCH(int, corrupt);
    QFETCH(int, noise);
    QFETCH(int, delay);
    EcuSimulator ecu;
    SimConsole console(ecu);
    QCOMPARE(console.execute(line), QStringLiteral("ok"));
    const auto &faults = ecu.faults().settings();
    QCOMPARE(faults.dropEvery, drop);
    QCOMPARE(faults.corruptEvery, corrupt);
    QCOMPARE(faults.noiseEvery, noise);
    QCOMPARE(faults.delayMs, delay);
    console.execute(QStringLiteral("faults off"));
    QCOMPARE(ecu.faults().settings().dropEvery + ecu.faults().settings().delayMs, 0);
}

void TestSimConsole::engineAndCable() {
    EcuSimulator ecu;
    SimConsole console(ecu);
    console.execute(QStringLiteral("stop"));
    QCOMPARE(ecu.engine().state(), EngineModel::State::Off);
    console.execute(QStringLiteral("start"));
    // No simulated time passes between the command and this check, so the engine is still cranking
    // and not yet running.
    QCOMPARE(ecu.engine().state(), EngineModel::State::Cranking);
    console.execute(QStringLiteral("throttle 40"));
    QCOMPARE(ecu.engine().throttle(), 40);
    console.execute(QStringLiteral("unplug"));
    QVERIFY(!ecu.isPlugged());
    console.execute(QStringLiteral("replug"));
    QVERIFY(ecu.isPlugged());
    console.execute(QStringLiteral("sensor-faults 0x3"));
    QCOMPARE(ecu.currentErrors(), 3);
    QVERIFY(console.execute(QStringLiteral("status")).startsWith(QLatin1String("rpm ")));
}

// A broken sensor raises its bit in the current and stored words; mending it keeps the stored
// one until the memory is cleared.
void TestSimConsole::sensorFaultsByName() {
    constexpr quint16 PressureLow = 0x0040;
    constexpr quint16 VoltageLow = 0x0100;
    EcuSimulator ecu;
    SimConsole console(ecu);
    QCOMPARE(console.execute(QStringLiteral("fault pressure-low")), QStringLiteral("ok"));
    QCOMPARE(console.execute(QStringLiteral("fault VOLTAGE-LOW")), QStringLiteral("ok"));
    // The second command adds its bit to the first instead of replacing it: 0x0040 and 0x0100 give
    // 0x0140.
    QCOMPARE(ecu.currentErrors(), PressureLow | VoltageLow);
    QCOMPARE(console.execute(QStringLiteral("fault injectors 0x05")), QStringLiteral("ok"));
    QCOMPARE(ecu.errorInjectors(), 0x05);
    QVERIFY(console.execute(QStringLiteral("fault wiper")).startsWith(QLatin1String("error:")));
    QVERIFY(console.execute(QStringLiteral("fault pump 300")).startsWith(QLatin1String("error:")));

    QCOMPARE(console.execute(QStringLiteral("fault off")), QStringLiteral("ok"));
    QCOMPARE(ecu.currentErrors(), 0);
    // Tested with a mask because the stored word can hold other bits too, such as the voltage
    // fault raised above.
    QVERIFY(ecu.storedFaults() & PressureLow);
    QCOMPARE(console.execute(QStringLiteral("clear")), QStringLiteral("ok"));
    QCOMPARE(ecu.storedFaults(), 0);
}

void TestSimConsole::ignitionAndBootLoader() {
    EcuSimulator ecu;
    SimConsole console(ecu);
    QCOMPARE(console.execute(QStringLiteral("ignition off")), QStringLiteral("ok"));
    // Ignition off is modelled as dropping every frame, so the ECU stays silent. Switching it on
    // sets the interval back to 0, and the very same frame then gets one reply, which shows that
    // the ignition alone made the difference.
    QCOMPARE(ecu.faults().settings().dropEvery, 1);
    QVERIFY(ecu.receive(Frame::make(253, 129, QByteArray(2, char(129)))).isEmpty());
    QCOMPARE(console.execute(QStringLiteral("ignition on")), QStringLiteral("ok"));
    QCOMPARE(ecu.faults().settings().dropEvery, 0);
    QCOMPARE(ecu.receive(Frame::make(253, 129, QByteArray(2, char(129)))).size(), 1);
    QCOMPARE(console.execute(QStringLiteral("boot")),
             QStringLiteral("boot loader 17, device L, records 0, refused 0"));
}

void TestSimConsole::badInputIsAnswered_data() {
    QTest::addColumn<QString>("line");
    QTest::newRow("unknown") << "explode";
    QTest::newRow("not a number") << "throttle lots";
    // Nine characters, one more than the eight-byte password field holds.
    QTest::newRow("password too long") << "password abcdefghi";
    // Code 255 is the byte that fills unused password positions, so it could not be told from
    // padding.
    QTest::newRow("password of code 255") << QStringLiteral("password a\u00FFb");
    QTest::newRow("password missing") << "password";
    QTest::newRow("service without hours") << "service";
    QTest::newRow("service hours not a number") << "service many";
    QTest::newRow("service beyond range") << "service 32001";
}

void TestSimConsole::badInputIsAnswered() {
    QFETCH(QString, line);
    EcuSimulator ecu;
    SimConsole console(ecu);
    QVERIFY(console.execute(line).startsWith(QLatin1String("error:")));
    // A refused line must change nothing, so the throttle, password and service hours are compared
    // with the values of a fresh ECU, whichever command the row tried.
    QCOMPARE(ecu.engine().throttle(), 0);
    QCOMPARE(ecu.password(), QByteArray(EcuSimulator::PasswordLength, char(0xFF)));
    QCOMPARE(int(ecu.serviceTime().setHours), 0);
}

// A protected ECU and a run-out service time can be set up by hand.
void TestSimConsole::passwordAndServiceTime() {
    EcuSimulator ecu;
    SimConsole console(ecu);
    QCOMPARE(console.execute(QStringLiteral("password ab12 Bob Smith")), QStringLiteral("ok"));
    QCOMPARE(ecu.password().left(8), QByteArray("ab12\xFF\xFF\xFF\xFF"));
    const QByteArray note = ecu.password().mid(8);
    QCOMPARE(note.mid(2, 1), QByteArray("."));
    QVERIFY(note.mid(10).startsWith("/Bob Smith\xFF"));
    QCOMPARE(ecu.password().size(), EcuSimulator::PasswordLength);

    QCOMPARE(console.execute(QStringLiteral("password off")), QStringLiteral("ok"));
    QCOMPARE(ecu.password(), QByteArray(EcuSimulator::PasswordLength, char(0xFF)));

    QCOMPARE(console.execute(QStringLiteral("service 10 0 block")), QStringLiteral("ok"));
    // The cast is there because QCOMPARE needs both sides to have the same type.
    QCOMPARE(int(ecu.serviceTime().setHours), 10);
    QCOMPARE(int(ecu.serviceTime().remainingMinutes), 0);
    QVERIFY(ecu.serviceTime().blockGas);
    QCOMPARE(console.execute(QStringLiteral("service 5")), QStringLiteral("ok"));
    // Without a second number the remaining time is the full period in minutes, 5 * 60 = 300.
    // Leaving out "block" also clears the flag set by the previous command, so each service
    // command replaces the whole setting.
    QCOMPARE(int(ecu.serviceTime().remainingMinutes), 300);
    QVERIFY(!ecu.serviceTime().blockGas);
}

QTEST_GUILESS_MAIN(TestSimConsole)
#include "tst_simconsole.moc"
