/*
 * Flashes a simulated ECU through the session's serial path and interrupts the transfer to see
 * that it recovers. The simulator is a child process with two separate channels: the
 * pseudo-terminal carries the ECU traffic, while its standard input and output form a console for
 * switching the ignition and asking for counters. The simulator's link must exist before the
 * session starts, because the session opens the port named in the settings file. The run ends when
 * the ECU reconnects with the new firmware version.
 */
#include "TestPaths.h"

#include "link/FirmwareFile.h"
#include "link/FirmwareLoader.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Milliseconds allowed for one wait, not for the whole test.
constexpr int Wait = 30000;

// kestro-ecusim on a pseudo-terminal (ECU 6.15, "L" boot loader), having written a 6.17
// firmware file for itself; its console answers on standard output.
class Simulator {
public:
    Simulator(const QString &link, const QString &firmware) {
        // Connected before the process starts, so no output is missed. Only complete lines are
        // taken; a partial one stays buffered until its end arrives.
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            while (m_process.canReadLine())
                m_lines.append(QString::fromLocal8Bit(m_process.readLine()).trimmed());
        });
        // Error output goes straight to the test's own, which keeps it out of the console answers
        // in m_lines.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(TestPaths::binaryDir() + "/src/kestro-ecusim",
                        {"--fast", "--link", link, "--firmware", "6.15", "--boot-device", "L",
                         "--write-firmware", firmware, "--file-version", "6.17"});
    }
    ~Simulator() {
        // Asks the simulator to end and gives it three seconds; QProcess kills a process that is
        // still running when it is destroyed.
        m_process.terminate();
        m_process.waitForFinished(3000);
    }
    bool started() { return m_process.waitForStarted(5000); }
    // The console's answer to a command.
    QString ask(const QByteArray &line) {
        // The first line printed after this point counts as the answer, so commands must be asked
        // one at a time. The wait runs the event loop, which is what delivers the output; on a
        // timeout the empty result matches no expected answer.
        const qsizetype from = m_lines.size();
        m_process.write(line + '\n');
        if (!QTest::qWaitFor([&] { return m_lines.size() > from; }, Wait))
            return {};
        return m_lines.value(from);
    }

private:
    QProcess m_process;
    QStringList m_lines;
};

} // namespace

// The session's real serial port path (QSerialPort on a pseudo-terminal) flashing the
// simulator, with the ignition switched off halfway.
class TestE2eFlash : public QObject {
    Q_OBJECT
private slots:
    void flashesOverThePseudoTerminal() {
        // Declared first and so destroyed last, after the session and the simulator that use files
        // in it.
        QTemporaryDir work;
        QDir(work.path()).mkpath("HEX");
        const QString link = work.filePath("ecu");
        const QString firmware = work.filePath("HEX/sim_.hex");
        Simulator sim(link, firmware);
        QVERIFY(sim.started());
        // A started process has not necessarily opened its terminal yet; the symbolic link shows
        // that it has.
        QVERIFY(QTest::qWaitFor([&] { return QFileInfo(link).isSymLink(); }, Wait));
        const FirmwareFile file = FirmwareFile::read(firmware);
        QVERIFY(file.isSound());

        QFile ini(work.filePath("Demo.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("Port_Name " + QFile::encodeName(link) +
                  "\r\nSearch_Port False\r\nReply_Delay 5\r\n");
        ini.close();
        KestroSession session(AppState(work.path(), "Demo"));
        // Reads Demo.ini, so the file must be written and closed before this call.
        session.load();
        EcuConnection &connection = session.ecu().connection();
        FirmwareLoader &loader = session.loader();
        session.ecu().start();
        QVERIFY(QTest::qWaitFor([&] { return connection.EcuConnected(); }, Wait));
        // The version code is the version without its point: 6.15 gives 615.
        QCOMPARE(connection.identification().versionCode(), 615);

        loader.open();
        QVERIFY(QTest::qWaitFor([&] { return loader.LoaderConnected(); }, Wait));
        loader.Button_Loader_BrowseChosen(firmware);
        QVERIFY(loader.loadEnabled());
        loader.Button_Loader_LoadClick();
        QVERIFY(QFile::exists(QDir(work.path()).filePath("Config/Temp.cfg")));
        // Waits for at least half of the file, so the ignition goes off with part of it already
        // sent.
        QVERIFY(QTest::qWaitFor([&] { return loader.gauge().progress >= file.size() / 2; }, Wait));

        QCOMPARE(sim.ask("ignition off"), QStringLiteral("ok"));
        QVERIFY(QTest::qWaitFor([&] { return !loader.LoaderConnected(); }, Wait));
        // Sets the record counter to 0, so the later count covers only what arrives after the
        // ignition returns.
        QCOMPARE(sim.ask("boot clear"), QStringLiteral("boot loader 17, device L, records 0, "
                                                       "refused 0"));
        // The spy must exist before the ignition comes on, since ask() runs the event loop while
        // it waits and the transfer may proceed meanwhile.
        QSignalSpy done(&loader, &FirmwareLoader::transferCompleted);
        QCOMPARE(sim.ask("ignition on"), QStringLiteral("ok"));
        QVERIFY(done.wait(Wait));
        // The count must reach the full number of records from 0, so the loader has to begin again
        // at the first record: with 100 records, resuming after 50 would stop at 50.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return sim.ask("boot") ==
                       QStringLiteral("boot loader 17, device L, records %1, refused 0")
                           .arg(file.records().size());
            },
            Wait));

        loader.Button_Loader_ExitClick();
        QVERIFY(QTest::qWaitFor([&] { return !loader.LoaderMode(); }, Wait));
        // Being connected is not enough, as the old 615 would also satisfy that; 617 shows that
        // the flashed version is the one answering.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return connection.EcuConnected() &&
                       connection.identification().versionCode() == 617;
            },
            Wait));
    }
};

QTEST_GUILESS_MAIN(TestE2eFlash)
#include "tst_e2e_flash.moc"
