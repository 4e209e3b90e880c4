#include "autocal/AutoCalibration.h"
#include "calibration/CalibrationMapModel.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

using Mode = AutoCalibration::Mode;

// A car whose petrol ECU shows petrolUs on petrol and, on gas, a time its lambda loop has
// stretched by trueFactor / map factor. Map transmissions end on the next receive event.
struct Bench {
    CalibrationMapModel map;
    AutoCalibration run{map};
    int petrolUs = 3000;
    std::function<int(int factor)> gasUs = [this](int factor) {
        return int(qint64(petrolUs) * trueFactor / factor);
    };
    int trueFactor = 10000;
    Mode mode = Mode::Petrol;
    quint8 gasSet = 0;
    int transmissions = 0;
    bool transmitting = false;
    bool pulses = true;
    QList<quint8> gasRequests;

    explicit Bench(const QString &script = QStringLiteral("1+2+3+4"), int compar = 50) {
        AutoCalibration::Setup setup;
        setup.script = script;
        for (int i = 0; i < 6; ++i) {
            setup.steps[i] = {480, 480}; // 3 ticks each at 160 ms
            setup.comparUs[i] = compar;
        }
        run.setSetup(setup);
        QObject::connect(&run, &AutoCalibration::workModeRequested, [this](Mode m, quint8 set) {
            mode = m;
            gasSet = set;
            if (m == Mode::Gas)
                gasRequests << set;
        });
        QObject::connect(&run, &AutoCalibration::mapTransmitRequested, [this] {
            ++transmissions;
            transmitting = true;
        });
    }
    void tick() {
        if (transmitting) {
            transmitting = false;
            run.onTransmissionEnded();
        }
        const int shown = mode == Mode::Gas ? gasUs(map.map().Factor_Point[2]) : petrolUs;
        run.onLiveData(shown);
        const int t = pulses ? shown : 0;
        run.onReceiveEvent({t, t, t, t});
    }
    // Ticks until the condition holds or the limit is reached.
    bool tickUntil(const std::function<bool()> &done, int limit = 20000) {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            tick();
        }
        return done();
    }
    bool finished() {
        return tickUntil([this] { return !run.running(); });
    }
};

CalibrationMap someMap() {
    CalibrationMap m;
    m.Petrol_Point = {0, 1500, 3500, 6000, 8500, 12000, 15000, 21000, 25000};
    m.Factor_Point = {12000, 11800, 11500, 11500, 11200, 11000, 10900, 10800, 10500};
    return m;
}

} // namespace

Q_DECLARE_METATYPE(AutoCalibration::Mode)

class TestAutoCalibration : public QObject {
    Q_OBJECT
private slots:
    void ticks_data() {
        QTest::addColumn<int>("replyDelay");
        QTest::addColumn<int>("compensation");
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("ticks");
        QTest::newRow("2 s at 160 ms") << 60 << 100 << 2000 << 12;
        QTest::newRow("500 ms wait") << 60 << 100 << 500 << 3;
        QTest::newRow("2 s at 20 ms") << 10 << 10 << 2000 << 100;
        QTest::newRow("0 s is 3 ticks") << 60 << 100 << 0 << 3;
        QTest::newRow("10 s") << 60 << 100 << 10000 << 62;
    }
    void ticks() {
        QFETCH(int, replyDelay);
        QFETCH(int, compensation);
        QFETCH(int, ms);
        QFETCH(int, ticks);
        QCOMPARE(AcbTiming::count(ms, AcbTiming::cycleMs(replyDelay, compensation)), ticks);
    }

    // Petrol 3000 us, gas 3080 us: with 50 us the factors rise by 0.01 and the gas phase is
    // sampled again; with 100 us the step is accepted at once.
    void compareAndAdjust_data() {
        QTest::addColumn<int>("compar");
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("50 us") << 50 << 100 << false;
        QTest::newRow("100 us") << 100 << 0 << true;
    }
    void compareAndAdjust() {
        QFETCH(int, compar);
        QFETCH(int, change);
        QFETCH(bool, accepted);
        Bench b(QStringLiteral("1+2"), compar);
        b.gasUs = [](int) { return 3080; };
        QVERIFY(b.run.start());
        QVERIFY(b.tickUntil([&] { return !b.run.records().isEmpty(); }));
        const AutoCalibration::Record r = b.run.records().first();
        QCOMPARE(r.petrolAverage, 3000);
        QCOMPARE(r.gasAverage, 3080);
        QCOMPARE(r.accepted, accepted);
        QCOMPARE(r.factorChange, change);
        for (const int f : b.map.map().Factor_Point)
            QCOMPARE(f, 10000 + change);
        if (!accepted) {
            // Transmitted, then the gas phase again without going back to petrol.
            QVERIFY(b.tickUntil([&] { return b.run.records().size() == 2; }));
            QCOMPARE(b.run.records().at(1).step, 1);
        }
    }

    // A factor at 1.99 blocks any increase: the step ends unaccepted, the next group follows.
    void exhaustedRangeGoesOnWithTheNextGroup() {
        Bench b(QStringLiteral("1+2"));
        b.gasUs = [](int) { return 3200; };
        CalibrationMap m;
        m.Factor_Point[4] = 19900;
        b.map.replace(m);
        AutoCalibration::Setup setup = b.run.setup();
        setup.defaultMap = false;
        b.run.setSetup(setup);
        QVERIFY(b.run.start());
        QVERIFY(b.tickUntil([&] { return b.run.records().size() == 2; }));
        QVERIFY(b.run.records().at(0).exhausted);
        QCOMPARE(b.run.records().at(1).step, 2);
        QCOMPARE(b.map.map(), m);
    }

    // Each step switches its own injectors and keeps the earlier ones on gas.
    void gasInjectorSetIsCumulative() {
        Bench b(QStringLiteral("14+25+36"), 1000);
        QVERIFY(b.run.start());
        QVERIFY(b.finished());
        QCOMPARE(b.gasRequests, (QList<quint8>{0x09, 0x1B, 0x3F}));
        QCOMPARE(b.run.prompt(), QStringList{QStringLiteral("ACB_Prompt_Completion")});
        QCOMPARE(b.run.promptColour(), AutoCalibration::PromptColour::Finished);
        QCOMPARE(b.mode, Mode::Petrol);
        QVERIFY(!b.run.startDown());
        QCOMPARE(b.run.gasInjectorSet(), quint8(0));
    }

    // A car that needs 1.25 everywhere: the run ends with the petrol times agreeing.
    void convergesOnAParallelShift() {
        Bench b;
        b.trueFactor = 12500;
        QVERIFY(b.run.start());
        QVERIFY(b.finished());
        const int f = b.map.map().Factor_Point[2];
        QVERIFY2(qAbs(b.gasUs(f) - b.petrolUs) <= 50, qPrintable(QString::number(f)));
        QCOMPARE(b.run.prompt(), QStringList{QStringLiteral("ACB_Prompt_Completion")});
        QCOMPARE(b.run.progressMaximum(), b.run.timing().progressMaximum(4));
    }

    // Stop at any moment brings back exactly the map of Start, petrol times included, even
    // though the run began from the default map.
    void stopRestoresTheStartMap_data() {
        QTest::addColumn<int>("ticks");
        QTest::addColumn<bool>("duringTransmission");
        QTest::newRow("first wait") << 1 << false;
        QTest::newRow("default map going out") << 3 << true;
        QTest::newRow("petrol pause") << 9 << false;
        QTest::newRow("sample") << 14 << false;
        QTest::newRow("late") << 60 << false;
        QTest::newRow("adjusted map going out") << 0 << true;
    }
    void stopRestoresTheStartMap() {
        QFETCH(int, ticks);
        QFETCH(bool, duringTransmission);
        Bench b;
        b.trueFactor = 13000;
        b.map.replace(someMap());
        QVERIFY(b.run.start());
        if (ticks > 0) {
            for (int i = 0; i < ticks; ++i)
                b.tick();
        } else {
            QVERIFY(b.tickUntil([&] { return b.run.records().size() == 2 && b.transmitting; }));
        }
        if (duringTransmission)
            QVERIFY(b.transmitting);
        const int before = b.transmissions;
        b.run.stop();
        QVERIFY(!b.run.startDown());
        QVERIFY(b.finished());
        QCOMPARE(b.map.map(), someMap());
        QVERIFY(b.transmissions > before);
        QCOMPARE(b.run.prompt(), QStringList{QStringLiteral("ACB_Prompt_Stoped")});
        QCOMPARE(b.mode, Mode::Petrol);
    }

    void noPetrolPulsesStopsTheRun() {
        Bench b;
        b.map.replace(someMap());
        QVERIFY(b.run.start());
        for (int i = 0; i < 20; ++i)
            b.tick();
        b.pulses = false;
        b.tick();
        QVERIFY(!b.run.startDown());
        b.pulses = true;
        QVERIFY(b.finished());
        QCOMPARE(b.map.map(), someMap());
        QCOMPARE(b.run.prompt(), (QStringList{QStringLiteral("ACB_Prompt_Failed"),
                                              QStringLiteral("ACB_Prompt_Not_Petrol")}));
    }

    // A lost connection holds the run; when the ECU is back it is stopped and the map of
    // Start goes out again.
    void reconnectionStopsAndRestores() {
        Bench b;
        b.trueFactor = 13000;
        b.map.replace(someMap());
        QVERIFY(b.run.start());
        QVERIFY(b.tickUntil([&] { return b.run.records().size() == 3; }));
        b.run.onConnectionChanged(false);
        QCOMPARE(b.run.prompt(), QStringList{QStringLiteral("ACB_Prompt_Connect")});
        QCOMPARE(b.run.progressMaximum(), 0);
        b.transmitting = false; // that transmission never ends
        for (int i = 0; i < 50; ++i)
            b.tick();
        QVERIFY(b.run.startDown());
        QVERIFY(b.map.map() != someMap());
        b.run.onConnectionChanged(true);
        QVERIFY(b.finished());
        QCOMPARE(b.map.map(), someMap());
        QCOMPARE(b.run.prompt(), QStringList{QStringLiteral("ACB_Prompt_Connect")});
    }

    // An unknown code is reported once and the run stops with the map restored.
    void unknownCodeStopsTheRun() {
        Bench b;
        b.map.replace(someMap());
        QSignalSpy errors(&b.run, &AutoCalibration::scriptError);
        for (int round = 0; round < 2; ++round) {
            QVERIFY(b.run.start());
            b.run.loadProgram({AcbAction_Begin(), 50, 22});
            QVERIFY(b.finished());
            QCOMPARE(b.map.map(), someMap());
        }
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().first().toString(),
                 QStringLiteral("Error In Script\n\rScript number : 2\n\rScript : 50"));
    }

    void startWhileRunningIsRefused() {
        Bench b;
        QVERIFY(b.run.start());
        QVERIFY(!b.run.start());
        b.run.stop();
        QVERIFY(!b.run.start()); // the stop sequence still runs
        QVERIFY(b.finished());
        QVERIFY(b.run.start());
    }

private:
    static int AcbAction_Begin() { return 35; }
};

QTEST_GUILESS_MAIN(TestAutoCalibration)
#include "tst_autocalibration.moc"
