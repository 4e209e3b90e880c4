/*
 * Checks how the simulated RPM input turns a car's signal into a reading, first on SimRpmInput
 * alone and then through a whole EcuSimulator. The ECU tests send framed requests with the small
 * helpers in the second anonymous namespace and pick the status word and RPM out of the live
 * reply. The last test sets the same car values through text commands. Each test builds its own
 * objects, so nothing carries over, but within a test the number of live reads matters, because
 * the threshold confirmation depends on it.
 */
#include "EcuSimulator.h"
#include "SimConsole.h"
#include "SimEncoding.h"
#include "SimRpmInput.h"
#include "link/Frame.h"

#include <QTest>

// The simulated car's RPM signal and injection type, as the ECU reports them.
class TestSimRpmInput : public QObject {
    Q_OBJECT
private slots:
    void reading_data();
    void reading();
    void noiseReadsJumpy();
    void thresholdIsConfirmedALittleLater();
    void detectionTakesItsTime();
    void consoleSetsTheCar();
};

void TestSimRpmInput::reading_data() {
    QTest::addColumn<int>("threshold");
    QTest::addColumn<int>("divider");
    QTest::addColumn<bool>("virtualSignal");
    QTest::addColumn<int>("rpm");
    // Amplitude 1.60 V, noise 0.40 V, two pulses per revolution, engine at 800 rpm.
    QTest::newRow("in the band") << 100 << 1 << false << 1600;
    // The reading is engine speed times pulses per revolution over the divider: 800 * 2 / 2 = 800,
    // where the row above gives 800 * 2 / 1 = 1600.
    QTest::newRow("prescaler divides") << 100 << 2 << false << 800;
    // A threshold equal to the amplitude still reads; one step more, 161 against 160, reads 0.
    QTest::newRow("at the amplitude") << 160 << 2 << false << 800;
    QTest::newRow("above the amplitude") << 161 << 2 << false << 0;
    QTest::newRow("at the noise level") << 40 << 2 << false << 800;
    // 20 is exactly half of the 40 of noise and already reads 0, so the limit itself belongs to
    // the dead range.
    QTest::newRow("under half the noise") << 20 << 2 << false << 0;
    // A threshold of 2000 is far above the amplitude and would read 0 on the wired signal. The
    // virtual one still gives 800 * 2 / 4 = 400.
    QTest::newRow("virtual ignores the threshold") << 2000 << 4 << true << 400;
}

void TestSimRpmInput::reading() {
    QFETCH(int, threshold);
    QFETCH(int, divider);
    QFETCH(bool, virtualSignal);
    QFETCH(int, rpm);
    SimRpmInput input;
    input.setCar({160, 40, 2});
    QCOMPARE(input.reading(800, threshold, divider, virtualSignal), rpm);
}

void TestSimRpmInput::noiseReadsJumpy() {
    SimRpmInput input;
    input.setCar({160, 40, 1});
    QSet<int> readings;
    for (int i = 0; i < 20; ++i) {
        // The threshold of 30 lies between half the noise, 20, and the noise, 40. A steady signal
        // would read 800 * 1 / 1 = 800; here every reading is at least double that.
        const int rpm = input.reading(800, 30, 1, false);
        QVERIFY(rpm >= 1600 && rpm < 3200);
        readings << rpm;
    }
    // The set drops repeated values, so this asks for at least six different readings out of 20.
    QVERIFY(readings.size() > 5);
}

namespace {

// Only the first reply is returned, and an empty array when there is none.
QByteArray exchange(EcuSimulator &ecu, const QByteArray &request) {
    const QList<EcuSimulator::Reply> replies = ecu.receive(request);
    return replies.isEmpty() ? QByteArray() : replies.first().bytes;
}

QByteArray twoByte(quint8 command, quint8 b2, quint8 b3) {
    const char payload[] = {static_cast<char>(b2), static_cast<char>(b3)};
    return Frame::make(29, command, QByteArrayView(payload, 2));
}

QByteArray live(EcuSimulator &ecu) {
    return exchange(ecu, Frame::make(29, 49, QByteArray(2, '\0')));
}

// The word is sent low byte first. The quint8 casts prevent sign extension: bytes 0x00 and 0x20
// give 0x2000, which is bit 13.
quint16 status(const QByteArray &reply) {
    return quint16(quint8(reply.at(4)) | quint8(reply.at(5)) << 8);
}

// The word falls as speed rises: 37500 gives 30000000 / 37500 = 800. Zero means no signal and must
// not reach the division.
int rpmOf(const QByteArray &reply) {
    const int w = quint8(reply.at(44)) | quint8(reply.at(45)) << 8;
    return w ? 30000000 / w : 0;
}

} // namespace

// Bit 13 comes on the second live reply after a measured threshold, once.
void TestSimRpmInput::thresholdIsConfirmedALittleLater() {
    EcuSimulator ecu;
    ecu.rpmInput().setCar({160, 40, 1});
    const quint16 word = SimEncoding::voltRaw(200, 2500);
    // The top bit of the first payload byte marks a measured threshold. It is not part of the
    // value, as the stored word is compared without it.
    QCOMPARE(exchange(ecu, twoByte(70, quint8(0x80 | word >> 8), quint8(word))),
             Frame::make(29, 70));
    QCOMPARE(ecu.thresholdWord(), word);
    // The reply is kept because each call of live() is a further live read and moves the
    // confirmation on; status and RPM must come from the same one.
    QByteArray reply = live(ecu);
    QVERIFY(!(status(reply) & EcuSimulator::SensitivitySet));
    QCOMPARE(rpmOf(reply), 0); // above the signal
    QVERIFY(status(live(ecu)) & EcuSimulator::SensitivitySet);
    QVERIFY(!(status(live(ecu)) & EcuSimulator::SensitivitySet));
    // Without the measurement flag the ECU only stores it.
    exchange(ecu, twoByte(70, 0, 40));
    for (int i = 0; i < 3; ++i)
        QVERIFY(!(status(live(ecu)) & EcuSimulator::SensitivitySet));
}

void TestSimRpmInput::detectionTakesItsTime() {
    EcuSimulator ecu;
    ecu.setInjectionType(EcuSimulator::InjectionType::NonSequential);
    ecu.setDetectionMs(3000);
    const QByteArray map = ecu.map();
    exchange(ecu, twoByte(36, 0, EcuSimulator::DetectInjection));
    // Ten steps of 250 ms reach 2500 ms, still short of the 3000 ms set above. The 600 ms after
    // the loop bring it to 3100 ms.
    for (int i = 0; i < 10; ++i) {
        ecu.advance(250);
        QVERIFY(!(status(live(ecu)) & EcuSimulator::DataSaved));
    }
    ecu.advance(600);
    QVERIFY(status(live(ecu)) & EcuSimulator::DataSaved);
    QVERIFY(quint8(ecu.parameter(65).at(0)) & 0x20);
    QVERIFY(ecu.map() != map);
}

void TestSimRpmInput::consoleSetsTheCar() {
    EcuSimulator ecu;
    SimConsole console(ecu);
    // Volts are stored in hundredths, so 1.6 becomes 160, and a decimal comma is accepted like a
    // point.
    QCOMPARE(console.execute(QStringLiteral("rpm-signal 1.6 0,4")), QStringLiteral("ok"));
    QCOMPARE(console.execute(QStringLiteral("pulses 3")), QStringLiteral("ok"));
    QCOMPARE(console.execute(QStringLiteral("idle 750")), QStringLiteral("ok"));
    QCOMPARE(console.execute(QStringLiteral("virtual-rpm on")), QStringLiteral("ok"));
    QCOMPARE(console.execute(QStringLiteral("injection mono")), QStringLiteral("ok"));
    QCOMPARE(ecu.rpmInput().car().amplitude, 160);
    QCOMPARE(ecu.rpmInput().car().noise, 40);
    QCOMPARE(ecu.rpmInput().car().pulsesPerRev, 3);
    QCOMPARE(ecu.engine().idleRpm(), 750);
    QVERIFY(ecu.virtualRpm());
    QCOMPARE(ecu.injectionType(), EcuSimulator::InjectionType::Mono);
    QVERIFY(console.execute(QStringLiteral("rpm-signal x")).startsWith(QLatin1String("error")));
    QVERIFY(console.execute(QStringLiteral("pulses 0")).startsWith(QLatin1String("error")));
    QVERIFY(console.execute(QStringLiteral("injection diesel")).startsWith(QLatin1String("error")));
    // Still 3 after the rejected "pulses 0": a refused command leaves the earlier value in place.
    QVERIFY(console.execute(QStringLiteral("rpm")).contains(QLatin1String("3 pulses/rev")));
}

QTEST_MAIN(TestSimRpmInput)
#include "tst_simrpminput.moc"
