/*
 * Runs a whole KestroSession against a simulated ECU instead of a serial device. plug() hands the
 * session two callbacks, one that makes a simulated port and one that tells whether it is plugged
 * in; start() writes the ini, builds the session, plugs, loads and starts, in that order. From
 * there the port name SIM leads through the router to the simulator. The tests then change the
 * plug or the Simulator_ON setting and wait for the connection to follow.
 */
#include "EcuSimulator.h"
#include "SimulatedPort.h"
#include "SimulatorPortSource.h"
#include "link/QtSerialPortAdapter.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "session/SessionPorts.h"
#include "settings/Settings_Class.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// A headless session started from a settings file, reaching the simulated ECU through the
// session's own port factory and catalogue.
class TestSessionPorts : public QObject {
    Q_OBJECT
private slots:
    void portsComeFromTheFactory();
    void simulatorListedOnlyWhenOnAndPlugged();
    void startsConnectedToTheSimulator();
    void unplugAndReplugReconnects();
    void switchingTheSimulatorOffDisconnectsAtOnce();

private:
    // The folder is declared first and so destroyed last, after the session whose settings file
    // lies in it.
    struct Started {
        QTemporaryDir dir;
        std::unique_ptr<KestroSession> session;
        SimulatorPortSource simulator;
    };
    static void start(Started &s, const QByteArray &ini);
    static void plug(KestroSession &session, SimulatorPortSource &simulator);
};

// Both callbacks hold a reference to the simulator and are asked again on each use, so a later
// setPlugged() shows without another call here.
void TestSessionPorts::plug(KestroSession &session, SimulatorPortSource &simulator) {
    simulator.setFastMode(true);
    session.ports().setSimulator({[&simulator] { return simulator.makePort(); },
                                  [&simulator] { return simulator.isPlugged(); }});
}

void TestSessionPorts::start(Started &s, const QByteArray &ini) {
    QFile file(s.dir.filePath(QStringLiteral("KestroGAS.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ini);
    // Closing flushes the buffered text, which load() would otherwise not find on disk.
    file.close();
    s.session = std::make_unique<KestroSession>(AppState(s.dir.path(), QStringLiteral("KestroGAS")));
    // The simulator is plugged before load() and start(), so that the SIM named in the ini can be
    // listed and opened by the time the channel starts.
    plug(*s.session, s.simulator);
    s.session->load();
    s.session->ecu().start();
}

void TestSessionPorts::portsComeFromTheFactory() {
    // load() is not called here, so the shared temporary folder just fills the constructor's
    // argument.
    KestroSession session(AppState(QDir::tempPath(), QStringLiteral("KestroGAS")));
    SimulatorPortSource simulator;
    plug(session, simulator);
    PortRouter &port = session.ecu().port();
    port.setPortName(QStringLiteral("SIM"));
    QVERIFY(port.open());
    QVERIFY(qobject_cast<SimulatedPort *>(port.current()));
    QCOMPARE(simulator.simulatedPort(), port.current());
    // Any other name leads to the real serial adapter. Opening fails as there is no such device,
    // but current() still shows which kind of port was chosen, and the simulator no longer has a
    // port of its own.
    port.setPortName(QStringLiteral("/dev/ttyKestroNone"));
    QVERIFY(!port.open());
    QVERIFY(qobject_cast<QtSerialPortAdapter *>(port.current()));
    QVERIFY(!simulator.simulatedPort());
}

void TestSessionPorts::simulatorListedOnlyWhenOnAndPlugged() {
    KestroSession session(AppState(QDir::tempPath(), QStringLiteral("KestroGAS")));
    SessionPorts &ports = session.ports();
    // A fixed list replaces the machine's real ports, so the exact comparison below holds on any
    // computer.
    ports.catalogue().setSystemPorts([] { return QStringList{QStringLiteral("ttyS0")}; });
    SimulatorPortSource simulator;
    plug(session, simulator);
    // Plugged in is not enough: the Simulator_ON setting is still off.
    QVERIFY(!ports.isListed(QStringLiteral("SIM")));
    session.settings().set(&Settings_Class::Simulator_ON, true);
    QVERIFY(ports.isListed(QStringLiteral("SIM")));
    QCOMPARE(ports.ports(), (QStringList{QStringLiteral("ttyS0"), QStringLiteral("SIM")}));
    // An unplugged simulator is not a port.
    simulator.simulator().setPlugged(false);
    QVERIFY(!ports.isListed(QStringLiteral("SIM")));
    QVERIFY(ports.isListed(QStringLiteral("ttyS0")));
}

void TestSessionPorts::startsConnectedToTheSimulator() {
    Started s;
    start(s, "Port_Name SIM\r\nSimulator_ON True\r\nSearch_Port False\r\n");
    EcuConnection &connection = s.session->ecu().connection();
    // Connecting needs the event loop, which QTRY keeps running until the condition holds or 10
    // seconds pass.
    QTRY_VERIFY_WITH_TIMEOUT(connection.EcuConnected(), 10000);
    QVERIFY(connection.connectStatus().caption.contains(QStringLiteral("JUN-4")));
    QVERIFY(s.session->ecu().link().PortOpen());
    // It keeps polling the live data.
    QSignalSpy decoded(&s.session->ecu().link(), &EcuLink::receiveEventHandled);
    QTRY_VERIFY_WITH_TIMEOUT(decoded.count() >= 5, 10000);
    QVERIFY(connection.EcuConnected());
}

void TestSessionPorts::unplugAndReplugReconnects() {
    Started s;
    start(s, "Port_Name SIM\r\nSimulator_ON True\r\nSearch_Port False\r\n");
    EcuChannel &ecu = s.session->ecu();
    // Shortened times let the lost replies be noticed well within the 5 seconds allowed below.
    EcuLink::Timing fast;
    fast.replyTimeout = 50;
    fast.watchdog = 400;
    fast.checkTx = 50;
    fast.interByte = 30;
    ecu.link().setTiming(fast);
    QTRY_VERIFY_WITH_TIMEOUT(ecu.connection().EcuConnected(), 10000);
    s.simulator.simulator().setPlugged(false);
    QTRY_VERIFY_WITH_TIMEOUT(!ecu.connection().EcuConnected(), 5000);
    // Nothing restarts the channel here; it has to keep trying and reconnect by itself.
    s.simulator.simulator().setPlugged(true);
    QTRY_VERIFY_WITH_TIMEOUT(ecu.connection().EcuConnected(), 10000);
}

// Unticking "Simulated ECU" unlists SIM and closes it, without a restart; ticking it again
// reconnects.
void TestSessionPorts::switchingTheSimulatorOffDisconnectsAtOnce() {
    Started s;
    start(s, "Port_Name SIM\r\nSimulator_ON True\r\nSearch_Port False\r\n");
    EcuChannel &ecu = s.session->ecu();
    QTRY_VERIFY_WITH_TIMEOUT(ecu.connection().EcuConnected(), 10000);
    s.session->settings().set(&Settings_Class::Simulator_ON, false);
    // This check and the next run without the event loop, so set() itself must already have
    // unlisted and closed the port. The connection state may follow later and is waited for.
    QVERIFY(!s.session->ports().ports().contains(QStringLiteral("SIM")));
    QVERIFY(!ecu.port().isOpen());
    QTRY_VERIFY_WITH_TIMEOUT(!ecu.connection().EcuConnected(), 5000);
    s.session->settings().set(&Settings_Class::Simulator_ON, true);
    QTRY_VERIFY_WITH_TIMEOUT(ecu.connection().EcuConnected(), 15000);
}

QTEST_GUILESS_MAIN(TestSessionPorts)
#include "tst_sessionports.moc"
