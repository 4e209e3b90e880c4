/*
 * Sends made-up live data frames to LiveDataDecoder and checks the LiveData it fills: injection
 * times, averages, labels, error words and the state of its two watches. LiveFrame writes values
 * at frame offsets, decode() reads the finished frame under the current options(), and data()
 * gives the result. A decoder carries state from frame to frame, such as the smoothing window, the
 * last times and the received bytes, so a test that sends a series needs one decoder and a fixed
 * order. Some tests call onTimeout() themselves, and others wait for the real timer.
 */
#include "link/Frame.h"
#include "link/Identification.h"
#include "link/LiveDataDecoder.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// A live data frame with the given petrol and gas times, 81 bytes of payload room.
class LiveFrame {
public:
    // 79 payload bytes behind the two header bytes cover frame offsets 2 to 80, and 80 is the
    // highest one the tests write. All start at 0, so a time that is not set reads as zero.
    LiveFrame()
        : m_payload(79, '\0') {}

    LiveFrame &mode(int m) {
        set(2, m);
        return *this;
    }
    LiveFrame &gasMask(int mask) {
        set(3, mask);
        return *this;
    }
    // k counts from 1. Petrol times fill offsets 10 to 25 and gas times 26 to 41, two bytes each:
    // petrol(8) starts at 10 + 14 = 24, gas(1) at 24 + 2 = 26.
    LiveFrame &petrol(int k, int us) { return word(10 + 2 * (k - 1), us); }
    LiveFrame &gas(int k, int us) { return word(24 + 2 * k, us); }
    // Low byte first; the value has to fit in 16 bits, as the conversion to char drops anything
    // above.
    LiveFrame &word(int offset, int value) {
        set(offset, value & 0xff);
        set(offset + 1, value >> 8);
        return *this;
    }
    LiveFrame &set(int offset, int value) {
        // Offsets count from the start of the frame, the payload from behind its two header bytes.
        // Offsets 0 and 1 come from Frame::make() and must not be passed here.
        m_payload[offset - 2] = char(value);
        return *this;
    }
    QByteArray frame() const { return Frame::make(29, 49, m_payload); }

private:
    QByteArray m_payload;
};

// Cylinder k gets us + k, so each has its own time and a mix-up of cylinders shows.
LiveFrame allPetrol(int us) {
    LiveFrame f;
    f.mode(LiveData::Petrol);
    for (int k = 1; k <= 8; ++k)
        f.petrol(k, us + k);
    return f;
}

} // namespace

class TestLiveDataDecoder : public QObject {
    Q_OBJECT
private slots:
    void petrolAvg_data() {
        QTest::addColumn<int>("injectNum");
        QTest::addColumn<QList<int>>("times");
        QTest::addColumn<int>("avg");
        QTest::addColumn<QList<int>>("shown");
        const QList<int> eight{3000, 3100, 3200, 3300, 3400, 3500, 3600, 3700};
        QTest::newRow("6 cylinders ignore 7 and 8")
            << 6 << eight << (3000 + 3100 + 3200 + 3300 + 3400 + 3500) / 6
            << QList<int>{3000, 3100, 3200, 3300, 3400, 3500, 0, 0};
        QTest::newRow("8 cylinders") << 8 << eight << 3350 << eight;
        QTest::newRow("7 reads six")
            << 7 << eight << 3250 << QList<int>{3000, 3100, 3200, 3300, 3400, 3500, 0, 0};
        QTest::newRow("2 cylinders")
            << 2 << eight << 3050 << QList<int>{3000, 3100, 0, 0, 0, 0, 0, 0};
        // The divisor is the number of non-zero times, here 6000 / 2; dividing by six would give
        // 1000.
        QTest::newRow("zeros not counted") << 6 << QList<int>{3000, 0, 3000, 0, 0, 0, 0, 0} << 3000
                                           << QList<int>{3000, 0, 3000, 0, 0, 0, 0, 0};
        QTest::newRow("all zero") << 6 << QList<int>(8, 0) << 0 << QList<int>(8, 0);
    }
    void petrolAvg() {
        QFETCH(int, injectNum);
        QFETCH(QList<int>, times);
        QFETCH(int, avg);
        QFETCH(QList<int>, shown);
        LiveDataDecoder decoder;
        decoder.options().injectNum = injectNum;
        LiveFrame f;
        f.mode(LiveData::Petrol);
        for (int k = 1; k <= 8; ++k)
            f.petrol(k, times[k - 1]);
        decoder.decode(f.frame());
        QCOMPARE(decoder.data().petrolAvg, avg);
        QCOMPARE(decoder.data().petrolAvg10, avg / 10);
        for (int k = 1; k <= 8; ++k)
            QCOMPARE(decoder.data().petrolTime[k - 1], shown[k - 1]);
    }

    void gasAvgCountsCylindersOnGas() {
        LiveDataDecoder decoder;
        decoder.options().injectNum = 4;
        decoder.options().connected = true;
        LiveFrame f;
        // Cylinder 3 is on gas with time 0, and cylinder 4 has a time but no mask bit. Both stay
        // out of the average: (4000 + 4200) / 2 = 4100.
        f.mode(LiveData::Gas).gasMask(0b0111).gas(1, 4000).gas(2, 4200).gas(3, 0).gas(4, 9999);
        f.set(62, 150);
        decoder.decode(f.frame());
        QCOMPARE(decoder.data().gasTime[0], 4000);
        QCOMPARE(decoder.data().gasTime[3], 0); // bit clear: not read
        QCOMPARE(decoder.data().gasAvg, 4100);
        QCOMPARE(decoder.data().gasFactor, 150);
        QCOMPARE(decoder.data().forceGasMask, 0b0111);

        // Petrol mode: gas factor and gas average are 0.
        f.mode(LiveData::Petrol);
        decoder.decode(f.frame());
        QCOMPARE(decoder.data().gasAvg, 0);
        QCOMPARE(decoder.data().gasFactor, 0);
        QCOMPARE(decoder.data().gasTimeAvg, LiveData::Times{});
    }

    // Dual injection: the time of petrol injector k goes to the gas injector assigned to it,
    // the row counting the petrol injectors 1 .. k that have one; the row shows its number.
    void dualInjectionMovesGasTimes_data() {
        // Entry k - 1 is the gas injector of petrol injector k, 0 for none.
        QTest::addColumn<LiveData::Times>("gasInjectors"); // DIS_GI
        QTest::addColumn<int>("gasMask");
        QTest::addColumn<LiveData::Times>("times");   // by row
        QTest::addColumn<LiveData::Times>("numbers"); // by row
        QTest::addColumn<int>("rows");
        QTest::newRow("4 cylinders, scheme 1")
            << LiveData::Times{1, 0, 2, 0} << 0b0101 << LiveData::Times{4001, 4003}
            << LiveData::Times{1, 2} << 0b11;
        // Bit 4 stands for petrol injector 5. Injectors 1, 3 and 5 have a gas injector, so it
        // lands in the third row, mask 0b100, and shows its assigned number 5, not the row's.
        QTest::newRow("8 cylinders, scheme 3, one injector")
            << LiveData::Times{1, 0, 2, 0, 5, 0, 6, 0} << 0b0001'0000 << LiveData::Times{0, 0, 4005}
            << LiveData::Times{0, 0, 5} << 0b100;
        QTest::newRow("6 cylinders, scheme 1: rows in order")
            << LiveData::Times{1, 2, 3} << 0b0111 << LiveData::Times{4001, 4002, 4003}
            << LiveData::Times{1, 2, 3} << 0b111;
        // A petrol injector without a gas injector has no row, whatever the ECU says.
        QTest::newRow("unassigned injector dropped")
            << LiveData::Times{1, 0, 2, 0} << 0b0010 << LiveData::Times{} << LiveData::Times{} << 0;
    }

    void dualInjectionMovesGasTimes() {
        QFETCH(LiveData::Times, gasInjectors);
        QFETCH(int, gasMask);
        QFETCH(LiveData::Times, times);
        QFETCH(LiveData::Times, numbers);
        QFETCH(int, rows);
        LiveDataDecoder decoder;
        decoder.options().injectNum = 8;
        decoder.options().connected = true;
        decoder.options().averaging = false;
        decoder.options().dualInjection = true;
        decoder.options().gasInjectors = gasInjectors;
        LiveFrame f;
        f.mode(LiveData::Gas).gasMask(gasMask);
        for (int k = 1; k <= 8; ++k)
            f.gas(k, 4000 + k);
        decoder.decode(f.frame());
        QCOMPARE(decoder.data().gasTime, times);
        QCOMPARE(decoder.data().gasInjectorNumber, numbers);
        QCOMPARE(decoder.data().forceGasMask, rows);
        // Outside gas mode no row keeps a number.
        f.mode(LiveData::Petrol);
        decoder.decode(f.frame());
        QCOMPARE(decoder.data().gasInjectorNumber, LiveData::Times{});
    }

    // The connected option is left at its default here, so the time and the mask bit in the frame
    // are both ignored.
    void gasTimesNeedConnection() {
        LiveDataDecoder decoder;
        LiveFrame f;
        f.mode(LiveData::Gas).gasMask(1).gas(1, 4000);
        decoder.decode(f.frame());
        QCOMPARE(decoder.data().gasTime[0], 0);
        QCOMPARE(decoder.data().forceGasMask, 0);
    }

    // With N = 20 the first 20 non-zero times are shown raw, from the 21st on the mean of
    // the previous 20.
    void smoothing() {
        LiveDataDecoder decoder;
        decoder.options().averagingNum = 20;
        QList<int> sent;
        for (int i = 0; i < 30; ++i) {
            const int t = 3000 + 10 * i;
            decoder.decode(LiveFrame().mode(LiveData::Petrol).petrol(1, t).frame());
            const int shown = decoder.data().petrolTimeAvg[0];
            if (i < 20) {
                QCOMPARE(shown, t);
            } else {
                // The mean leaves out the frame just sent: at i = 20 the time is 3200, but the
                // twenty before it, 3000 to 3190, give 61900 / 20 = 3095.
                int sum = 0;
                for (int j = i - 20; j < i; ++j)
                    sum += sent[j];
                QCOMPARE(shown, sum / 20);
            }
            sent << t;
        }
    }

    void smoothingSkipsZerosWhileFilling() {
        LiveDataDecoder decoder;
        decoder.options().averagingNum = 2;
        const auto shownFor = [&decoder](int t) {
            decoder.decode(LiveFrame().mode(LiveData::Petrol).petrol(1, t).frame());
            return decoder.data().petrolTimeAvg[0];
        };
        QCOMPARE(shownFor(1000), 1000);
        // The window is not full yet: the zero is shown as it is and takes no place in it.
        QCOMPARE(shownFor(0), 0);
        QCOMPARE(shownFor(2000), 2000);
        QCOMPARE(shownFor(0), 1500); // full: the mean, and the zero enters the window
        // The window now holds 2000 and 0; the 5000 enters after the mean is taken.
        QCOMPARE(shownFor(5000), 1000);
    }

    void smoothingOff() {
        LiveDataDecoder decoder;
        decoder.options().averaging = false;
        decoder.decode(LiveFrame().mode(LiveData::Petrol).petrol(1, 1234).frame());
        QCOMPARE(decoder.data().petrolTimeAvg[0], 1234);
    }

    void cutOffAfterFrozenTimes() {
        LiveDataDecoder decoder;
        decoder.options().injectNum = 4;
        const QByteArray frozen = allPetrol(3000).frame();
        decoder.decode(frozen);
        QVERIFY(decoder.cutOffWatch().running());
        // (3001 + 3002 + 3003 + 3004) / 4 is 3002.5, and integer division drops the rest.
        QCOMPARE(decoder.data().petrolAvg, 3002);

        decoder.cutOffWatch().onTimeout(); // 2 s without a change
        decoder.decode(frozen);
        QCOMPARE(decoder.data().petrolTime, LiveData::Times{});
        QCOMPARE(decoder.data().petrolTimeAvg, LiveData::Times{});
        QCOMPARE(decoder.data().petrolAvg, 0);

        // The next change restarts the watch and shows the times again.
        decoder.decode(allPetrol(3100).frame());
        QVERIFY(decoder.cutOffWatch().running());
        QCOMPARE(decoder.data().petrolTime[0], 3101);
    }

    void cutOffWatchRestartsOnChange() {
        LiveDataDecoder decoder;
        decoder.decode(allPetrol(3000).frame());
        decoder.cutOffWatch().onTimeout();
        // The watch has timed out, and cylinder 2 going from 3002 to 1 does not bring the times
        // back, so the average stays 0. In cutOffAfterFrozenTimes() all eight times change, and
        // they are shown again.
        decoder.decode(allPetrol(3000).petrol(2, 1).frame()); // cylinder 2 only: still frozen
        QCOMPARE(decoder.data().petrolAvg, 0);
    }

    void cutOffRealTimer() {
        LiveDataDecoder decoder;
        decoder.decode(allPetrol(3000).frame());
        // Runs the event loop until the watch stops by itself. No second frame is sent, as changed
        // times would start the wait anew; 5 s leaves room above the 2 s timeout.
        QTRY_VERIFY_WITH_TIMEOUT(!decoder.cutOffWatch().running(), 5000);
    }

    void shortPulseWarning() {
        LiveDataDecoder decoder;
        decoder.setTextLookup([](const QString &key) { return QLatin1Char('<') + key + '>'; });
        QSignalSpy added(&decoder.shortPulseWatch(), &ShortPulseWatch::warningAdded);
        QSignalSpy removed(&decoder.shortPulseWatch(), &ShortPulseWatch::warningRemoved);
        decoder.decode(LiveFrame().mode(LiveData::Petrol).petrol(1, 800).frame());
        QCOMPARE(added.count(), 1);
        QCOMPARE(added.at(0).at(0).toString(),
                 QStringLiteral("<Error_Short_Pulse_ON> 0.8 <Dim_MS_Short>"));
        QVERIFY(decoder.shortPulseWatch().warningShown());

        // A longer one replaces the text, a shorter one keeps it.
        decoder.decode(LiveFrame().mode(LiveData::Petrol).petrol(1, 1150).frame());
        // Going from 800 to 1150 removed the old text and added the new one, which makes two
        // additions and one removal. The 300 must send no signal at all.
        decoder.decode(LiveFrame().mode(LiveData::Petrol).petrol(1, 300).frame());
        QCOMPARE(added.count(), 2);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(decoder.shortPulseWatch().warning(),
                 QStringLiteral("<Error_Short_Pulse_ON> 1.1 <Dim_MS_Short>"));

        decoder.shortPulseWatch().onTimeout(); // 10 s without a short pulse
        QCOMPARE(removed.count(), 2);
        QVERIFY(!decoder.shortPulseWatch().warningShown());
    }

    void shortPulseFilteredByEcu() {
        ShortPulseWatch watch;
        QSignalSpy added(&watch, &ShortPulseWatch::warningAdded);
        QSignalSpy removed(&watch, &ShortPulseWatch::warningRemoved);
        watch.check(800);
        // With the filter on at 1000, a pulse of 900 no longer warns and the warning from 800 goes
        // away. 1100 is above the filter and still short, while 1200 is not: the limit lies above
        // the 1150 that warned in shortPulseWarning().
        watch.setFilter(true, 1000);
        watch.check(900);
        QCOMPARE(removed.count(), 1);
        QVERIFY(!watch.warningShown());
        watch.check(1100); // above the filter time: warned again
        QCOMPARE(added.count(), 2);
        watch.check(1200); // not short
        watch.check(0);
        QCOMPARE(added.count(), 2);
    }

    void shortPulseRealExpiry() {
        ShortPulseWatch watch;
        watch.setExpiry(50);
        watch.check(500);
        QVERIFY(watch.warningShown());
        // The spy can be set up after the warning because the expiry needs the event loop, which
        // first runs in wait().
        QSignalSpy removed(&watch, &ShortPulseWatch::warningRemoved);
        QVERIFY(removed.wait(2000));
    }

    void labels() {
        LiveDataDecoder decoder;
        decoder.setTextLookup([](const QString &key) { return key; });
        LiveFrame f;
        // Offset 8 selects the kind of info and offset 9 carries its value: kind 1 shows 25 as
        // 2.5, kind 3 shows it as 25, and kind 0 hides the line. Offset 80 packs two things, the
        // increaser flag in the top bit and the load, here 42, below it.
        f.set(8, 1).set(9, 25).word(76, 0).word(78, 12345).set(80, 0x80 | 42);
        decoder.decode(f.frame());
        QVERIFY(decoder.data().infoVisible);
        QCOMPARE(decoder.data().infoText, QStringLiteral("2.5 Dim_Sec_Long"));
        QCOMPARE(decoder.data().periodText, QStringLiteral("Period: 12.345 Dim_MS_Short"));
        QCOMPARE(decoder.data().loadText, QStringLiteral("Injectors_Load: 42%"));
        QVERIFY(decoder.data().increaserOff);

        decoder.decode(f.set(8, 3).frame());
        QCOMPARE(decoder.data().infoText, QStringLiteral("25 Dim_Sec_Long"));
        decoder.decode(f.set(8, 7).set(9, 1).frame());
        QCOMPARE(decoder.data().infoText, QStringLiteral("Petrol Injection"));
        decoder.decode(f.set(8, 0).frame());
        QVERIFY(!decoder.data().infoVisible);
    }

    void valuesAndErrorWords() {
        Identification ident;
        // 66 payload bytes make a 69-byte frame, which decode() accepts without the optional
        // fields. Both texts are as long as what they replace, so no offset moves. Version 4.28
        // reaches feature level 20, which the fault word and the variant code depend on.
        QByteArray identPayload(66, ' ');
        identPayload[0] = 1;
        identPayload.replace(1, 11, "MirelantLG4");
        identPayload.replace(27, 4, "4.28");
        QVERIFY(ident.decode(Frame::make(29, 48, identPayload), ModelNames()));

        LiveDataDecoder decoder;
        decoder.setIdentification(&ident);
        QSignalSpy variant(&decoder, &LiveDataDecoder::variantCodeChanged);
        LiveFrame f;
        // The top bit of the mode byte is the clock flag and must not show up in the work mode.
        f.mode(0x80 | LiveData::Automat).word(4, 0x0203).word(6, 0x1111).word(44, 60000);
        // Bytes 56 and 57 share the level: 0x34 and the 2 of 0x82 make 0x234, and the remaining
        // 0x80 is the level mode.
        f.word(46, 1023).word(70, 0x2222).set(72, 19).set(73, 5).set(56, 0x34).set(57, 0x82);
        decoder.decode(f.frame());
        const LiveData &d = decoder.data();
        QCOMPARE(d.workMode, int(LiveData::Automat));
        QVERIFY(d.cpuClockHigh);
        QCOMPARE(d.statusWord, 0x0203);
        QCOMPARE(d.obdErrorMode, 0x1111);
        QCOMPARE(d.obdFaultMode, 0x2222);
        QCOMPARE(d.obdErrorInjectors, 5);
        QCOMPARE(d.variantCode, 38);
        QCOMPARE(variant.count(), 1);
        QVERIFY(decoder.rcButtonVisible());
        QCOMPARE(d.rpm, 500);
        QCOMPARE(d.supplyVolt, 2000);
        QCOMPARE(d.levelRaw, 0x234);
        QCOMPARE(d.levelMode, 0x80);

        // Without feature level .20 the fault words are 0 and the variant is 54.
        LiveDataDecoder plain;
        plain.decode(f.frame());
        QCOMPARE(plain.data().obdFaultMode, 0);
        QCOMPARE(plain.data().variantCode, 54);
    }

    // A shorter reply leaves the higher offsets as the last longer one had them.
    void shortReplyKeepsBuffer() {
        LiveDataDecoder decoder;
        decoder.decode(LiveFrame().word(76, 0).word(78, 5000).frame());
        // Cut to 20 bytes, the second frame no longer carries its own zeros at offsets 76 to 79,
        // so the 5000 from the first must stay.
        decoder.decode(LiveFrame().frame().left(20));
        QCOMPARE(decoder.data().period, 5000u);
    }
};

// A QCoreApplication is enough as no window is shown, but the tests with real timers need its
// event loop.
QTEST_GUILESS_MAIN(TestLiveDataDecoder)
#include "tst_livedatadecoder.moc"
