/*
 * Runs a complete auto-calibration through the real main window and a serial link to a simulator
 * process. The simulator offers its port as a symbolic link, an ini file written by the test
 * points the session at that link, and the session, window and wiring are then built on top. From
 * there the test acts like a user: it waits for the work mode button, clicks start and waits for
 * the run to end. Each stage depends on the one before it.
 */
#include "TestPaths.h"
#include "session/AutoCalibrationChannel.h"
#include "session/KestroSession.h"
#include "session/MainWindowWiring.h"
#include "shell/TForm_KestroGAS.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Upper limits in milliseconds, not fixed delays: the waits end as soon as their condition holds.
constexpr int StartMs = 20000;
constexpr int RunMs = 60000;

} // namespace

// The auto-calibration at real pace through QSerialPort, against kestro-ecusim on a
// pseudo-terminal (9600-baud replies), with the shortest step settings.
class TestE2eAutocalibration : public QObject {
    Q_OBJECT
private slots:
    void runCompletesOverASerialPort() {
        QTemporaryDir work;
        const QString link = work.filePath(QStringLiteral("ecu"));
        QProcess sim;
        // Passes the simulator's error output on to the test's own, where it helps to explain a
        // failed run.
        sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sim.start(TestPaths::binaryDir() + "/src/kestro-ecusim", {"--link", link});
        QVERIFY(sim.waitForStarted(5000));
        // A started process does not yet mean a usable port, so the test waits for the link before
        // naming it in the settings.
        QVERIFY(QTest::qWaitFor([&] { return QFileInfo(link).isSymLink(); }, StartMs));

        QFile ini(work.filePath(QStringLiteral("Demo.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        QByteArray text = "Port_Name " + QFile::encodeName(link) +
                          "\r\nSearch_Port False\r\nACB_SCR_Type ANOTHER\r\nACB_Script_4 12+34\r\n";
        for (const char *step : {"1", "2"}) {
            text += QByteArray("ACB_Pause_Step_") + step + " 1\r\n";
            text += QByteArray("ACB_Stabil_Step_") + step + " 1\r\n";
            text += QByteArray("ACB_Compar_Step_") + step + " 1000\r\n";
        }
        ini.write(text);
        // Closing flushes the text to disk before load() reads the settings.
        ini.close();

        KestroSession session(AppState(work.path(), QStringLiteral("Demo")));
        session.load();
        TForm_KestroGAS window(session);
        new MainWindowWiring(session, window);
        window.startUp();
        QWidget *workMode = window.findChild<QWidget *>(QStringLiteral("Button_WorkMode"));
        QVERIFY(QTest::qWaitFor([&] { return workMode->isEnabled(); }, StartMs));

        AutoCalibration &run = session.autoCalibration().run();
        QCOMPARE(run.setup().script, QStringLiteral("12+34"));
        auto *startStop = window.findChild<QPushButton *>(QStringLiteral("Button_ACB_StartStop"));
        startStop->click();
        QVERIFY(run.running());
        // The start has already happened in click(), so the next runningChanged is the end of the
        // run.
        QSignalSpy ended(&run, &AutoCalibration::runningChanged);
        QVERIFY(ended.wait(RunMs));
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("Label_ACB_Prompt"))->text(),
                 QStringLiteral("Autocalibration successfully completed."));
        QCOMPARE(run.records().size(), 2);
        // If a check above fails, the method returns early and the QProcess destructor kills the
        // simulator instead.
        sim.terminate();
        sim.waitForFinished(3000);
    }
};

QTEST_MAIN(TestE2eAutocalibration)
#include "tst_e2e_autocalibration.moc"
