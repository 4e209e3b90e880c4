#include "TestPaths.h"

#include "config/Key_Store.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

// The real KestroGAS program started in an empty folder.
class ShellProcessTest : public QObject {
    Q_OBJECT

private:
    static constexpr int StartMs = 20000;

    QTemporaryDir work_;
    QTemporaryDir sockets_;

    // program: the name it is started by (a link to the executable names another edition).
    std::unique_ptr<QProcess> start(const QString &program = {}) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // The local socket lives in the temporary folder: this test's copies only meet each
        // other, never a copy another test runs at the same time.
        env.insert("TMPDIR", sockets_.path());
        process->setProcessEnvironment(env);
        process->setWorkingDirectory(work_.path());
        process->setProgram(program.isEmpty() ? TestPaths::binaryDir() + "/src/KestroGAS"
                                              : program);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start();
        return process;
    }
    // The program has taken over once its local socket exists.
    bool waitUntilRunning(int expectedSockets) {
        return QTest::qWaitFor(
            [&] { return QDir(sockets_.path()).entryList(QDir::System).size() >= expectedSockets; },
            StartMs);
    }
    QString iniPath() const { return work_.filePath("KestroGAS.ini"); }

private slots:
    void init() {
        QFile::remove(iniPath());
        for (const QString &name : QDir(sockets_.path()).entryList(QDir::System))
            QFile::remove(sockets_.filePath(name));
    }

    void sigtermSavesTheSettings() {
        auto program = start();
        QVERIFY(program->waitForStarted());
        QVERIFY(waitUntilRunning(1));
        QVERIFY(!QFile::exists(iniPath()));
        ::kill(static_cast<pid_t>(program->processId()), SIGTERM);
        QVERIFY(program->waitForFinished(StartMs));
        QCOMPARE(program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(program->exitCode(), 0);

        QFile ini(iniPath());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray text = ini.readAll();
        QVERIFY(text.contains("\r\nReply_Delay" + QByteArray(18, ' ') + "60 {"));
        Key_Store store;
        QVERIFY(store.Store_Open(iniPath()));
        const auto secret = store.Store_Find("Secret_Key");
        QVERIFY(secret);
        QCOMPARE(secret->value, QString());
    }

    // The port search at start shows a window of its own; SIGTERM then closed the main window
    // but left the program running for that one.
    void sigtermWhileSearchingThePortsEndsTheProgram() {
        QFile ini(iniPath());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("Search_Port                  True {}\r\n"
                  "Simulator_ON                 True {}\r\n"
                  "Port_Name                    SIM {}\r\n");
        ini.close();
        auto program = start();
        QVERIFY(program->waitForStarted());
        QVERIFY(waitUntilRunning(1));
        ::kill(static_cast<pid_t>(program->processId()), SIGTERM);
        QVERIFY(program->waitForFinished(StartMs));
        QCOMPARE(program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(program->exitCode(), 0);
    }

    void newestCopyWins() {
        auto first = start();
        QVERIFY(first->waitForStarted());
        QVERIFY(waitUntilRunning(1));
        QSignalSpy firstFinished(first.get(), &QProcess::finished);

        auto second = start();
        QVERIFY(second->waitForStarted());
        QVERIFY(firstFinished.wait(StartMs));
        // The first one went through its normal shutdown and saved its settings.
        QCOMPARE(first->exitStatus(), QProcess::NormalExit);
        QCOMPARE(first->exitCode(), 0);
        QVERIFY(QFile::exists(iniPath()));
        QVERIFY(waitUntilRunning(1));
        QCOMPARE(second->state(), QProcess::Running);

        ::kill(static_cast<pid_t>(second->processId()), SIGINT);
        QVERIFY(second->waitForFinished(StartMs));
        QCOMPARE(second->exitCode(), 0);
    }

    // One copy of each edition: a second Quindral closes the first, KestroGAS runs on.
    void twoEditionsRunSideBySide() {
        const QString edition = work_.filePath("Quindral");
        QFile::remove(edition);
        QVERIFY(QFile::link(TestPaths::binaryDir() + "/src/KestroGAS", edition));
        auto kestro = start();
        QVERIFY(waitUntilRunning(1));
        auto first = start(edition);
        QVERIFY(waitUntilRunning(2));
        QSignalSpy firstFinished(first.get(), &QProcess::finished);
        auto second = start(edition);
        QVERIFY(firstFinished.wait(StartMs));
        QCOMPARE(first->exitCode(), 0);
        QVERIFY(QFile::exists(work_.filePath("Quindral.ini")));
        QVERIFY(waitUntilRunning(2));
        QCOMPARE(kestro->state(), QProcess::Running);
        QCOMPARE(second->state(), QProcess::Running);
        for (QProcess *process : {kestro.get(), second.get()}) {
            ::kill(static_cast<pid_t>(process->processId()), SIGINT);
            QVERIFY(process->waitForFinished(StartMs));
            QCOMPARE(process->exitCode(), 0);
        }
    }
};

QTEST_GUILESS_MAIN(ShellProcessTest)
#include "tst_shell_process.moc"
