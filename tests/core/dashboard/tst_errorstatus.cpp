/*
 * Checks the error side of the dashboard: how ErrorStatus turns the error words of a reply into
 * signals, a sensor state and texts, how Dashboard turns a clear request into a service flag and a
 * script operation, and which defaults and couplings the reaction settings get. Objects are built
 * inside the functions that need them, so no state carries over from one test function to the
 * next. Within a function the order of calls matters, because signal spies count from the moment
 * they are attached. A function ending in _data supplies rows, and Qt Test runs the function of
 * the same name once per row.
 */
#include "config/ConfigFieldTable.h"
#include "config/Configuration_Class.h"
#include "dashboard/Dashboard.h"
#include "dashboard/ErrorStatus.h"
#include "dashboard/KestroMSG_Class.h"
#include "link/Command.h"
#include "link/ScriptCodes.h"

#include <QSignalSpy>
#include <QTest>

class TestErrorStatus : public QObject {
    Q_OBJECT
private slots:
    void capabilityByFirmware_data();
    void capabilityByFirmware();
    void redrawsOnChangeAndOnceAfterClear();
    void tempAux1FollowsBitZero_data();
    void tempAux1FollowsBitZero();
    void kindsKeepTheirBitOrder();
    void unknownBitsAndInjectorSuffix();
    void clearWaitsForTheConnection();
    void recordClearRidesWithItsParameter();
    void coupledVariantNeedsTheChangeForAWarning();
    void defaultsOfTheReactions_data();
    void defaultsOfTheReactions();
};

// The version is an integer of major times 100 plus minor, so 4.20 arrives as 420. The rows probe
// both sides of the limits: 419 fails and 420 passes, yet 550, 720 and 920 fail again, so a plain
// "at least 420" comparison would not satisfy them. Version 0 stands for an unknown firmware and
// must count as not capable.
void TestErrorStatus::capabilityByFirmware_data() {
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("capable");
    QTest::newRow("4.19") << 419 << false;
    QTest::newRow("4.20") << 420 << true;
    QTest::newRow("4.99") << 499 << true;
    QTest::newRow("5.50") << 550 << false;
    QTest::newRow("6.05") << 605 << false;
    QTest::newRow("6.20") << 620 << true;
    QTest::newRow("7.20") << 720 << false;
    QTest::newRow("8.99") << 899 << true;
    QTest::newRow("9.20") << 920 << false;
    QTest::newRow("unknown") << 0 << false;
}

void TestErrorStatus::capabilityByFirmware() {
    QFETCH(int, version);
    QFETCH(bool, capable);
    QCOMPARE(ErrorStatus::capable(version), capable);
}

void TestErrorStatus::redrawsOnChangeAndOnceAfterClear() {
    ErrorStatus status;
    // The spy has to be attached before the first update, because that reply draws even though its
    // words are all zero and equal the starting state.
    QSignalSpy redraws(&status, &ErrorStatus::redrawNeeded);
    // The first unchanged reply draws once, the next ones do not.
    status.update(0, 0, 0, 0);
    status.update(0, 0, 0, 0);
    QCOMPARE(redraws.size(), 1);
    status.update(0x0004, 0x0004, 0x05, 0);
    QCOMPARE(redraws.size(), 2);
    QCOMPARE(status.OBD_Error_Injectors(), quint8(0x05));
    status.update(0x0004, 0x0004, 0x05, 0);
    QCOMPARE(redraws.size(), 2);
    // After a Clear the same reply draws once more, then rests again.
    status.forceRedraw();
    status.update(0x0004, 0x0004, 0x05, 0);
    status.update(0x0004, 0x0004, 0x05, 0);
    QCOMPARE(redraws.size(), 3);
    // A change of the injector mask alone is a change.
    status.update(0x0004, 0x0004, 0x01, 0);
    QCOMPARE(redraws.size(), 4);
}

void TestErrorStatus::tempAux1FollowsBitZero_data() {
    QTest::addColumn<quint16>("current");
    QTest::addColumn<bool>("ok");
    QTest::newRow("no errors") << quint16(0) << true;
    QTest::newRow("aux1 broken") << quint16(0x0001) << false;
    QTest::newRow("aux1 and pressure sensor") << quint16(0x0003) << false;
    QTest::newRow("pressure sensor only") << quint16(0x0002) << true;
    // 0x0800 is bit 11, the last entry of the kind list. Bit 0 alone decides the sensor state, so
    // this word must leave it ok.
    QTest::newRow("temperature kind, not the sensor bit") << quint16(0x0800) << true;
}

void TestErrorStatus::tempAux1FollowsBitZero() {
    QFETCH(quint16, current);
    QFETCH(bool, ok);
    ErrorStatus status;
    QSignalSpy changes(&status, &ErrorStatus::TempAUX1_OKChanged);
    status.update(current, 0, 0, 54);
    QCOMPARE(status.TempAUX1_OK(), ok);
    // One signal is expected in the ok rows too: the first reply reports the state even when
    // nothing is broken, so a listener gets a starting value.
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.first().first().toBool(), ok);
    // A repeated reply reports nothing new; the monitoring flags being sent clear the word.
    status.update(current, 0, 0, 54);
    QCOMPARE(changes.size(), 1);
    status.clearCurrent();
    QVERIFY(status.TempAUX1_OK());
    // Emptying the word turns a broken sensor back to ok, which is a second signal. In the ok rows
    // the state was already true, so the count stays at 1.
    QCOMPARE(changes.size(), ok ? 1 : 2);
}

// The ErrorKind::Id values serve as indexes into all(), so the list order and the bits must stay
// in step, from bit 2 (0x0004) at the front to bit 11 (0x0800) at the back. A reordered list would
// hand callers the wrong entry without any compile error.
void TestErrorStatus::kindsKeepTheirBitOrder() {
    const auto &kinds = ErrorKind::all();
    QCOMPARE(kinds.front().bit(), quint16(0x0004));
    QCOMPARE(kinds[ErrorKind::PressLow].bit(), quint16(0x0040));
    QCOMPARE(kinds[ErrorKind::Rpm].bit(), quint16(0x0400));
    QCOMPARE(kinds.back().bit(), quint16(0x0800));
    QCOMPARE(QString(kinds[ErrorKind::Solenoid].englishText), QString("SOLENOIDS"));
}

void TestErrorStatus::unknownBitsAndInjectorSuffix() {
    ErrorStatus status;
    // 0x9004 is 0x8000 + 0x1000 + 0x0004. The two high bits belong to no kind and come back as
    // 0x9000, while 0x0004 is the injector kind. The mask 0x85 has bits 0, 2 and 7 set, and
    // injectors are numbered from one, which gives N1, N3 and N8.
    status.update(0x9004, 0, 0x85, 0);
    QCOMPARE(status.unknownBits(), quint16(0x9000));
    QVERIFY(status.hasCurrent(ErrorKind::all()[ErrorKind::Injectors]));
    QCOMPARE(status.injectorSuffix(), QString(" N1 N3 N8"));
}

void TestErrorStatus::clearWaitsForTheConnection() {
    KestroMSG_Class messages;
    Dashboard dashboard(messages);
    QSignalSpy flags(&dashboard, &Dashboard::serviceFlagRequested);
    QSignalSpy operations(&dashboard, &Dashboard::operationRequested);
    dashboard.requestErrorClear();
    dashboard.requestCpuClockChange();
    // The flags go out at once, even without a connection; just the exchange that would carry them
    // is held back.
    QCOMPARE(flags.size(), 2);
    QCOMPARE(flags.at(0).first().toInt(), int(Command::ClearErrorMemory));
    QCOMPARE(flags.at(1).first().toInt(), int(Command::ChangeCpuClock));
    QVERIFY(operations.isEmpty());
    // One exchange after connecting carries both flags.
    dashboard.setConnected(true);
    QCOMPARE(operations.size(), 1);
    QCOMPARE(operations.first().first().toInt(), int(ScriptOperation::ServiceAction));
    // The first exchange uses up the pending request. If it stayed pending, a later reconnect
    // would clear the error memory again unasked.
    dashboard.setConnected(false);
    dashboard.setConnected(true);
    QCOMPARE(operations.size(), 1);
    dashboard.requestErrorClear();
    QCOMPARE(operations.size(), 2);
}

void TestErrorStatus::recordClearRidesWithItsParameter() {
    KestroMSG_Class messages;
    Dashboard dashboard(messages);
    QSignalSpy flags(&dashboard, &Dashboard::serviceFlagRequested);
    QSignalSpy operations(&dashboard, &Dashboard::operationRequested);
    // Connected: the flag waits for the clear date's write, no exchange of its own.
    dashboard.setConnected(true);
    // Unlike requestErrorClear(), which starts a ServiceAction at once while connected, this call
    // raises the flag and leaves the exchange to the write that follows.
    dashboard.markErrorClear();
    QCOMPARE(flags.size(), 1);
    QCOMPARE(flags.first().first().toInt(), int(Command::ClearErrorMemory));
    QVERIFY(operations.isEmpty());
    // Not connected: the first service action after connecting carries it.
    dashboard.setConnected(false);
    dashboard.markErrorClear();
    QVERIFY(operations.isEmpty());
    dashboard.setConnected(true);
    QCOMPARE(operations.size(), 1);
    QCOMPARE(operations.first().first().toInt(), int(ScriptOperation::ServiceAction));
}

void TestErrorStatus::coupledVariantNeedsTheChangeForAWarning() {
    Configuration_Class c;
    // RC_ON starts on and GP_ON off for every kind, so whatever coupleWarnings() switches off
    // becomes visible.
    for (OBD_Kind_Settings &kind : c.OBD_Kind) {
        kind.GP_ON = false;
        kind.RC_ON = true;
    }
    c.OBD_Kind[ErrorKind::PressLow].GP_ON = true;
    // The result is true when at least one RC_ON was switched off. RC_ON survives for PressLow
    // because its GP_ON is set, and for Rpm although its GP_ON is off, so Rpm is exempt from the
    // coupling.
    QVERIFY(ErrorStatus::coupleWarnings(c));
    for (int kind = 0; kind < ErrorKind::Count; ++kind) {
        const bool keeps = kind == ErrorKind::PressLow || kind == ErrorKind::Rpm;
        QCOMPARE(c.OBD_Kind[std::size_t(kind)].RC_ON, keeps);
    }
    // Nothing left to switch off: nothing to send.
    QVERIFY(!ErrorStatus::coupleWarnings(c));
}

void TestErrorStatus::defaultsOfTheReactions_data() {
    QTest::addColumn<bool>("capable");
    QTest::newRow("pump and solenoid rows usable") << true;
    QTest::newRow("rows disabled") << false;
}

void TestErrorStatus::defaultsOfTheReactions() {
    QFETCH(bool, capable);
    Configuration_Class c;
    // Of the values checked below, capable decides just the ON switches of Pump and Solenoid; the
    // rest must come out the same in both rows.
    ConfigFieldTable::setErrorRecordDefaults(c, capable);
    QVERIFY(c.OBD_ON);
    QCOMPARE(c.OBD_Gas_Pulse, 18);
    QCOMPARE(c.OBD_Press_Volt_Max, 460);
    QCOMPARE(c.OBD_Pressure_High, 2800);
    QCOMPARE(c.OBD_Temper_Low, -40);
    // The lambda returns a copy of the entry as it is at the time of the call, and the const
    // reference keeps the lambda itself alive until the function ends.
    const auto &kind = [&c](ErrorKind::Id id) { return c.OBD_Kind[std::size_t(id)]; };
    QCOMPARE(kind(ErrorKind::Pump).ON, capable);
    QCOMPARE(kind(ErrorKind::Solenoid).ON, capable);
    QVERIFY(kind(ErrorKind::TempSensor).ON);
    QVERIFY(kind(ErrorKind::Rpm).GP_ON && kind(ErrorKind::Rpm).Save_ON);
    QVERIFY(!kind(ErrorKind::Injectors).RC_ON && !kind(ErrorKind::Rpm).RC_ON);
    QVERIFY(kind(ErrorKind::VoltageLow).RC_ON && !kind(ErrorKind::VoltageLow).GP_ON);
    QCOMPARE(kind(ErrorKind::Rpm).Filter, 10);
    QCOMPARE(kind(ErrorKind::PressHigh).Filter, 30);
    QCOMPARE(kind(ErrorKind::VoltageHigh).Filter, 1);
    QCOMPARE(kind(ErrorKind::PressLow).Delay, 60);
    QCOMPARE(kind(ErrorKind::PressSensor).Delay, 2);
    QCOMPARE(kind(ErrorKind::Injectors).Delay, 0);
}

// This main creates a QCoreApplication, so the test runs without a display. The moc output is
// included below it because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestErrorStatus)
#include "tst_errorstatus.moc"
