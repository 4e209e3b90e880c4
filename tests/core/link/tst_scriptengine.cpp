/*
 * Runs scripts of integer codes through ScriptEngine and checks the requests that come out and the
 * state left behind. Tracer covers single codes: its custom actions write a trace and stage a
 * request, which ends the pass, so a script's path can be read from the trace. Rig covers whole
 * conversations: EcuLink sends on a timer tick, ScriptedEcu answers through the fake port, and the
 * engine supplies the next request. Rig tests mostly compare the command numbers the ECU received,
 * in order.
 */
#include "FakeSerialPort.h"
#include "ScriptedEcu.h"

#include "link/BuiltInScripts.h"
#include "link/CommandSet.h"
#include "link/EcuLink.h"
#include "link/Frame.h"
#include "link/ScriptEngine.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Link, engine and an in-test ECU on a fake port. Each exchange is one send tick followed by the
// ECU's answer, so the test runs the conversation step by step.
struct Rig {
    // Declaration order matters: link takes the port's address and engine is built from link and
    // commands, so those must be constructed first and destroyed last.
    FakeSerialPort port;
    EcuLink link{&port};
    CommandSet commands;
    ScriptEngine engine{link, commands};
    ScriptedEcu ecu;

    Rig() {
        port.setResponder([this](const QByteArray &request) { return ecu.answer(request); });
        link.setPortName(QStringLiteral("ttyFAKE"));
        // The identification decoder fills in the announced lengths.
        engine.setAction(50, [this] {
            commands.lengths.liveData = ecu.liveDataLength;
            commands.lengths.parameterBlock = ecu.parameterBlockLength;
            commands.lengths.parameterBlock2 = ecu.parameterBlock2Length;
        });
        for (const int code : {39, 40, 41, 42, 43, 44, 45, 111})
            engine.setPayload(code, [] { return QByteArray("payload"); });
        engine.setListBuilder(66, [] { return 4; });
        engine.setListBuilder(68, [] { return 2; });
        engine.setListBuilder(91, [] { return 1; });
    }

    // Conditions that should affect the connect script must be registered before this call,
    // because the script starts while the events are processed.
    void open() {
        port.open();
        QCoreApplication::processEvents(); // the opened event starts the connect script
    }

    // Runs until the ECU has answered n more requests (or nothing is sent any more).
    void exchange(int n) {
        // A tick that writes nothing ends the loop early, so a script that has stopped sending
        // shows up as a short command list.
        for (int i = 0; i < n; ++i) {
            const qsizetype before = port.written().size();
            link.Timer_SendingTimer();
            if (port.written().size() == before)
                return;
            port.deliver();
        }
    }

    // Connects with every optional condition false and lands in the polling loop.
    void connect() {
        open();
        // Seven exchanges cover 33, 48, 49, 52, 53, 54 and 55, the plain connect sequence; the
        // first poll, another 49, is left for the next exchange. A condition set beforehand can
        // change the sequence and make this count wrong.
        exchange(7);
        ecu.clearCommands();
    }

    QList<int> sent() const { return ecu.commands(); }
};

// A bare engine whose custom codes record the order they ran in; each stages a request, so one
// RunScript runs exactly one of them.
struct Tracer {
    FakeSerialPort port;
    EcuLink link{&port};
    CommandSet commands;
    ScriptEngine engine{link, commands};
    QList<int> trace;

    Tracer() {
        for (int code = 99; code <= 109; ++code)
            engine.setAction(code, [this, code] {
                trace << code;
                // Staging a request is what makes RunScript return; without it the engine would go
                // on to the next code in the same pass.
                engine.stage(commands.Read_Live(29));
            });
    }
    // The codes land in the engine's cells from 1 upwards, and position 0 makes the next pass
    // begin with cell 1.
    void load(const QVector<int> &codes) {
        engine.loadScript(codes);
        engine.setPosition(0);
    }
    QList<int> run(int passes) {
        for (int i = 0; i < passes; ++i)
            engine.RunScript();
        return trace;
    }
};

} // namespace

class TestScriptEngine : public QObject {
    Q_OBJECT
private slots:
    void jumps_data() {
        QTest::addColumn<QVector<int>>("script");
        QTest::addColumn<int>("passes");
        QTest::addColumn<QList<int>>("trace");
        QTest::newRow("1 absolute")
            << QVector<int>{101, 102, 1, 1} << 3 << QList<int>{101, 102, 101};
        // Code 2 counts its offset from its own cell: the 2 is in cell 2, 2 + 3 = 5, and cell 5
        // holds 103. In the backward row it is in cell 3, and 3 - 2 = 1 leads to 101.
        QTest::newRow("2 relative")
            << QVector<int>{101, 2, 3, 102, 103} << 2 << QList<int>{101, 103};
        QTest::newRow("2 backward")
            << QVector<int>{101, 102, 2, -2} << 3 << QList<int>{101, 102, 101};
        // Count 2 sends the script back twice, so 101 runs three times before 102. In the next row
        // the count is 1 and the closing jump enters the loop a second time, where 101 again runs
        // twice.
        QTest::newRow("3 loop") << QVector<int>{101, 3, 1, 2, 0, 102} << 4
                                << QList<int>{101, 101, 101, 102};
        QTest::newRow("3 loop counter resets") << QVector<int>{101, 3, 1, 1, 0, 102, 1, 1} << 6
                                               << QList<int>{101, 101, 102, 101, 101, 102};
        QTest::newRow("condition holds")
            << QVector<int>{212, 3, 101, 102, 103} << 2 << QList<int>{101, 102};
        // A failed condition counts its offset from the operand's cell, unlike code 2: the operand
        // 3 is in cell 2, 2 + 3 = 5, and cell 5 holds 103. In the backward row the operand is in
        // cell 4, and 4 - 2 = 2 leads to 102. A condition that holds steps over the operand to the
        // next code.
        QTest::newRow("condition fails")
            << QVector<int>{209, 3, 101, 102, 103} << 1 << QList<int>{103};
        QTest::newRow("condition fails backward")
            << QVector<int>{101, 102, 209, -2, 103} << 3 << QList<int>{101, 102, 102};
        QTest::newRow("0 is passed over") << QVector<int>{0, 101} << 1 << QList<int>{101};
    }
    void jumps() {
        QFETCH(QVector<int>, script);
        QFETCH(int, passes);
        QFETCH(QList<int>, trace);
        Tracer t;
        t.engine.raiseSensitivityEvent(); // 212 holds, 209 does not
        t.load(script);
        QCOMPARE(t.run(passes), trace);
        QVERIFY(!t.engine.errorReported());
    }

    void waitCodeArmsTimer() {
        Tracer t;
        t.engine.setTiming({1000});
        // The wait is the operand times the configured unit, 3 x 1000 = 3000 ms. Code 4 stages
        // nothing, so the same pass goes on to 101.
        t.load({4, 3, 101, 210, -2, 102});
        t.run(1);
        QVERIFY(t.engine.Timer_Wait().isActive());
        QCOMPARE(t.engine.Timer_Wait().interval(), 3000);
        t.run(1); // 210 fails while the timer runs: back to 101
        QCOMPARE(t.trace, (QList<int>{101, 101}));
        t.engine.setTiming({0});
        t.trace.clear();
        t.load({4, 0, 101, 210, 3, 102, 103, 104});
        t.run(1);
        // Even a zero-length timer expires through the event loop, which QTRY_VERIFY runs. Code
        // 210 then holds and 102 follows; a failure would lead from operand cell 5 to cell 8,
        // which holds 104.
        QTRY_VERIFY(!t.engine.Timer_Wait().isActive());
        t.run(1);
        QCOMPARE(t.trace, (QList<int>{101, 102}));
    }

    void chainStartsNewScriptAtItsFirstCode() {
        Tracer t;
        t.load({101, 5, 0});
        t.run(2);
        QCOMPARE(t.trace, QList<int>{101});
        // The pass that meets code 5 does not end there: it enters the chained script at cell 1
        // and runs on until a request is staged.
        QCOMPARE(t.engine.position(), 2); // 72, then 31 staged the live data request
        QCOMPARE(t.link.StagedRequest().at(1), char(49));
        QVector<int> cells(t.engine.cells().begin() + 1, t.engine.cells().begin() + 7);
        QCOMPARE(cells, BuiltInScripts::polling());
    }

    void chainRunsPrelude() {
        Tracer t;
        int preludes = 0;
        t.engine.setChainPrelude(6, [&preludes] { ++preludes; });
        t.load({5, 6});
        t.run(1);
        QCOMPARE(preludes, 1);
    }

    void setOperationCode() {
        Tracer t;
        int built = -1;
        t.engine.setParameterEntryBuilder([&built](int n) { built = n; });
        // Only the low byte of the operand is kept: 0x1a5 & 0xff = 0xa5. The requested operation
        // and the entry builder both receive it, and since code 6 stages nothing, the same pass
        // reaches 101.
        t.load({6, 0x1a5, 101});
        t.run(1);
        QCOMPARE(t.engine.RequestedOperation(), 0xa5);
        QCOMPARE(built, 0xa5);
        QCOMPARE(t.trace, QList<int>{101});
    }

    void conditionsFollowTheirHooks_data() {
        QTest::addColumn<int>("code");
        // The range includes codes with built-in answers, such as 208 to 212; a registered hook
        // takes precedence over those too.
        for (int code = 201; code <= 221; ++code)
            QTest::newRow(qPrintable(QString::number(code))) << code;
    }
    void conditionsFollowTheirHooks() {
        QFETCH(int, code);
        for (const bool value : {true, false}) {
            Tracer t;
            t.engine.setCondition(code, [value] { return value; });
            t.load({code, 3, 101, 102, 103});
            QCOMPARE(t.run(1), QList<int>{value ? 101 : 103});
        }
    }

    void builtInConditions() {
        Tracer t;
        // The trace is cleared first because run() returns everything recorded so far. Loading a
        // new script leaves the raised events as they are, which the checks below rely on.
        auto holds = [&t](int code) {
            t.trace.clear();
            t.load({code, 3, 101, 102, 103});
            return t.run(1) == QList<int>{101};
        };
        QVERIFY(holds(208)); // no auto-calibration yet
        QVERIFY(holds(210)); // wait timer not running
        QVERIFY(!holds(209));
        QVERIFY(!holds(211));
        QVERIFY(!holds(201)); // unregistered hooks are false
        t.engine.raiseDataSaved();
        QVERIFY(holds(209));
        QVERIFY(holds(211));
        // Code 89 takes back 211 but not 209, although one saved event had made both hold. The 101
        // after it gives the pass a request to end on.
        t.load({89, 101});
        t.run(1);
        QVERIFY(!holds(211));
        QVERIFY(holds(209));
        t.engine.raiseSensitivityEvent();
        QVERIFY(holds(212));
        t.load({94, 101});
        t.run(1);
        QVERIFY(!holds(212));
    }

    void unrecognisedCodeReportsOnceAndPolls_data() {
        QTest::addColumn<QVector<int>>("script");
        QTest::addColumn<QString>("text");
        // The leading 101 uses up the first pass, so the bad code is met in the second, at cell 2,
        // which is the number the message shows.
        QTest::newRow("unused action")
            << QVector<int>{101, 150} << "Script number : 2\n\rScript : 150";
        QTest::newRow("code 20") << QVector<int>{101, 20} << "Script : 20";
        QTest::newRow("code 199") << QVector<int>{101, 199} << "Script : 199";
        QTest::newRow("condition 200") << QVector<int>{101, 200, 3} << "Script : 200";
        QTest::newRow("condition 222") << QVector<int>{101, 222, 3} << "Script : 222";
        QTest::newRow("code 255") << QVector<int>{101, 255} << "Script : 255";
        // Cell 2 is where the jump itself sits. Landing on it is reported instead of followed,
        // which would go round without end.
        QTest::newRow("jump onto a control code") << QVector<int>{101, 1, 2} << "Script : 1";
        QTest::newRow("jump out of the script") << QVector<int>{101, 1, 500} << "Script : -1";
        QTest::newRow("unknown chain") << QVector<int>{101, 5, 9} << "Script : 9";
        // The wait timer is running, so 210 fails, and operand cell 5 - 1 = 4 is 210 again.
        // Nothing is staged on that path, so the engine has to break off the loop itself for
        // RunScript to return.
        QTest::newRow("loop that never sends")
            << QVector<int>{101, 4, 100, 210, -1} << "Error In Script";
    }
    void unrecognisedCodeReportsOnceAndPolls() {
        QFETCH(QVector<int>, script);
        QFETCH(QString, text);
        Tracer t;
        QSignalSpy posted(&t.engine, &ScriptEngine::messagePosted);
        t.load(script);
        t.run(3);
        QCOMPARE(posted.count(), 1);
        QCOMPARE(posted.first().at(0).toInt(), 4);
        QVERIFY2(posted.first().at(1).toString().contains(text),
                 qPrintable(posted.first().at(1).toString()));
        QVERIFY(posted.first().at(1).toString().startsWith(QStringLiteral("Error In Script\n\r")));
        QCOMPARE(posted.first().at(2).toUInt(), ScriptEngine::ColourRed);
        // Back in the polling loop: it reads the live data.
        QCOMPARE(t.link.StagedRequest().at(1), char(49));
        // A second bad code is not reported again.
        t.load(script);
        t.run(3);
        QCOMPARE(posted.count(), 1);
    }

    void connectScript_data() {
        QTest::addColumn<QList<int>>("holding");
        QTest::addColumn<QList<int>>("commands");
        // The final 49 in each row is the first poll and shows that the connect script has moved
        // on to polling. The conditions in the second row add 50, 51, 62 and 160; 206 cuts the
        // sequence short after the first 49.
        QTest::newRow("plain") << QList<int>{} << QList<int>{33, 48, 49, 52, 53, 54, 55, 49};
        QTest::newRow("every option")
            << QList<int>{201, 204, 207, 219, 220}
            << QList<int>{33, 48, 50, 49, 51, 52, 53, 54, 55, 62, 160, 49};
        QTest::newRow("version too new") << QList<int>{206} << QList<int>{33, 48, 49, 49};
    }
    void connectScript() {
        QFETCH(QList<int>, holding);
        QFETCH(QList<int>, commands);
        Rig rig;
        for (const int code : holding)
            rig.engine.setCondition(code, [] { return true; });
        rig.open();
        rig.exchange(commands.size());
        QCOMPARE(rig.sent(), commands);
        QCOMPARE(rig.commands.lengths.identification, rig.ecu.identificationLength);
    }

    void requestedOperations_data() {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QList<int>>("holding");
        QTest::addColumn<QList<int>>("commands");
        using L = QList<int>;
        // Each list ends with 49, the return to polling. In the rows that write blocks, a 35 goes
        // out before every block, so writing five blocks takes ten requests.
        QTest::newRow("1 next work mode") << 1 << L{} << L{34, 49};
        QTest::newRow("2 write configuration") << 2 << L{} << L{35, 59, 49};
        QTest::newRow("2 write configuration, all")
            << 2 << L{202, 205, 207, 220, 221} << L{35, 58, 35, 59, 35, 61, 35, 60, 35, 159, 49};
        QTest::newRow("3 read configuration") << 3 << L{} << L{52, 53, 55, 49};
        QTest::newRow("3 read configuration, all")
            << 3 << L{201, 207, 220} << L{52, 53, 55, 160, 54, 51, 49};
        QTest::newRow("4 write map") << 4 << L{} << L{35, 60, 49};
        QTest::newRow("4 write map and car number") << 4 << L{202} << L{35, 60, 35, 58, 49};
        QTest::newRow("5 read map") << 5 << L{} << L{54, 49};
        QTest::newRow("6 force gas") << 6 << L{} << L{34, 49};
        QTest::newRow("7 petrol") << 7 << L{} << L{34, 49};
        QTest::newRow("8 automat") << 8 << L{} << L{34, 49};
        QTest::newRow("12 car number and configuration") << 12 << L{} << L{52, 52, 53, 55, 49};
        QTest::newRow("20 write password") << 20 << L{} << L{34, 35, 56, 49};
        QTest::newRow("21 password and configuration")
            << 21 << L{} << L{34, 35, 56, 35, 59, 35, 61, 35, 60, 49};
        QTest::newRow("22 service action") << 22 << L{} << L{36, 49};
        QTest::newRow("23 write service time") << 23 << L{} << L{35, 57, 49};
        QTest::newRow("24 read service time") << 24 << L{} << L{51, 49};
        QTest::newRow("30 second block") << 30 << L{} << L{35, 63, 49};
        QTest::newRow("32 pending group") << 32 << L{} << L{34, 35, 59, 49};
        QTest::newRow("70 parameter group") << 70 << L{} << L{35, 59, 49};
        QTest::newRow("166 parameter group") << 166 << L{} << L{35, 59, 49};
        QTest::newRow("13 not listed") << 13 << L{} << L{49, 49};
    }
    void requestedOperations() {
        QFETCH(int, operation);
        QFETCH(QList<int>, holding);
        QFETCH(QList<int>, commands);
        Rig rig;
        rig.connect();
        // Registered after connect(), whose seven exchanges fit the sequence with these conditions
        // false.
        for (const int code : holding)
            rig.engine.setCondition(code, [] { return true; });
        rig.engine.setRequestedOperation(operation);
        rig.exchange(1); // the poll that picks the operation up
        rig.ecu.clearCommands();
        rig.exchange(commands.size());
        QCOMPARE(rig.sent(), commands);
        QCOMPARE(rig.engine.RequestedOperation(), 0);
    }

    void writeSequenceAnnouncesTheFrameLength() {
        Rig rig;
        rig.connect();
        QList<QByteArray> frames;
        rig.engine.setRequestedOperation(5 + 65); // parameter group with one entry
        rig.exchange(1);
        rig.port.clearWritten();
        rig.exchange(2);
        // The announcement carries the size of the whole frame that follows, not of its data: 0006
        // for the six bytes checked below.
        QCOMPARE(rig.port.written().at(0), Frame::make(29, 35, QByteArray::fromHex("0006")));
        QCOMPARE(rig.port.written().at(1).size(), 6);
        QCOMPARE(rig.port.written().at(1).at(1), char(59));
    }

    void operationHooks() {
        Rig rig;
        rig.connect();
        int prelude = 0;
        rig.engine.setOperation(3, [&prelude] { ++prelude; });
        // This handler withdraws the request itself, while the one for 3 leaves it standing, so
        // the read still follows its hook.
        rig.engine.setOperation(9, [&rig] { rig.engine.setRequestedOperation(0); });
        rig.engine.setRequestedOperation(3);
        rig.exchange(1);
        QCOMPARE(prelude, 1);
        // A handler that clears the request keeps the polling loop where it is.
        rig.exchange(4); // the read, back to polling
        rig.engine.setRequestedOperation(9);
        rig.exchange(3);
        QCOMPARE(rig.engine.RequestedOperation(), 0);
    }

    void endOfWriteSavesWhenAValueWasWritten() {
        Rig rig;
        rig.connect();
        int saves = 0;
        rig.engine.setAction(70, [&saves] { ++saves; });
        rig.engine.setCondition(203, [] { return true; });
        rig.link.setConnectedQuery([] { return true; });
        QSignalSpy enabled(&rig.engine, &ScriptEngine::ecuControlsEnabled);
        rig.engine.setRequestedOperation(2);
        // The four exchanges are the poll that picks up the operation, 35, 59 and the next poll.
        // With 203 holding, action 70 runs once within them.
        rig.exchange(4);
        QCOMPARE(saves, 1);
        QCOMPARE(enabled.count(), 1);
        QCOMPARE(enabled.first().first().toBool(), true);
    }

    void workModeButtonTwiceSendsOnce() {
        Rig rig;
        rig.connect();
        rig.commands.currentWorkMode = 1;
        rig.engine.setRequestedOperation(1);
        rig.engine.setRequestedOperation(1);
        rig.exchange(4);
        QCOMPARE(rig.sent().count(34), 1);
        // The last four frames are poll, 34, poll, poll, so size - 3 is the 34. With 1 as the
        // current work mode it carries 0002.
        QCOMPARE(rig.port.written().at(rig.port.written().size() - 3),
                 Frame::make(29, 34, QByteArray::fromHex("0002")));
    }

    void badIdentificationIsResentNotReconnected() {
        Rig rig;
        rig.open();
        rig.exchange(1); // connect
        rig.ecu.corruptNext(1);
        rig.exchange(1);               // identification with a bad checksum
        rig.link.Timer_SendingTimer(); // time-out
        rig.port.deliver();
        // A 33 in third place would mean the link had started over; 48 shows that it repeats the
        // request whose answer failed the check. The ECU did receive the request it answered
        // badly, so that one is in the list too.
        QCOMPARE(rig.sent(), (QList<int>{33, 48, 48}));
    }

    void bulkWriteTimeoutRebuildsIt() {
        Rig rig;
        rig.connect();
        rig.engine.setRequestedOperation(30);
        rig.exchange(2); // poll, announce
        rig.ecu.dropNext(1);
        rig.exchange(1);               // the block write gets no answer
        rig.link.Timer_SendingTimer(); // time-out: one cell back, the write is built again
        rig.port.deliver();
        rig.exchange(1);
        // 63 appears twice but 35 once: the rebuilt write goes out without a new announcement. The
        // first 49 is the poll that picked up operation 30.
        QCOMPARE(rig.sent(), (QList<int>{49, 35, 63, 63, 49}));
    }

    void injectionDetection() {
        Rig rig;
        rig.connect();
        rig.engine.setRequestedOperation(18);
        rig.exchange(1);
        rig.ecu.clearCommands();
        rig.exchange(6); // petrol, announce, write, service, two polls
        // The script keeps polling until this event arrives. One more 49 goes out after it, then
        // 36, 53 and 54 before polling resumes.
        rig.engine.raiseDataSaved();
        rig.exchange(5);
        QCOMPARE(rig.sent(), (QList<int>{34, 35, 59, 36, 49, 49, 49, 36, 53, 54, 49}));
    }

    void pumpTestWaitsWhilePolling() {
        Rig rig;
        rig.connect();
        // A unit of 20 ms keeps the script's wait short, and the 5000 ms limit below ends the loop
        // if 36 is not sent. qWait() runs the event loop, which the wait timer needs in order to
        // expire.
        rig.engine.setTiming({20});
        rig.engine.setRequestedOperation(25);
        rig.exchange(1);
        rig.ecu.clearCommands();
        QElapsedTimer clock;
        clock.start();
        while (!rig.sent().contains(36) && clock.elapsed() < 5000) {
            rig.exchange(1);
            QTest::qWait(5);
        }
        QCOMPARE(rig.sent().first(), 34);
        QVERIFY(rig.sent().count(49) >= 2); // the live data kept coming during the wait
        QCOMPARE(rig.sent().last(), 36);
    }

    void prepareLoaderStopsAfterPolls() {
        Rig rig;
        rig.connect();
        int shown = 0;
        rig.engine.setAction(83, [&shown] { ++shown; });
        rig.engine.setRequestedOperation(16);
        rig.exchange(1);
        rig.ecu.clearCommands();
        // One 34 and eight polls use up the nine exchanges, and a further tick would find nothing
        // to send.
        rig.exchange(9);
        QCOMPARE(rig.sent(), QList<int>{34} + QList<int>(8, 49));
        QVERIFY(!rig.link.SendPending()); // the loader takes over from here
        QCOMPARE(shown, 1);
    }

    void sensitivitySearchSendsParameter() {
        Rig rig;
        rig.connect();
        rig.engine.setAction(80, [&rig] {
            // Here 70 is the command number in the frame, and the 70s in the lists below are this
            // request; it is unrelated to action 70 and operation 70 in other tests.
            rig.engine.stage(CommandSet::parameterEntry(29, 70, {0x80, 0x10}));
        });
        rig.engine.setRequestedOperation(26);
        rig.exchange(1);
        rig.ecu.clearCommands();
        rig.exchange(4);
        QCOMPARE(rig.sent(), (QList<int>{34, 70, 49, 49}));
        rig.engine.raiseSensitivityEvent();
        // One more poll goes out before the event is acted on, and acting on it clears the flag.
        rig.exchange(2); // the event raises the sensitivity and sends it again
        QCOMPARE(rig.sent(), (QList<int>{34, 70, 49, 49, 49, 70}));
        QVERIFY(!rig.engine.sensitivityEvent());
    }

    void builtInScriptsFitAndMatchTheirLengths() {
        QCOMPARE(BuiltInScripts::scalerStart(false).size(), 56);
        QCOMPARE(BuiltInScripts::scalerStart(true).at(14), 24);
        QCOMPARE(BuiltInScripts::scalerStart(false).at(43), 6);
        QCOMPARE(BuiltInScripts::connect().size(), 40);
        QCOMPARE(BuiltInScripts::sensitivitySearch(3).at(7), 3);
        // The size has to stay below Cells, not just equal it, because codes are loaded from cell
        // 1 and cell 0 is not used for them.
        for (int n = 0; n <= 6; ++n)
            QVERIFY(BuiltInScripts::chain(n).size() < ScriptEngine::Cells);
        QVERIFY(BuiltInScripts::chain(7).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestScriptEngine)
#include "tst_scriptengine.moc"
