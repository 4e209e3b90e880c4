#include "TestPaths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

namespace {

constexpr int StartMs = 20000;
constexpr int UnpluggedMs = 2000;

// kestro-ecusim on a pseudo-terminal, logging every reply it sends.
class Simulator {
public:
    explicit Simulator(const QString &link) {
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            while (m_process.canReadLine())
                m_lines.append(QString::fromLocal8Bit(m_process.readLine()).trimmed());
        });
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(TestPaths::binaryDir() + "/src/kestro-ecusim",
                        {"--fast", "--link", link, "--log-replies"});
    }
    ~Simulator() {
        m_process.terminate();
        m_process.waitForFinished(3000);
    }

    bool started() { return m_process.waitForStarted(5000); }
    void command(const QByteArray &line) { m_process.write(line + '\n'); }
    // Waits until count lines equal to text have been printed since line from.
    bool waitFor(const QString &text, int count, qsizetype from = 0) {
        return QTest::qWaitFor([&] { return m_lines.mid(from).count(text) >= count; }, StartMs);
    }
    qsizetype lineCount() const { return m_lines.size(); }

private:
    QProcess m_process;
    QStringList m_lines;
};

// CPU time (user + system) a process has used so far, in ms, from /proc/<pid>/stat.
qint64 cpuMs(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // Fields after the command name, which may hold spaces: state is the first, utime the 12th.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const qint64 ticks = fields.at(11).toLongLong() + fields.at(12).toLongLong();
    return ticks * 1000 / sysconf(_SC_CLK_TCK);
}

const QString Identification = QStringLiteral("reply 29 48");
const QString LiveData = QStringLiteral("reply 29 49");

} // namespace

// The real KestroGAS program against the simulated ECU over a pseudo-terminal.
class TestE2eSimulator : public QObject {
    Q_OBJECT
private slots:
    void connectsPollsAndReconnects() {
        QTemporaryDir work;
        QTemporaryDir sockets;
        const QString link = work.filePath("ecu");
        Simulator sim(link);
        QVERIFY(sim.started());
        QVERIFY(QTest::qWaitFor([&] { return QFileInfo(link).isSymLink(); }, StartMs));

        QFile ini(work.filePath("KestroGAS.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("Port_Name " + QFile::encodeName(link) + "\r\nSearch_Port False\r\n");
        ini.close();

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TMPDIR", sockets.path());
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(work.path());
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(TestPaths::binaryDir() + "/src/KestroGAS", {});
        QVERIFY(program.waitForStarted());

        QVERIFY(sim.waitFor(Identification, 1));
        QVERIFY(sim.waitFor(LiveData, 5));

        // Pulling the cable and putting it back: the program reconnects by itself.
        sim.command("unplug");
        QVERIFY(QTest::qWaitFor([&] { return !QFileInfo(link).isSymLink(); }, StartMs));
        const qsizetype unplugged = sim.lineCount();

        // While the device is gone the program waits quietly; a busy loop on the dead
        // descriptor would take a whole core.
        const qint64 pid = program.processId();
        QTest::qWait(200);
        const qint64 cpuBefore = cpuMs(pid);
        QElapsedTimer gone;
        gone.start();
        QTest::qWait(UnpluggedMs);
        const qint64 cpuUsed = cpuMs(pid) - cpuBefore;
        QVERIFY(cpuBefore >= 0);
        QVERIFY2(
            cpuUsed * 10 < gone.elapsed(),
            qPrintable(
                QStringLiteral("%1 ms CPU in %2 ms unplugged").arg(cpuUsed).arg(gone.elapsed())));

        sim.command("replug");
        QElapsedTimer back;
        back.start();
        QVERIFY(sim.waitFor(Identification, 1, unplugged));
        qInfo("identified again %lld ms after the replug", back.elapsed());
        QVERIFY(sim.waitFor(LiveData, 3, unplugged));

        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        QVERIFY(program.waitForFinished(StartMs));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestE2eSimulator)
#include "tst_e2e_simulator.moc"
