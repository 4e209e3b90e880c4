// The simulator's frames read through the program's own decoders: a layout slip on either side
// shows up here.
#include "EcuSimulator.h"
#include "SimEncoding.h"
#include "link/Frame.h"
#include "link/Identification.h"
#include "link/LiveDataDecoder.h"
#include "link/TemperatureTable.h"

#include <QTest>

namespace {

// The payload is the command byte sent twice. The bytes of all replies are joined in order, so a
// request that gets no reply yields an empty array.
QByteArray ask(EcuSimulator &ecu, quint8 command) {
    const char payload[] = {static_cast<char>(command), static_cast<char>(command)};
    QByteArray out;
    for (const auto &reply :
         ecu.receive(Frame::make(Frame::EcuAddress, command, QByteArrayView(payload, 2))))
        out += reply.bytes;
    return out;
}

// Command 34 carries two separate bytes, mask then mode, so ask() with its repeated command byte
// cannot send it.
QByteArray workMode(EcuSimulator &ecu, quint8 mask, quint8 mode) {
    const char payload[] = {static_cast<char>(mask), static_cast<char>(mode)};
    QByteArray out;
    for (const auto &reply :
         ecu.receive(Frame::make(Frame::EcuAddress, 34, QByteArrayView(payload, 2))))
        out += reply.bytes;
    return out;
}

} // namespace

class TestSimDecodes : public QObject {
    Q_OBJECT
private slots:
    void identificationDecodes_data();
    void identificationDecodes();
    void liveDataDecodes();
    void gasModeDecodes();
};

void TestSimDecodes::identificationDecodes_data() {
    QTest::addColumn<int>("model");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("versionCode");
    QTest::addColumn<int>("cylinders");
    QTest::newRow("4") << 4 << QStringLiteral("Zoni 4") << 430 << 4;
    QTest::newRow("6") << 6 << QStringLiteral("Zoni 6") << 605 << 6;
    QTest::newRow("8") << 8 << QStringLiteral("Zoni 8") << 899 << 8;
    // Model 0 still gives a usable identity: the name falls back, while version code and cylinder
    // count equal those of model 4.
    QTest::newRow("unknown") << 0 << QStringLiteral("Unknow") << 430 << 4;
}

void TestSimDecodes::identificationDecodes() {
    QFETCH(int, model);
    QFETCH(QString, name);
    QFETCH(int, versionCode);
    QFETCH(int, cylinders);
    EcuSimulator ecu(EcuIdentity::forModel(model));
    const QByteArray reply = ask(ecu, 48);
    // Byte 2 of the answer to command 33 announces the length of the identification payload. The 3
    // added bytes are address, command and checksum, and the quint8 cast keeps lengths above 127
    // positive where char is signed.
    QCOMPARE(reply.size(), static_cast<quint8>(ask(ecu, 33).at(2)) + 3);
    Identification ident;
    QVERIFY(ident.decode(reply, ModelNames{}));
    QCOMPARE(ident.modelName(), name);
    QCOMPARE(ident.versionCode(), versionCode);
    QCOMPARE(ident.maxCylinders(), cylinders);
    // The lengths decoded from the identification are payload lengths as well, so each is checked
    // against the real reply to its own command with the same 3 bytes added.
    QCOMPARE(ident.liveDataLength() + 3, ask(ecu, 49).size());
    QCOMPARE(ident.paramBlockLength() + 3, ask(ecu, 53).size());
    // Command 62 is asked only of an ECU whose identification reports this feature level.
    if (ident.hasFeatureLevel(20))
        QCOMPARE(ident.secondParamBlockLength() + 3, ask(ecu, 62).size());
    QCOMPARE(ident.correctionAxes().value(4), 19);
    QCOMPARE(ident.workGas(), static_cast<int>(ecu.identity().gasMinutes));
}

void TestSimDecodes::liveDataDecodes() {
    EcuSimulator ecu;
    ecu.advance(30000);
    Identification ident;
    QVERIFY(ident.decode(ask(ecu, 48), ModelNames{}));
    const TemperatureTable table = TemperatureTable::fromBytes(SimEncoding::temperatureTable());
    LiveDataDecoder decoder;
    // Both objects are passed by address. They are declared before the decoder and so are
    // destroyed after it.
    decoder.setIdentification(&ident);
    decoder.setTemperatureTable(&table);
    decoder.options().connected = true;
    decoder.decode(ask(ecu, 49));
    const LiveData &data = decoder.data();
    QCOMPARE(data.workMode, 2);
    QVERIFY2(data.rpm >= 750 && data.rpm <= 850, qPrintable(QString::number(data.rpm)));
    // Voltage and reducer temperature may differ by up to 2 units from the engine's own values,
    // while the petrol time has to match exactly.
    QVERIFY(qAbs(data.supplyVolt - ecu.engine().batteryCentivolts()) <= 2);
    QVERIFY(qAbs(data.aux1Temp - ecu.engine().reducerTemp()) <= 2);
    QCOMPARE(data.petrolTime[0], ecu.engine().petrolTime(1));
    QVERIFY(data.statusWord & EcuSimulator::EngineRunning);
    QCOMPARE(data.variantCode, LiveDataDecoder::NoVariantCode);
}

void TestSimDecodes::gasModeDecodes() {
    EcuSimulator ecu;
    // The engine runs for 200 simulated seconds before mode 4 is requested, and 5 more pass before
    // the live reply is read, so the checks see the state after the change.
    ecu.advance(200000);
    workMode(ecu, 0, 4);
    ecu.advance(5000);
    Identification ident;
    QVERIFY(ident.decode(ask(ecu, 48), ModelNames{}));
    LiveDataDecoder decoder;
    // No temperature table is set here, and no temperature is checked.
    decoder.setIdentification(&ident);
    decoder.options().connected = true;
    decoder.decode(ask(ecu, 49));
    const LiveData &data = decoder.data();
    QVERIFY(data.gasMode());
    // The request was sent with mask 0, yet the live data reports the low four bits set.
    QCOMPARE(data.gasMask, 0x0F);
    QVERIFY(data.gasTime[0] > 0);
    QCOMPARE(data.gasFactor, 128); // the default map: factor 1.00
    QVERIFY2(qAbs(data.pressure - ecu.engine().pressure()) <= 10,
             qPrintable(QString::number(data.pressure)));
    QVERIFY(data.statusWord & EcuSimulator::PressureNormal);
}

QTEST_GUILESS_MAIN(TestSimDecodes)
#include "tst_simdecodes.moc"
