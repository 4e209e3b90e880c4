/*
 * Checks the port list against an injected set of names and drives the Qt serial adapter over a
 * pseudo-terminal, so no serial hardware is needed. Bytes go from the master end to the adapter
 * and back, while signal spies count what the adapter announces. Arrival is asynchronous, so the
 * QTRY macros run the event loop until the expected state is reached. The order matters in the
 * adapter tests: port name, open, then threshold, because a threshold is refused while the port is
 * closed.
 */
#include "link/PortCatalogue.h"
#include "link/QtSerialPortAdapter.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A pseudo-terminal pair: the test writes and reads the master side, the adapter the slave.
struct Pty {
    int master = -1;
    QString slavePath;
    // When openpty fails, slavePath stays empty; the tests look at that before they use the pair
    // and skip themselves.
    Pty() {
        int slave = -1;
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
            return;
        // Raw mode stops the terminal from echoing, translating bytes or waiting for a line end.
        // The setting belongs to the terminal, so it outlasts closing this slave descriptor.
        termios raw{};
        tcgetattr(slave, &raw);
        cfmakeraw(&raw);
        tcsetattr(slave, TCSANOW, &raw);
        ::close(slave);
        // take() is polled inside QTRY_VERIFY; a blocking read would stop the event loop that has
        // to move the bytes.
        fcntl(master, F_SETFL, O_NONBLOCK);
        slavePath = QString::fromLocal8Bit(name);
    }
    ~Pty() {
        if (master >= 0)
            ::close(master);
    }
    void send(const QByteArray &bytes) const {
        QVERIFY(::write(master, bytes.data(), bytes.size()) == bytes.size());
    }
    // Returns at most 256 bytes. No data yet and a read error both give an empty array, so callers
    // add up the pieces.
    QByteArray take() const {
        char buffer[256];
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        return n > 0 ? QByteArray(buffer, n) : QByteArray();
    }
};

} // namespace

class TestSerialPortLayer : public QObject {
    Q_OBJECT
private slots:
    void catalogueSortsAndListsSimulatorLast() {
        PortCatalogue catalogue;
        catalogue.setSystemPorts([] {
            return QStringList{QStringLiteral("ttyUSB1"), QStringLiteral("ttyS10"),
                               QStringLiteral("ttyS2"), QStringLiteral("ttyUSB0")};
        });
        // Digits count as numbers: a plain string sort would put ttyS10 before ttyS2, as 1 sorts
        // before 2.
        QCOMPARE(catalogue.ports(), (QStringList{"ttyS2", "ttyS10", "ttyUSB0", "ttyUSB1"}));
        QVERIFY(!catalogue.isListed(QStringLiteral("SIM")));
        catalogue.setSimulatorOn(true);
        QCOMPARE(catalogue.ports().last(), QStringLiteral("SIM"));
        QVERIFY(catalogue.isListed(QStringLiteral("SIM")));
        QVERIFY(catalogue.isListed(QStringLiteral("ttyS2")));
        QVERIFY(!catalogue.isListed(QStringLiteral("ttyS3")));
        QVERIFY(!catalogue.isListed(QString()));
    }

    // A path missing from the system list still counts as listed once something exists there; an
    // ordinary file is enough.
    void devicePathCountsWhileItExists() {
        PortCatalogue catalogue;
        catalogue.setSystemPorts([] { return QStringList(); });
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rfcomm0"));
        QVERIFY(!catalogue.isListed(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(catalogue.isListed(path));
    }

    void defaultPortName() {
#ifdef Q_OS_WIN
        QCOMPARE(PortCatalogue::defaultPortName(), QStringLiteral("COM1"));
#else
        QCOMPARE(PortCatalogue::defaultPortName(), QStringLiteral("ttyUSB0"));
#endif
    }

    void adapterTalksOverPseudoTerminal() {
        Pty pty;
        if (pty.slavePath.isEmpty())
            QSKIP("no pseudo-terminals here");
        QtSerialPortAdapter port;
        QSignalSpy opened(&port, &SerialPort::opened);
        port.setPortName(pty.slavePath);
        QVERIFY(port.open()); // modem-line errors of the pty are no failure
        QVERIFY(!port.portFailed());
        QCOMPARE(opened.count(), 1);

        QCOMPARE(port.write(QByteArray::fromHex("1d21212180")), 5);
        QByteArray got;
        // The condition is evaluated repeatedly, and each pass appends what has arrived, so the
        // five bytes may come in several pieces.
        QTRY_VERIFY((got += pty.take()).size() >= 5);
        QCOMPARE(got, QByteArray::fromHex("1d21212180"));

        QSignalSpy ready(&port, &SerialPort::readyRead);
        pty.send(QByteArray::fromHex("1d21") + QByteArray::fromHex("4cb2"));
        QTRY_VERIFY(port.bytesAvailable() >= 4);
        QCOMPARE(port.read(3), QByteArray::fromHex("1d214c"));
        QVERIFY(ready.count() >= 1);
        // Three of the four bytes were read; clear() drops the remaining b2.
        port.clear();
        QCOMPARE(port.bytesAvailable(), 0);

        QSignalSpy closed(&port, &SerialPort::closed);
        port.close();
        QCOMPARE(closed.count(), 1);
        port.close(); // closing a closed port says nothing
        QCOMPARE(closed.count(), 1);
    }

    void failureIsSticky() {
        QtSerialPortAdapter port;
        QSignalSpy failed(&port, &SerialPort::failed);
        port.setPortName(QStringLiteral("/nonexistent/ttyNONE"));
        QVERIFY(!port.open());
        QVERIFY(port.portFailed());
        QCOMPARE(failed.count(), 1);
        // Every operation is a no-op until the link clears the flag.
        QCOMPARE(port.write("x"), -1);
        QVERIFY(port.read(10).isEmpty());
        // Refused because of the flag alone, so no second failure is announced.
        QVERIFY(!port.open());
        QCOMPARE(failed.count(), 1);
        port.clearPortFailed();
        QVERIFY(!port.open()); // tried again, fails again
        QCOMPARE(failed.count(), 2);
    }

    void readThresholdHoldsBytesBack() {
        Pty pty;
        if (pty.slavePath.isEmpty())
            QSKIP("no pseudo-terminals here");
        QtSerialPortAdapter port;
        port.setPortName(pty.slavePath);
        QVERIFY(port.open());
        QVERIFY(port.setReadThreshold(4));
        QSignalSpy ready(&port, &SerialPort::readyRead);
        // Two writes of two bytes each: neither reaches the threshold of four alone, so the second
        // one completes it.
        pty.send(QByteArray::fromHex("1d21"));
        pty.send(QByteArray::fromHex("4cb2"));
        QTRY_COMPARE(ready.count(), 1);
        // One announcement, for all four bytes.
        QCOMPARE(port.bytesAvailable(), 4);
        QCOMPARE(port.read(4), QByteArray::fromHex("1d214cb2"));

        // A rest later than its wire time: the port looks, finds two, and keeps waiting.
        QVERIFY(port.setReadThreshold(1));
        QVERIFY(port.setReadThreshold(4));
        pty.send(QByteArray::fromHex("1d21"));
        // Four times the wire time of four bytes, long enough for the port to have looked; two
        // waiting bytes must not raise the count.
        QTest::qWait(4 * SerialPort::transferMs(4));
        QCOMPARE(ready.count(), 1);
        pty.send(QByteArray::fromHex("4cb2"));
        QTRY_COMPARE(ready.count(), 2);
        QCOMPARE(port.read(4), QByteArray::fromHex("1d214cb2"));
        QVERIFY(port.setReadThreshold(1));

        // Bytes below the threshold are announced once it is lowered.
        QVERIFY(port.setReadThreshold(200));
        pty.send(QByteArray::fromHex("1d"));
        QVERIFY(port.setReadThreshold(1));
        QTRY_COMPARE(ready.count(), 3);
        QCOMPARE(port.read(4), QByteArray::fromHex("1d"));

        // A long reply comes whole from one read, though a terminal hands out 64 bytes a time.
        QByteArray reply;
        for (int i = 0; i < 100; ++i)
            reply.append(char(i));
        // 100 bytes need at least two pieces of 64, yet the threshold makes them one announcement.
        QVERIFY(port.setReadThreshold(int(reply.size())));
        pty.send(reply);
        QTRY_COMPARE(ready.count(), 4);
        QCOMPARE(port.read(reply.size()), reply);
        port.close();
        QVERIFY(!port.setReadThreshold(4)); // nothing to hold back on a closed port
    }

    void hangUpOfTheOtherSideIsFailure_data() {
        QTest::addColumn<int>("readThreshold");
        QTest::newRow("every byte announced") << 1;
        // Nothing is sent in this test, so forty is never reached and the hang-up must be noticed
        // with no read being announced.
        QTest::newRow("bytes held back") << 40;
    }
    void hangUpOfTheOtherSideIsFailure() {
        QFETCH(int, readThreshold);
        // Held by pointer so the master can be closed while the adapter still has the slave open.
        auto pty = std::make_unique<Pty>();
        if (pty->slavePath.isEmpty())
            QSKIP("no pseudo-terminals here");
        QtSerialPortAdapter port;
        port.setPortName(pty->slavePath);
        QVERIFY(port.open());
        QVERIFY(port.setReadThreshold(readThreshold));
        QSignalSpy closed(&port, &SerialPort::closed);
        pty.reset(); // the device goes away
        QTRY_VERIFY(port.portFailed());
        // Closed at once, so the dead descriptor cannot keep the event loop busy.
        QVERIFY(!port.isOpen());
        // The closed signal is kept for a close the caller asked for; a hang-up shows in
        // portFailed() instead.
        QCOMPARE(closed.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSerialPortLayer)
#include "tst_serialportlayer.moc"
