/*
 * Checks that a port name selects either the simulated port or a real serial one, and that a
 * session connects, keeps polling and recovers over the simulated one. The first two tests use a
 * bare channel and need no settings. The other two build a whole session with start() and then
 * wait in QTRY macros, which run the event loop while the connection changes state.
 */
#include "EcuSimulator.h"
#include "SessionPorts.h"
#include "SimulatedPort.h"
#include "link/QtSerialPortAdapter.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "settings/Settings_Class.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// A headless session started from a settings file, reaching the simulated ECU through the same
// factory and catalogue as the program.
class TestSessionPorts : public QObject {
    Q_OBJECT
private slots:
    void portsComeFromTheFactory();
    void simulatorListedOnlyWhenOn();
    void startsConnectedToTheSimulator();
    void unplugAndReplugReconnects();

private:
    // Members are destroyed in reverse order, so the ports go first, while the settings and the
    // session channel they were given still exist, and the temporary directory goes last. The two
    // pointers are filled by start(), as they depend on the directory and the session.
    struct Started {
        QTemporaryDir dir;
        KestroSession session;
        std::unique_ptr<Settings_Class> settings;
        std::unique_ptr<SessionPorts> ports;
    };
    static void start(Started &s, const QByteArray &ini);
};

// Both the ports and the channel are given the settings object before load() fills it, and the
// channel starts only once the values are read.
void TestSessionPorts::start(Started &s, const QByteArray &ini) {
    const QString path = s.dir.filePath(QStringLiteral("KestroGAS.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ini);
    // QFile buffers its writes; closing puts the text on disk before load() reads it.
    file.close();
    s.settings = std::make_unique<Settings_Class>(path, s.dir.path(), QStringLiteral("KestroGAS"));
    s.ports = std::make_unique<SessionPorts>(s.session.ecu());
    s.ports->setFastSimulator(true);
    s.ports->useSettings(s.settings.get());
    s.session.ecu().useSettings(s.settings.get());
    QVERIFY(s.settings->load());
    s.session.ecu().start();
}

void TestSessionPorts::portsComeFromTheFactory() {
    EcuChannel ecu;
    SessionPorts ports(ecu);
    ecu.port().setPortName(QStringLiteral("SIM"));
    // The name alone selects the simulator here: setSimulatorOn() is not called, and the next test
    // shows that it governs listing.
    QVERIFY(ecu.port().open());
    QVERIFY(qobject_cast<SimulatedPort *>(ecu.port().current()));
    QCOMPARE(ports.simulatedPort(), ecu.port().current());
    ecu.port().setPortName(QStringLiteral("/dev/ttyKestroNone"));
    QVERIFY(!ecu.port().open());
    QVERIFY(qobject_cast<QtSerialPortAdapter *>(ecu.port().current()));
    QVERIFY(!ports.simulatedPort());
}

void TestSessionPorts::simulatorListedOnlyWhenOn() {
    EcuChannel ecu;
    SessionPorts ports(ecu);
    // A fixed list keeps the result independent of the machine's own serial ports.
    ports.catalogue().setSystemPorts([] { return QStringList{QStringLiteral("ttyS0")}; });
    QVERIFY(!ports.isListed(QStringLiteral("SIM")));
    ports.setSimulatorOn(true);
    QVERIFY(ports.isListed(QStringLiteral("SIM")));
    // An unplugged simulator is not a port.
    ports.simulator().setPlugged(false);
    QVERIFY(!ports.isListed(QStringLiteral("SIM")));
    QVERIFY(ports.isListed(QStringLiteral("ttyS0")));
}

void TestSessionPorts::startsConnectedToTheSimulator() {
    Started s;
    start(s, "Port_Name SIM\r\nSimulator_ON True\r\nSearch_Port False\r\n");
    EcuConnection &connection = s.session.ecu().connection();
    QTRY_VERIFY_WITH_TIMEOUT(connection.EcuConnected(), 10000);
    QVERIFY(connection.connectStatus().caption.contains(QStringLiteral("JUN-4")));
    QVERIFY(s.session.ecu().link().PortOpen());
    // It keeps polling the live data.
    QSignalSpy decoded(&s.session.ecu().link(), &EcuLink::receiveEventHandled);
    QTRY_VERIFY_WITH_TIMEOUT(decoded.count() >= 5, 10000);
    QVERIFY(connection.EcuConnected());
}

void TestSessionPorts::unplugAndReplugReconnects() {
    Started s;
    start(s, "Port_Name SIM\r\nSimulator_ON True\r\nSearch_Port False\r\n");
    EcuChannel &ecu = s.session.ecu();
    EcuLink::Timing fast;
    fast.replyTimeout = 50;
    fast.watchdog = 400;
    fast.checkTx = 50;
    fast.interByte = 30;
    // Short limits let the lost cable be noticed well within the 5 s wait below. They are set
    // before the event loop first runs in the QTRY line.
    ecu.link().setTiming(fast);
    QTRY_VERIFY_WITH_TIMEOUT(ecu.connection().EcuConnected(), 10000);
    s.ports->simulator().setPlugged(false);
    QTRY_VERIFY_WITH_TIMEOUT(!ecu.connection().EcuConnected(), 5000);
    s.ports->simulator().setPlugged(true);
    QTRY_VERIFY_WITH_TIMEOUT(ecu.connection().EcuConnected(), 10000);
}

QTEST_GUILESS_MAIN(TestSessionPorts)
#include "tst_sessionports.moc"
