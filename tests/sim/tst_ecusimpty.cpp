/*
 * Starts the kestro-ecusim program as a child process and talks to it through the pseudo-terminal
 * whose path it prints first. SimProcess owns the process and reads its output line by line, while
 * RawLine or QSerialPort opens the device and exchanges frames with it. The printed lines also set
 * the order of steps: a test waits for the line that reports a change before it relies on that
 * change.
 */
#include "TestPaths.h"
#include "link/Frame.h"

#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Builds a request whose two payload bytes repeat the command. Command 33 gives 1d 21 21 21 80:
// address, command, the payload twice, and the sum of those four bytes as checksum.
QByteArray simple(quint8 command) {
    const char payload[] = {static_cast<char>(command), static_cast<char>(command)};
    return Frame::make(Frame::EcuAddress, command, QByteArrayView(payload, 2));
}

QString simulatorPath() {
    return TestPaths::binaryDir() + QStringLiteral("/src/kestro-ecusim");
}

// The simulator program, stopped when the test ends.
struct SimProcess {
    QProcess process;
    ~SimProcess() {
        // Ends the program even when a failed check leaves the test early, since the destructor
        // runs on that way out as well.
        process.terminate();
        process.waitForFinished(3000);
    }
    // Returns the first printed line, which the tests use as the device path, or an empty string
    // if the program does not start.
    QString start(const QStringList &arguments) {
        process.start(simulatorPath(), arguments);
        if (!process.waitForStarted(5000))
            return {};
        return nextLine();
    }
    QString nextLine() {
        // The result is not checked: after a timeout the caller gets whatever has arrived, empty
        // if nothing, and its own comparison fails.
        [[maybe_unused]] const bool ready =
            QTest::qWaitFor([this] { return process.canReadLine(); }, 5000);
        return QString::fromLocal8Bit(process.readLine()).trimmed();
    }
};

// A raw serial line opened with plain POSIX calls.
struct RawLine {
    int fd = -1;
    explicit RawLine(const QString &path) {
        // O_NOCTTY keeps the device from becoming the test's controlling terminal. O_NONBLOCK
        // makes read return at once when nothing has come, so the polling in ask cannot hang.
        fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios attributes{};
        if (fd >= 0 && tcgetattr(fd, &attributes) == 0) {
            // Without raw mode the terminal layer would hold input back until a line end, echo it
            // and translate some bytes, which would spoil binary frames.
            cfmakeraw(&attributes);
            tcsetattr(fd, TCSANOW, &attributes);
        }
    }
    ~RawLine() {
        if (fd >= 0)
            ::close(fd);
    }
    // Sends the request and collects bytes until the expected number has come or the time is up. A
    // short result means a timeout, so callers compare the size; a failed or partial write returns
    // nothing.
    QByteArray ask(const QByteArray &request, int expected, int timeoutMs = 5000) {
        if (::write(fd, request.constData(), request.size()) != request.size())
            return {};
        QByteArray got;
        [[maybe_unused]] const bool complete = QTest::qWaitFor(
            [&] {
                // A reply may come in several pieces, so each poll appends what is there. A
                // negative count just means that nothing was ready this time.
                char buffer[1024];
                const ssize_t count = ::read(fd, buffer, sizeof buffer);
                if (count > 0)
                    got.append(buffer, count);
                return got.size() >= expected;
            },
            timeoutMs);
        return got;
    }
};

} // namespace

class TestEcuSimPty : public QObject {
    Q_OBJECT
private slots:
    void answersConnectThroughPty();
    void pacedIdentificationThroughLink();
    void qtSerialPortReopens();
    void unplugRemovesLinkAndReplugRestores();
    void commandsOnStandardInput();
    void helpExplainsFlags();
    void passwordProtectsTheEcu();
};

void TestEcuSimPty::answersConnectThroughPty() {
    SimProcess sim;
    const QString device = sim.start({QStringLiteral("--fast")});
    QVERIFY2(device.startsWith(QLatin1String("/dev/")), qPrintable(device));
    RawLine line(device);
    QVERIFY(line.fd >= 0);
    const QByteArray reply = line.ask(simple(33), 4);
    QCOMPARE(reply.size(), 4);
    QVERIFY(Frame::hasValidChecksum(reply));
    QCOMPARE(reply.left(2), QByteArray::fromHex("1d21"));
}

void TestEcuSimPty::pacedIdentificationThroughLink() {
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("ecu"));
    SimProcess sim;
    // No --fast here, so the reply comes at the simulator's default pace.
    const QString device = sim.start(
        {QStringLiteral("--link"), link, QStringLiteral("--firmware"), QStringLiteral("6.05")});
    QVERIFY(!device.isEmpty());
    QCOMPARE(QFileInfo(link).symLinkTarget(), device);
    RawLine line(link);
    const QByteArray reply = line.ask(simple(48), 71);
    QCOMPARE(reply.size(), 71);
    QVERIFY(Frame::hasValidChecksum(reply));
    // The version text stands at offset 29 of the whole frame, counted from the address byte.
    QCOMPARE(reply.mid(29, 4), QByteArray("6.05"));
}

// The program's path: QSerialPort at 9600 8N1, opened, closed and opened again.
void TestEcuSimPty::qtSerialPortReopens() {
    SimProcess sim;
    const QString device = sim.start({QStringLiteral("--fast")});
    QSerialPort port(device);
    // The second round shows that closing the port neither ends the simulator nor leaves it unable
    // to answer.
    for (int round = 0; round < 2; ++round) {
        QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.errorString()));
        QVERIFY(port.setBaudRate(QSerialPort::Baud9600));
        port.write(simple(33));
        QByteArray reply;
        // The macro evaluates its expression repeatedly, so += gathers a reply that arrives in
        // pieces. Surplus bytes would show in the exact size check that follows.
        QTRY_VERIFY((reply += port.readAll()).size() >= 4);
        QCOMPARE(reply.size(), 4);
        QVERIFY(Frame::hasValidChecksum(reply));
        port.close();
    }
}

void TestEcuSimPty::unplugRemovesLinkAndReplugRestores() {
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("ecu"));
    SimProcess sim;
    // start takes the first device line; the next two lines are then "unplugged" and the device
    // line printed after the replug.
    sim.start({QStringLiteral("--fast"), QStringLiteral("--link"), link,
               QStringLiteral("--unplug-after"), QStringLiteral("0"),
               QStringLiteral("--replug-after"), QStringLiteral("1")});
    QCOMPARE(sim.nextLine(), QStringLiteral("unplugged"));
    // Checked without waiting: the link must already be gone when "unplugged" is printed. After
    // the replug the test allows a short delay instead.
    QVERIFY(!QFileInfo(link).isSymLink());
    const QString device = sim.nextLine();
    QVERIFY(device.startsWith(QLatin1String("/dev/")));
    QTRY_VERIFY(QFileInfo(link).isSymLink());
    RawLine line(link);
    QCOMPARE(line.ask(simple(33), 4).size(), 4);
}

void TestEcuSimPty::commandsOnStandardInput() {
    SimProcess sim;
    const QString device = sim.start({QStringLiteral("--fast")});
    RawLine line(device);
    // The "ok" is read before the request is sent, so the fault is in force by the time the frame
    // arrives.
    sim.process.write("drop 1\n");
    QCOMPARE(sim.nextLine(), QStringLiteral("ok"));
    // Silence is what is expected here, so the whole timeout passes; 300 ms keeps that short.
    QVERIFY(line.ask(simple(33), 4, 300).isEmpty());
    sim.process.write("faults off\n");
    QCOMPARE(sim.nextLine(), QStringLiteral("ok"));
    QCOMPARE(line.ask(simple(33), 4).size(), 4);
}

void TestEcuSimPty::helpExplainsFlags() {
    QProcess process;
    process.start(simulatorPath(), {QStringLiteral("--help")});
    QVERIFY(process.waitForFinished(5000));
    QCOMPARE(process.exitCode(), 0);
    const QString help = QString::fromLocal8Bit(process.readAllStandardOutput());
    for (const char *flag : {"--firmware", "--model", "--seed", "--fast", "--link", "--drop",
                             "--corrupt", "--noise", "--delay", "--unplug-after"})
        QVERIFY2(help.contains(QLatin1String(flag)), flag);
}

// --password starts a protected ECU; a password the ECU cannot hold is refused at start.
void TestEcuSimPty::passwordProtectsTheEcu() {
    SimProcess sim;
    const QString device =
        sim.start({QStringLiteral("--fast"), QStringLiteral("--password"), QStringLiteral("pw7"),
                   QStringLiteral("--installer"), QStringLiteral("Ann")});
    QVERIFY(!device.isEmpty());
    RawLine line(device);
    const QByteArray reply = line.ask(simple(50), 67);
    QCOMPARE(reply.size(), 67);
    QVERIFY(Frame::hasValidChecksum(reply));
    // The password field is 8 bytes long and filled up with 0xFF: three letters leave five filler
    // bytes. Offset 2 skips the address and the command.
    QCOMPARE(reply.mid(2, 8), QByteArray("pw7\xFF\xFF\xFF\xFF\xFF"));
    QVERIFY(reply.mid(20, 5).startsWith("/Ann\xFF"));

    QProcess refused;
    // Nine characters, one more than the field holds.
    refused.start(simulatorPath(), {QStringLiteral("--password"), QStringLiteral("ninechars")});
    QVERIFY(refused.waitForFinished(5000));
    QCOMPARE(refused.exitCode(), 1);
    QVERIFY(refused.readAllStandardError().contains("at most 8"));
}

QTEST_GUILESS_MAIN(TestEcuSimPty)
#include "tst_ecusimpty.moc"
