/*
 * Drives SimulatedPort as a serial port with an EcuSimulator behind it, and checks when replies
 * arrive and what the configured faults do to them. A request goes in through write(), and its
 * reply becomes readable only once the event loop runs, so the tests wait with ask(), a signal spy
 * or a timed wait. Faults are set on the simulator, not on the port. Each test has its own Bench,
 * so fault settings and reply counts start fresh.
 */
#include "EcuSimulator.h"
#include "SimulatedPort.h"
#include "link/Frame.h"

#include <QSignalSpy>
#include <QTest>

namespace {

QByteArray simple(quint8 command) {
    const char payload[] = {static_cast<char>(command), static_cast<char>(command)};
    return Frame::make(Frame::EcuAddress, command, QByteArrayView(payload, 2));
}

// A simulator behind an open fast port, with the engine clock stopped.
struct Bench {
    EcuSimulator ecu;
    // The port holds the simulator's address, so ecu must stay declared before it: it is then
    // constructed first and destroyed last.
    SimulatedPort port{&ecu};
    Bench() {
        port.setFastMode(true);
        port.setClockRunning(false);
        port.open();
    }
    // Sends a request and collects what comes back until `expected` bytes are in.
    QByteArray ask(const QByteArray &request, int expected) {
        port.write(request);
        QByteArray got;
        // The wait runs the event loop, which delivers the reply, and gathers it piece by piece. A
        // timeout is not reported: the caller gets what came in and has to check the size.
        [[maybe_unused]] const bool arrived = QTest::qWaitFor(
            [&] {
                got += port.read(1024);
                return got.size() >= expected;
            },
            2000);
        return got;
    }
};

} // namespace

class TestSimulatedPort : public QObject {
    Q_OBJECT
private slots:
    void fastModeAnswersOnNextPass();
    void pacedModeSpreadsBytes();
    void dropEveryNthReply();
    void corruptChecksum();
    void noiseBeforeReply();
    void delayedReply();
    void unplugFailsPortAndReplugReopens();
    void clearPurgesPendingReply();
};

void TestSimulatedPort::fastModeAnswersOnNextPass() {
    Bench bench;
    // The spy is attached before the write so that no signal can be missed.
    QSignalSpy ready(&bench.port, &SerialPort::readyRead);
    bench.port.write(simple(33));
    QCOMPARE(bench.port.bytesAvailable(), 0); // never inside write()
    QVERIFY(ready.wait(1000));
    const QByteArray reply = bench.port.read(100);
    QCOMPARE(reply.size(), 4);
    QVERIFY(Frame::hasValidChecksum(reply));
}

void TestSimulatedPort::pacedModeSpreadsBytes() {
    Bench bench;
    bench.port.setFastMode(false);
    QSignalSpy ready(&bench.port, &SerialPort::readyRead);
    // 735 bytes at 960 per second take about 0.77 s, well inside the 2 s that ask() waits.
    const QByteArray reply = bench.ask(simple(55), 735);
    QCOMPARE(reply.size(), 735);
    QVERIFY(Frame::hasValidChecksum(reply));
    // 735 bytes at 960 bytes per second cannot arrive in one piece.
    QVERIFY(ready.count() > 1);
}

void TestSimulatedPort::dropEveryNthReply() {
    Bench bench;
    ReplyFaults::Settings faults;
    // With 2, the first request is answered, the second gets nothing and the third is answered
    // again.
    faults.dropEvery = 2;
    bench.ecu.faults().setSettings(faults);
    QCOMPARE(bench.ask(simple(33), 4).size(), 4);
    bench.port.write(simple(33));
    QTest::qWait(50);
    QCOMPARE(bench.port.bytesAvailable(), 0);
    QCOMPARE(bench.ask(simple(33), 4).size(), 4);
}

void TestSimulatedPort::corruptChecksum() {
    Bench bench;
    ReplyFaults::Settings faults;
    faults.corruptEvery = 1;
    bench.ecu.faults().setSettings(faults);
    const QByteArray reply = bench.ask(simple(49), 82);
    // The corrupted reply keeps its full length; only the checksum test tells it from a good one.
    QCOMPARE(reply.size(), 82);
    QVERIFY(!Frame::hasValidChecksum(reply));
}

void TestSimulatedPort::noiseBeforeReply() {
    Bench bench;
    ReplyFaults::Settings faults;
    faults.noiseEvery = 1;
    faults.noiseBytes = 5;
    bench.ecu.faults().setSettings(faults);
    // 5 noise bytes plus the 4-byte reply make 9, and the frame is valid once the first 5 are
    // skipped.
    const QByteArray reply = bench.ask(simple(33), 9);
    QCOMPARE(reply.size(), 9);
    QVERIFY(Frame::hasValidChecksum(reply.mid(5)));
}

void TestSimulatedPort::delayedReply() {
    Bench bench;
    ReplyFaults::Settings faults;
    faults.delayMs = 150;
    bench.ecu.faults().setSettings(faults);
    bench.port.write(simple(33));
    // 60 ms is well before the 150 ms delay ends, so nothing may be readable yet.
    QTest::qWait(60);
    QCOMPARE(bench.port.bytesAvailable(), 0);
    QTRY_COMPARE(bench.port.bytesAvailable(), 4);
}

void TestSimulatedPort::unplugFailsPortAndReplugReopens() {
    Bench bench;
    QSignalSpy failed(&bench.port, &SerialPort::failed);
    bench.ecu.setPlugged(false);
    // No event loop runs in between, so the signal has to come from within setPlugged() itself.
    QCOMPARE(failed.count(), 1);
    QVERIFY(bench.port.portFailed());
    QVERIFY(!bench.port.isListed());
    QCOMPARE(bench.port.write(simple(33)), -1);

    bench.port.clearPortFailed();
    // Clearing the flag does not bring the port back: opening while unplugged fails and sets the
    // flag again, which is why it is cleared once more after replugging.
    QVERIFY(!bench.port.open());
    QVERIFY(bench.port.portFailed());

    bench.ecu.setPlugged(true);
    QVERIFY(bench.port.isListed());
    bench.port.clearPortFailed();
    QVERIFY(bench.port.open());
    QCOMPARE(bench.ask(simple(33), 4).size(), 4);
}

void TestSimulatedPort::clearPurgesPendingReply() {
    Bench bench;
    bench.port.write(simple(33));
    bench.port.clear();
    // The wait gives a reply that survived clear() time to show up.
    QTest::qWait(30);
    QCOMPARE(bench.port.bytesAvailable(), 0);
}

QTEST_GUILESS_MAIN(TestSimulatedPort)
#include "tst_simulatedport.moc"
