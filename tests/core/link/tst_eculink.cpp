/*
 * Tests the exchange of requests and replies between the ECU link and a fake serial port. A staged
 * request waits on Timer_Sending for the reply delay, goes out on its tick and becomes the active
 * request; the same timer then measures the reply time-out. A reply is checked against the active
 * request and handed to the script client or, for address 253, to the loader. The watchdog
 * Timer_Connect and the port events deal with silence and lost devices. Two recorders log what the
 * link asks for, and most tests call the timer slots by hand.
 */
#include "FakeSerialPort.h"

#include "link/CommandSet.h"
#include "link/EcuLink.h"
#include "link/ExchangeClient.h"
#include "link/Frame.h"
#include "link/LoaderHooks.h"

#include <QSignalSpy>
#include <QTest>

namespace {

QByteArray bytes(std::initializer_list<int> list) {
    QByteArray out;
    for (const int b : list)
        out.append(static_cast<char>(b));
    return out;
}

// Records what the link asks of the script engine.
class RecordingClient : public ExchangeClient {
public:
    // Must be set before the link can call startConnectScript() or restageConnect(), which use it
    // without a check.
    EcuLink *link = nullptr;
    QStringList calls;
    // Left out of the log, so that tests can compare the whole list of calls without it.
    void raiseWaitFlag() override {}
    void RunScript() override { calls << QStringLiteral("run"); }
    void stepBack(int cells) override { calls << QStringLiteral("back%1").arg(cells); }
    void startConnectScript() override {
        calls << QStringLiteral("connect");
        // Staging here lets the link carry on by itself: the next Timer_Sending tick finds the
        // connect frame ready to send.
        link->StageRequest(CommandSet::Connect());
    }
    void restageConnect() override {
        calls << QStringLiteral("restage");
        link->StageRequest(CommandSet::Connect());
    }
    void clearRequestedOperation() override { calls << QStringLiteral("clearOp"); }
};

class RecordingLoader : public LoaderHooks {
public:
    // Tests set these two to choose what the loader answers the link; no method here changes them.
    bool mode = false;
    bool retry = false;
    QStringList calls;
    bool loaderMode() const override { return mode; }
    bool loaderRetry() const override { return retry; }
    void LoaderConnect() override { calls << QStringLiteral("LoaderConnect"); }
    void onReply() override { calls << QStringLiteral("reply"); }
    void OnBootTimeout() override { calls << QStringLiteral("OnBootTimeout"); }
    void resendRecord() override { calls << QStringLiteral("resendRecord"); }
    void LeaveLoader() override { calls << QStringLiteral("LeaveLoader"); }
    void onWatchdog() override { calls << QStringLiteral("onWatchdog"); }
    void abortTransfer() override { calls << QStringLiteral("abortTransfer"); }
};

// A link on a fake port, opened, with a request of the live data form sent.
struct Fixture {
    // The order matters: the link takes the address of the port when it is built, and members are
    // destroyed in reverse, so the port outlives the link.
    FakeSerialPort port;
    EcuLink link{&port};
    RecordingClient client;
    RecordingLoader loader;

    Fixture() {
        // Client and loader must be in place before open(), because the opened event already
        // starts the connect script.
        client.link = &link;
        link.setExchangeClient(&client);
        link.setLoader(&loader);
        link.setPortName(QStringLiteral("ttyFAKE"));
        port.setPortName(QStringLiteral("ttyFAKE"));
        port.open();
        // The link learns of the opening through the event loop. Handling it here and clearing the
        // connect call it causes lets each test start with an open link, an empty client log and
        // nothing written.
        QCoreApplication::processEvents(); // the opened event
        client.calls.clear();
        port.clearWritten();
    }

    // Stages and sends a request, as the script engine would.
    void send(const QByteArray &frame, int replyLength) {
        link.StageRequest({frame, replyLength});
        // Running the slot directly skips the reply delay. Afterwards the request is the active
        // one and its reply time-out is running.
        link.Timer_SendingTimer();
    }
};

} // namespace

class TestEcuLink : public QObject {
    Q_OBJECT
private slots:
    void stagedRequestLeavesAfterReplyDelay() {
        Fixture f;
        f.link.setReplyDelay(60);
        // The frame is staged with a checksum of 0; staging fills in 29 + 49 + 49 + 49 = 176.
        f.link.StageRequest({bytes({29, 49, 49, 49, 0}), 43});
        QVERIFY(f.link.SendPending());
        QCOMPARE(f.link.StagedRequest(), Frame::make(29, 49, bytes({49, 49}))); // checksum set
        QCOMPARE(f.link.Timer_Sending().interval(), 60);
        QVERIFY(f.link.Timer_Sending().isActive());
        QVERIFY(f.port.written().isEmpty());

        // The tick writes the frame, turns it from the staged into the active request and sets the
        // same timer to a new interval.
        f.link.Timer_SendingTimer();
        QCOMPARE(f.port.written(), QList<QByteArray>{Frame::make(29, 49, bytes({49, 49}))});
        QVERIFY(!f.link.SendPending());
        QCOMPARE(f.link.ActiveRequest(), Frame::make(29, 49, bytes({49, 49})));
        QCOMPARE(f.link.Timer_Sending().interval(), 500); // the reply time-out
        QCOMPARE(f.link.protocolStatus().role, ColourRole::Busy);
    }

    void replyValidation_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("purged");
        // 11 bytes: address, command, 8 of payload and the checksum at index 10.
        const QByteArray good = Frame::make(29, 52, QByteArray(8, 'x'));
        QTest::newRow("valid") << good << true << true;
        QByteArray wrongAddress = good;
        wrongAddress[0] = char(30);
        // Built with a checksum that fits address 30, so the address is the one thing wrong with
        // it.
        QTest::newRow("wrong address") << Frame::make(30, 52, QByteArray(8, 'x')) << false << true;
        QTest::newRow("wrong command") << Frame::make(29, 53, QByteArray(8, 'x')) << false << true;
        QByteArray badSum = good;
        badSum[10] = char(badSum[10] + 1);
        QTest::newRow("wrong checksum") << badSum << false << true;
        // 7 of 11 bytes are too few to check. The link goes on waiting until the inter-byte
        // time-out and then drops them without a purge.
        QTest::newRow("short") << good.left(7) << false << false;
        QTest::newRow("long: first m bytes count") << good + bytes({1, 2, 3}) << true << true;
    }
    void replyValidation() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, accepted);
        QFETCH(bool, purged);
        Fixture f;
        QSignalSpy handled(&f.link, &EcuLink::receiveEventHandled);
        f.send(Frame::make(29, 52, bytes({52, 52})), 11);
        f.port.receive(reply);
        if (reply.size() < 11)
            f.link.interByteTimeout(); // no more bytes come
        QCOMPARE(f.client.calls.contains(QStringLiteral("run")), accepted);
        // The purge follows once the full 11 bytes are read, whether they pass or not. For the
        // long reply it removes the 3 extra bytes.
        QCOMPARE(f.port.clearCount() > 0, purged);
        QCOMPARE(f.port.bytesAvailable(), 0);
        QCOMPARE(handled.count(), 1);
        QVERIFY(f.link.Timer_Sending().isActive()); // the time-out runs again from now
        QCOMPARE(f.link.protocolStatus().role, accepted ? ColourRole::Good : ColourRole::Busy);
    }

    void longReplyIsAssembledAcrossReceiveEvents() {
        Fixture f;
        const QByteArray reply = Frame::make(29, 55, QByteArray(732, 'c'));
        f.send(Frame::make(29, 55, bytes({55, 55})), 735);
        // The 735 bytes arrive as seven pieces of 100 and one of 35, so the checks inside the loop
        // run after each of the first seven.
        for (int i = 0; i < reply.size(); i += 100) {
            f.port.receive(reply.mid(i, 100));
            if (i + 100 < reply.size()) {
                // Between the pieces the reply time-out is off and the inter-byte wait runs.
                QVERIFY(!f.link.Timer_Sending().isActive());
                QVERIFY(f.client.calls.isEmpty());
            }
        }
        QCOMPARE(f.client.calls, QStringList{QStringLiteral("run")});
        QCOMPARE(f.link.reply(), reply);
    }

    void shortReadDropsWithoutPurge() {
        Fixture f;
        f.send(Frame::make(29, 52, bytes({52, 52})), 11);
        f.port.receive(bytes({29, 52, 1}));
        // Without this call the 3 bytes would count as the start of the next reply.
        f.link.interByteTimeout();
        QCOMPARE(f.port.clearCount(), 0);
        QVERIFY(f.client.calls.isEmpty());
        // The next complete reply is read on its own.
        f.port.receive(Frame::make(29, 52, QByteArray(8, 'a')));
        QCOMPARE(f.client.calls, QStringList{QStringLiteral("run")});
    }

    void garbageBurstDoesNotDesynchronise() {
        Fixture f;
        f.send(Frame::make(29, 49, bytes({49, 49})), 43);
        // The first byte is 11 and not the address 29, so the 43 bytes taken as a reply fail and
        // the other 457 are purged. The formula gives the same bytes on each run.
        QByteArray garbage;
        for (int i = 0; i < 500; ++i)
            garbage.append(static_cast<char>((i * 37 + 11) & 0xff));
        f.port.receive(garbage);
        QVERIFY(f.client.calls.isEmpty());
        QCOMPARE(f.port.bytesAvailable(), 0); // purged after the bad m bytes

        // The time-out sends the same request again and its answer is taken.
        f.link.Timer_SendingTimer();
        QCOMPARE(f.port.written().size(), 2);
        QCOMPARE(f.port.written().last(), Frame::make(29, 49, bytes({49, 49})));
        f.port.receive(Frame::make(29, 49, QByteArray(40, 'L')));
        QCOMPARE(f.client.calls, QStringList{QStringLiteral("run")});
        QCOMPARE(f.link.reply(), Frame::make(29, 49, QByteArray(40, 'L')));
    }

    void timeoutTable_data() {
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("retry");
        // Names the single reaction expected: a call logged by the client or the loader, "resend"
        // for the same frame written again, or "nothing".
        QTest::addColumn<QString>("action");
        QTest::newRow("live data resent") << 29 << 49 << false << "resend";
        QTest::newRow("identification resent") << 29 << 48 << false << "resend";
        QTest::newRow("work mode resent") << 29 << 34 << false << "resend";
        // For this code and the two groups below the link writes nothing itself. It asks the
        // script to step back, by one cell here and for the bulk codes, by two for the parameter
        // codes.
        QTest::newRow("announce length") << 29 << 35 << false << "back1";
        for (int c : {56, 57, 58, 59, 60, 61, 159})
            QTest::newRow(qPrintable(QStringLiteral("bulk %1").arg(c)))
                << 29 << c << false << "back1";
        for (int c : {65, 70, 158, 161, 166})
            QTest::newRow(qPrintable(QStringLiteral("parameter %1").arg(c)))
                << 29 << c << false << "back2";
        QTest::newRow("RC table read resent") << 29 << 160 << false << "resend";
        QTest::newRow("params2 write") << 29 << 63 << false << "resend";
        // At address 253 the retry flag decides. The first time-out goes to OnBootTimeout(); with
        // retry set the header is repeated as it was sent, while a record goes through
        // resendRecord(). Loader mode stays off in these rows, so the address is enough to reach
        // this branch.
        QTest::newRow("loader header first") << 253 << 131 << false << "OnBootTimeout";
        QTest::newRow("loader header retry") << 253 << 131 << true << "resend";
        QTest::newRow("loader record first") << 253 << 134 << false << "OnBootTimeout";
        QTest::newRow("loader record retry") << 253 << 134 << true << "resendRecord";
        QTest::newRow("loader other") << 253 << 140 << false << "nothing";
        QTest::newRow("other address") << 7 << 49 << false << "nothing";
    }
    void timeoutTable() {
        QFETCH(int, address);
        QFETCH(int, command);
        QFETCH(bool, retry);
        QFETCH(QString, action);
        Fixture f;
        f.loader.retry = retry;
        const QByteArray frame = Frame::make(quint8(address), quint8(command), bytes({1, 2}));
        f.send(frame, 3);
        f.port.clearWritten();
        f.link.Timer_SendingTimer(); // nothing came back within the time-out
        // Both logs and a possible resend are merged into one list, so an extra reaction fails the
        // row just as a missing one does.
        QStringList calls = f.client.calls + f.loader.calls;
        if (f.port.written() == QList<QByteArray>{frame})
            calls << QStringLiteral("resend");
        else
            QVERIFY(f.port.written().isEmpty());
        if (calls.isEmpty())
            calls << QStringLiteral("nothing");
        QCOMPARE(calls, QStringList{action});
    }

    void loaderConnectTimeoutResends() {
        Fixture f;
        f.loader.mode = true;
        f.send(Frame::make(253, 129, bytes({129, 129})), 3);
        f.port.clearWritten();
        // Cleared so that the comparison below sees just what the time-out causes.
        f.loader.calls.clear();
        f.link.Timer_SendingTimer();
        // The staged request is the loader's connect: its builder runs again and it goes out.
        QCOMPARE(f.loader.calls, QStringList{QStringLiteral("LoaderConnect")});
        QCOMPARE(f.port.written().size(), 1);
    }

    void connectRepeatsEveryTimeout() {
        Fixture f;
        f.link.StageRequest(CommandSet::Connect());
        for (int i = 0; i < 3; ++i) {
            f.link.Timer_SendingTimer();
            // Each tick has the connect request staged again, yet the timer gets the 500 ms
            // time-out and not the reply delay. Unanswered connects thus keep a steady pace.
            QCOMPARE(f.link.Timer_Sending().interval(), 500);
        }
        QCOMPARE(f.port.written().size(), 3);
        QCOMPARE(f.port.written().first(), bytes({29, 33, 33, 33, 128}));
        QCOMPARE(f.client.calls.count(QStringLiteral("restage")), 3);
    }

    void replyToLoaderGoesToLoader() {
        Fixture f;
        QSignalSpy good(&f.link, &EcuLink::goodReply);
        f.send(Frame::make(253, 131, bytes({1, 2})), 3);
        // A frame without payload is 3 bytes long, just the length asked for. Loader mode is off,
        // so address 253 is enough to send the reply to the loader instead of the script.
        f.port.receive(Frame::make(253, 131));
        QCOMPARE(f.loader.calls, QStringList{QStringLiteral("reply")});
        QVERIFY(f.client.calls.isEmpty());
        QCOMPARE(good.count(), 1);
        // The first argument of the signal is the address the reply came from.
        QCOMPARE(good.first().first().toInt(), 253);
    }

    void openShowsPortAndStartsConnecting() {
        // Set up without the Fixture, whose constructor already uses up the opened event that is
        // examined here.
        FakeSerialPort port;
        EcuLink link(&port);
        RecordingClient client;
        client.link = &link;
        link.setExchangeClient(&client);
        link.setPortName(QStringLiteral("ttyUSB3"));
        QSignalSpy opened(&link, &EcuLink::portOpened);
        QSignalSpy notConnected(&link, &EcuLink::notConnectedShown);
        port.open();
        QVERIFY(!link.PortOpen()); // the opened event arrives on its own
        QTRY_VERIFY(link.PortOpen());
        QCOMPARE(opened.count(), 1);
        QCOMPARE(notConnected.count(), 1);
        // The outer parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(link.portStatus(),
                 (StatusPanelState{QStringLiteral("ttyUSB3"), ColourRole::Good, true}));
        QCOMPARE(client.calls, QStringList{QStringLiteral("connect")});
        QCOMPARE(link.StagedRequest(), bytes({29, 33, 33, 33, 128}));
    }

    void openEventForClosedPortRunsPortClosed() {
        FakeSerialPort port;
        EcuLink link(&port);
        // The slot asks the port for its real state instead of relying on the event. It also has
        // to work here with no client and no loader set.
        link.ComPortAfterOpen(); // the port is not open after all
        QVERIFY(!link.PortOpen());
        QCOMPARE(link.portStatus().role, ColourRole::Failed);
    }

    void closeStopsKeepAliveTimers() {
        Fixture f;
        // Both timers are started first, so that the checks below can see them being stopped.
        f.link.startCheckTx();
        f.link.restartWatchdog();
        // The link alone is told of a closing. The fake port stays open, which is why it can still
        // deliver bytes below.
        f.link.ComPortAfterClose();
        QVERIFY(!f.link.PortOpen());
        QVERIFY(!f.link.Timer_Check_Tx().isActive());
        QVERIFY(!f.link.Timer_Connect().isActive());
        // The sending timer keeps running. After a lost port its ticks are what look for the
        // device again, as portLostOnWriteAndReopenWhenListed shows.
        QVERIFY(f.link.Timer_Sending().isActive());
        // Bytes on a port the link considers closed are ignored.
        f.port.receive(bytes({1, 2, 3}));
        QVERIFY(f.client.calls.isEmpty());
    }

    void checkTxRestartsStoppedTimers() {
        Fixture f;
        f.link.stopSendingAndWatchdog();
        // The tick of the check timer revives a stalled exchange: it starts the sending timer and
        // the watchdog again when both have stopped.
        f.link.Timer_Check_TxTimer();
        QVERIFY(f.link.Timer_Sending().isActive());
        QVERIFY(f.link.Timer_Connect().isActive());
    }

    void portLostOnWriteAndReopenWhenListed() {
        Fixture f;
        bool listed = false;
        // Captured by reference, so that setting listed further down changes the answer the link
        // gets.
        f.link.setPortListedCheck([&listed](const QString &) { return listed; });
        // With loader mode on, the loss must also make the loader leave, which is checked below.
        f.loader.mode = true;
        QSignalSpy lost(&f.link, &EcuLink::portWasLost);
        f.link.startCheckTx();
        f.port.setFailWrite(true);
        // The write fails inside this call, so the loss is noticed at once and not by a time-out.
        f.send(Frame::make(29, 49, bytes({49, 49})), 43);
        QVERIFY(f.link.PortFailed());
        QVERIFY(!f.link.PortOpen());
        QVERIFY(!f.port.isOpen()); // closed at once, nothing of the dead device stays armed
        QCOMPARE(lost.count(), 1);
        QVERIFY(!f.link.Timer_Check_Tx().isActive());
        QCOMPARE(f.link.portStatus().role, ColourRole::Failed);
        QVERIFY(f.loader.calls.contains(QStringLiteral("LeaveLoader")));
        QVERIFY(f.client.calls.contains(QStringLiteral("connect")));

        // Not listed: the ticks keep polling the list and open nothing.
        f.port.setFailWrite(false);
        // Writing works again by now, so the missing list entry is what keeps the port shut.
        const int opens = f.port.openCount();
        f.link.Timer_SendingTimer();
        f.link.Timer_SendingTimer();
        QCOMPARE(f.port.openCount(), opens);
        QVERIFY(f.link.Timer_Sending().interval() >= 500);

        // Plugged in again: the next tick reopens and the opened event reconnects.
        listed = true;
        f.client.calls.clear();
        // This tick clears the failure and opens the port, but PortOpen() turns true with the
        // opened event, hence the QTRY_VERIFY below.
        f.link.Timer_SendingTimer();
        QVERIFY(!f.link.PortFailed());
        QVERIFY(f.port.isOpen());
        QTRY_VERIFY(f.link.PortOpen());
        QVERIFY(f.client.calls.contains(QStringLiteral("connect")));
    }

    void unplugDuringReadIsPortLost_data() {
        QTest::addColumn<bool>("holdsBack");
        QTest::newRow("bytes announced singly") << false;
        QTest::newRow("rest held back") << true;
    }
    void unplugDuringReadIsPortLost() {
        QFETCH(bool, holdsBack);
        Fixture f;
        f.port.setHoldsBack(holdsBack);
        // With a true answer the link leaves the connect script alone after a loss. Where no query
        // is set, as in portLostOnWriteAndReopenWhenListed, it starts that script.
        f.link.setPortSearchQuery([] { return true; }); // the search takes over
        f.send(Frame::make(29, 49, bytes({49, 49})), 43);
        f.port.receive(bytes({29, 49}));
        f.port.unplug();
        // 2 of 43 bytes have come when the device goes. The wait for the rest must end as a lost
        // port and not as a short reply.
        f.link.interByteTimeout();
        QVERIFY(!f.link.PortOpen());
        QVERIFY(!f.client.calls.contains(QStringLiteral("connect")));
    }

    void restOfReplyIsTakenInOnePiece() {
        Fixture f;
        f.port.setHoldsBack(true);
        const QByteArray reply = Frame::make(29, 49, QByteArray(40, 'L'));
        f.send(Frame::make(29, 49, bytes({49, 49})), 43);
        f.port.receive(reply.left(1));
        // The port wakes the link again only once the other 42 bytes are in, and the wait
        // allows for their time on the wire.
        QCOMPARE(f.port.readThreshold(), 42);
        QCOMPARE(f.link.interByteTimeoutMs(), 300 + SerialPort::transferMs(42));
        QVERIFY(!f.link.Timer_Sending().isActive());
        // The bytes drop in singly, but the port holds them until the threshold of 42 is met, so
        // the script runs once.
        for (int i = 1; i < reply.size(); ++i)
            f.port.receive(reply.mid(i, 1));
        QCOMPARE(f.client.calls, QStringList{QStringLiteral("run")});
        QCOMPARE(f.link.reply(), reply);
        QCOMPARE(f.port.readThreshold(), 1); // the next reply's first byte is seen at once

        // A reply that comes whole at once is read at once.
        f.send(Frame::make(29, 49, bytes({49, 49})), 43);
        f.port.receive(reply);
        QCOMPARE(f.client.calls.count(QStringLiteral("run")), 2);
        QCOMPARE(f.port.readThreshold(), 1);
    }

    void heldBackShortReplyIsDroppedAfterAQuietGap() {
        Fixture f;
        f.port.setHoldsBack(true);
        QSignalSpy handled(&f.link, &EcuLink::receiveEventHandled);
        const QByteArray reply = Frame::make(29, 49, QByteArray(40, 'L'));
        f.send(Frame::make(29, 49, bytes({49, 49})), 43);
        f.port.receive(reply.left(1));
        f.port.receive(reply.mid(1, 9)); // held back: 10 of 43 bytes came
        f.link.interByteTimeout();
        // The bytes that did come are announced and taken; the wait for the rest starts anew.
        QCOMPARE(handled.count(), 0);
        QTRY_COMPARE(f.port.bytesAvailable(), 0);
        // 10 of the 43 bytes have been taken, which leaves 33 to wait for.
        QCOMPARE(f.port.readThreshold(), 33);
        // No byte came during this wait. The threshold falls to 1, so that anything held back
        // would be announced, and the reply gets one more wait before it is given up.
        f.link.interByteTimeout();
        QCOMPARE(f.port.readThreshold(), 1);
        QCOMPARE(handled.count(), 0);
        // A gap with no byte at all ends the reply: dropped, nothing purged, time-out rerun.
        f.link.interByteTimeout();
        QCOMPARE(handled.count(), 1);
        QVERIFY(f.client.calls.isEmpty());
        QCOMPARE(f.port.clearCount(), 0);
        QVERIFY(f.link.Timer_Sending().isActive());

        // The repeated request's reply is read on its own.
        f.link.Timer_SendingTimer();
        f.port.receive(reply);
        QCOMPARE(f.client.calls, QStringList{QStringLiteral("run")});
        QCOMPARE(f.link.reply(), reply);
    }

    void failedSignalWhileIdleIsPortLost() {
        Fixture f;
        QSignalSpy lost(&f.link, &EcuLink::portWasLost);
        f.port.unplug();
        // No request is under way, so no write or time-out could reveal the loss. It reaches the
        // link through the event loop that QTRY_COMPARE runs.
        QTRY_COMPARE(lost.count(), 1);
        QVERIFY(!f.link.PortOpen());
    }

    void watchdog_data() {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("loaderMode");
        QTest::addColumn<QString>("action");
        QTest::newRow("connected: reopen state") << true << false << "connect";
        QTest::newRow("not connected") << false << false << "connect";
        QTest::newRow("loader mode") << false << true << "onWatchdog";
    }
    void watchdog() {
        QFETCH(bool, connected);
        QFETCH(bool, loaderMode);
        QFETCH(QString, action);
        Fixture f;
        f.link.setConnectedQuery([connected] { return connected; });
        f.loader.mode = loaderMode;
        // Created after the Fixture, so the opening in its constructor is not counted. The one
        // counted when connected comes from the watchdog, which goes through the opened state
        // again.
        QSignalSpy opened(&f.link, &EcuLink::portOpened);
        f.send(Frame::make(29, 49, bytes({49, 49})), 43);
        f.link.Timer_ConnectTimer();
        // The requested operation is dropped in all three cases, loader mode included.
        QVERIFY(f.client.calls.contains(QStringLiteral("clearOp")));
        QVERIFY((f.client.calls + f.loader.calls).contains(action));
        QCOMPARE(opened.count(), connected ? 1 : 0);
    }

    void watchdogReportsEveryInterruptedTransfer_data() {
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("key");
        QTest::newRow("identification") << 29 << 48 << "Error_CFG_Receiv";
        for (int c = 50; c <= 55; ++c)
            QTest::newRow(qPrintable(QStringLiteral("read %1").arg(c)))
                << 29 << c << "Error_CFG_Receiv";
        for (int c : {56, 61, 65, 158, 161, 166})
            QTest::newRow(qPrintable(QStringLiteral("write %1").arg(c)))
                << 29 << c << "Error_CFG_Transmitt";
        // An empty key marks requests whose interruption must post no message.
        QTest::newRow("live data") << 29 << 49 << "";
        QTest::newRow("announce") << 29 << 35 << "";
        QTest::newRow("RC table") << 29 << 159 << "";
    }
    void watchdogReportsEveryInterruptedTransfer() {
        QFETCH(int, address);
        QFETCH(int, command);
        QFETCH(QString, key);
        Fixture f;
        QSignalSpy posted(&f.link, &EcuLink::messagePosted);
        // An expiry that reports nothing must not silence the next one.
        f.send(Frame::make(29, 49, bytes({49, 49})), 43);
        f.link.Timer_ConnectTimer();
        QCOMPARE(posted.count(), 0);
        // Two rounds, because each expiry has to post a message of its own: the count is 1 after
        // the first and 2 after the second.
        for (int round = 1; round <= 2; ++round) {
            f.send(Frame::make(quint8(address), quint8(command), bytes({0, 0})), 3);
            f.link.Timer_ConnectTimer();
            QCOMPARE(posted.count(), key.isEmpty() ? 0 : round);
        }
        if (!key.isEmpty()) {
            // The signal carries the kind of message, the text key and the colour, in this order.
            QCOMPARE(posted.last().at(0).toInt(), EcuLink::MessageTextKey);
            QCOMPARE(posted.last().at(1).toString(), key);
            QCOMPARE(posted.last().at(2).toUInt(), EcuLink::ColourRed);
        }
    }

    void watchdogAbortsLoaderTransfer() {
        Fixture f;
        // Loader mode is off, so the active request to address 253 is enough to make the watchdog
        // abort the transfer.
        f.send(Frame::make(253, 134, bytes({0, 0})), 3);
        f.link.Timer_ConnectTimer();
        QVERIFY(f.loader.calls.contains(QStringLiteral("abortTransfer")));
    }

    void replyDelayZeroSendsAtNextTick() {
        Fixture f;
        f.link.setReplyDelay(0);
        f.link.StageRequest({Frame::make(29, 49, bytes({49, 49})), 43});
        // A delay of 0 still goes through the timer, which Qt then fires on the next pass of the
        // event loop.
        QCOMPARE(f.link.Timer_Sending().interval(), 0);
        f.link.Timer_SendingTimer();
        QCOMPARE(f.port.written().size(), 1);
    }

    void realTimersRunTheExchange() {
        Fixture f;
        f.link.setReplyDelay(0);
        f.link.setTiming({40, 5000, 500, 30});
        // An empty answer plays a silent device. No timer slot is called by hand in this test:
        // QTRY_VERIFY runs the event loop, and the timers do the sending and resending.
        f.port.setResponder([](const QByteArray &) { return QByteArray(); });
        f.link.StageRequest({Frame::make(29, 49, bytes({49, 49})), 43});
        // No answer: the request goes out again after each reply time-out.
        QTRY_VERIFY(f.port.written().size() >= 3);
    }
};

// A QCoreApplication is enough here: the timers and port events need an event loop but no GUI.
QTEST_GUILESS_MAIN(TestEcuLink)
#include "tst_eculink.moc"
