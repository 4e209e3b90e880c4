/*
 * Feeds request frames straight into an EcuSimulator object and checks the reply bytes and the
 * state they leave behind. Small helpers build the frames, exchange joins the replies to one
 * request, and bulkWrite first announces a long frame with command 35. Several status bits last
 * for a number of live replies, so each request with command 49 moves the simulator on, and the
 * number and order of such reads matter. Time passes through advance, without real waiting.
 */
#include "EcuSimulator.h"
#include "SimParameterTable.h"
#include "link/Frame.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

namespace {

// Read requests and the connect request carry their command twice as payload, which makes a frame
// of five bytes.
QByteArray simple(quint8 command) {
    const char payload[] = {static_cast<char>(command), static_cast<char>(command)};
    return Frame::make(Frame::EcuAddress, command, QByteArrayView(payload, 2));
}

// The two payload bytes land at frame offsets 2 and 3. Depending on the command they are a length
// with its high byte first, a value pair, or a mask and a mode.
QByteArray twoByte(quint8 command, quint8 b2, quint8 b3) {
    const char payload[] = {static_cast<char>(b2), static_cast<char>(b3)};
    return Frame::make(Frame::EcuAddress, command, QByteArrayView(payload, 2));
}

// Joins the bytes of the replies to one request; an empty result means that the simulator stayed
// silent.
QByteArray exchange(EcuSimulator &ecu, const QByteArray &request) {
    QByteArray out;
    for (const auto &reply : ecu.receive(request))
        out += reply.bytes;
    return out;
}

// Announces the length, then sends the bulk frame; returns the bulk frame's reply.
QByteArray bulkWrite(EcuSimulator &ecu, quint8 command, const QByteArray &payload) {
    // The frame is built first because the announcement gives its full length, with address,
    // command and checksum: a 54-byte map is announced as 57.
    const QByteArray frame = Frame::make(Frame::EcuAddress, command, payload);
    const QByteArray announced = exchange(ecu, twoByte(35, static_cast<quint8>(frame.size() >> 8),
                                                       static_cast<quint8>(frame.size() & 0xFF)));
    // An announcement that is not acknowledged ends the write here; the empty result then fails
    // the caller's comparison with the expected acknowledgement.
    if (announced != Frame::make(Frame::EcuAddress, 35))
        return {};
    return exchange(ecu, frame);
}

// Looks at the low status byte of a live reply. Asking is not free of effect: it uses up one of
// the live reads that the saved bit lasts for.
bool showsDataSaved(EcuSimulator &ecu) {
    return static_cast<quint8>(exchange(ecu, simple(49)).at(4)) & EcuSimulator::DataSaved;
}

// Splits the length with its high byte first: 735 becomes 2 and 223.
QByteArray announce(int length) {
    return twoByte(35, static_cast<quint8>(length >> 8), static_cast<quint8>(length & 0xFF));
}

// Two parameter entries whose first six frame bytes already close with a valid checksum: only
// the announced length tells the ECU that the frame goes on.
QByteArray checksumTrapEntries(quint8 command, quint8 first, quint8 second) {
    // Picks the first entry's second value so that the sum of the first five frame bytes equals
    // the second entry's code. For command 59 with codes 95 and 100: 29 + 59 + 95 + 10 = 193, and
    // 100 - 193 is 163 modulo 256, so the five bytes sum to 356, which is 100 again.
    const auto b = static_cast<quint8>(second - (Frame::EcuAddress + command + first + 10));
    const char entries[] = {char(first), 10, char(b), char(second), 4, 5};
    return QByteArray(entries, sizeof entries);
}

// Drops the address and command in front and the checksum at the end, three bytes in all.
QByteArray payloadOf(const QByteArray &reply) {
    return reply.mid(2, reply.size() - 3);
}

// Neighbouring bytes differ by 7 modulo 256, so values repeat only after 256 bytes and a shifted
// or cut block is noticed. Another seed below 256 changes every byte.
QByteArray pattern(int size, int seed) {
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(static_cast<char>((i * 7 + seed) & 0xFF));
    return bytes;
}

} // namespace

// Tests that talk to an ECU build their own simulator, so no stored value or running countdown
// passes from one test to the next.
class TestEcuSimulator : public QObject {
    Q_OBJECT
private slots:
    void replyLengthAndChecksum_data();
    void replyLengthAndChecksum();
    void connectAnnouncesIdentificationLength();
    void identificationFields();
    void parameterRoundTrip_data();
    void parameterRoundTrip();
    void secondBlockRoundTrip();
    void singleParameterFrame();
    void bulkRoundTrip_data();
    void bulkRoundTrip();
    void serviceTimeRoundTrip();
    void correctionSizedByAxes();
    void writeWithoutAnnouncement();
    void dataSavedAfterEveryStore_data();
    void dataSavedAfterEveryStore();
    void nextStoreRaisesTheBitAgain();
    void detectionIsNotAnsweredByAnEarlierStore();
    void resentFrameKeepsTheAnnouncement_data();
    void resentFrameKeepsTheAnnouncement();
    void announcementEndsWithAnotherRequest();
    void wrongLengthWriteIgnored_data();
    void wrongLengthWriteIgnored();
    void injectionDetection();
    void pumpTestRunsItsBits();
    void clearErrors();
    void workModes();
    void bootLoaderRecordsFirmware();
    void randomBytesNeverCrash();
    void splitRequestIsAssembled();
    void badChecksumIsIgnored();
};

void TestEcuSimulator::replyLengthAndChecksum_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("length");

    // The length is that of the whole reply, so a bare acknowledgement counts 3 bytes: address,
    // command and checksum.
    const auto add = [](const char *name, const QString &version, const QByteArray &request,
                        int length) { QTest::newRow(name) << version << request << length; };
    const QString v430 = QStringLiteral("4.30");
    add("connect", v430, simple(33), 4);
    add("work mode", v430, twoByte(34, 0, 1), 3);
    add("announce", v430, twoByte(35, 0, 57), 3);
    add("service action", v430, twoByte(36, 0, 0x10), 3);
    add("ident 4.30", v430, simple(48), 72);
    add("ident 6.05", QStringLiteral("6.05"), simple(48), 71);
    add("live", v430, simple(49), 82);
    add("password", v430, simple(50), 67);
    add("service time", v430, simple(51), 11);
    add("car number", v430, simple(52), 11);
    // 4.30 with a recent date: 43 + 2 + 8 + 6 + 1 + 4 + 2 + 2 + 2 codes.
    add("params 4.30", v430, simple(53), 2 * 70 + 3);
    // Each code in the firmware's list takes two bytes: 59 codes give 118, and 121 with the frame
    // around them.
    add("params 4.20", QStringLiteral("4.20"), simple(53), 2 * 59 + 3);
    add("params 6.05", QStringLiteral("6.05"), simple(53), 2 * 43 + 3);
    add("params 8.99", QStringLiteral("8.99"), simple(53), 2 * 70 + 3);
    add("map", v430, simple(54), 57);
    add("correction", v430, simple(55), 735);
    add("params2 4.30", v430, simple(62), 63);
    // This firmware has nothing in the second block, yet it still answers with an empty frame
    // instead of staying silent.
    add("params2 6.05", QStringLiteral("6.05"), simple(62), 3);
    add("rc table", v430, simple(160), 131);
    add("parameter alone", v430, twoByte(95, 10, 3), 3);
    // The boot loader has its own address, 253, and is reached through the same input as the ECU.
    add("loader connect", v430, Frame::make(253, 129, QByteArray(2, char(129))), 5);
}

void TestEcuSimulator::replyLengthAndChecksum() {
    QFETCH(QString, version);
    QFETCH(QByteArray, request);
    QFETCH(int, length);

    EcuIdentity identity;
    identity.firmwareVersion = version;
    EcuSimulator ecu(identity);
    const QByteArray reply = exchange(ecu, request);
    QCOMPARE(reply.size(), length);
    QVERIFY(Frame::hasValidChecksum(reply));
    // A reply repeats the address and command of its request, which lets the sender match the two.
    QCOMPARE(reply.at(0), request.at(0));
    QCOMPARE(reply.at(1), request.at(1));
}

void TestEcuSimulator::connectAnnouncesIdentificationLength() {
    EcuSimulator ecu;
    const QByteArray request = simple(33);
    QCOMPARE(request, QByteArray::fromHex("1d21212180"));
    const QByteArray reply = exchange(ecu, request);
    // The connect reply announces the payload size of the identification, without the three frame
    // bytes: a frame of 72 bytes is announced as 69.
    QCOMPARE(static_cast<quint8>(reply.at(2)) + 3, exchange(ecu, simple(48)).size());
}

void TestEcuSimulator::identificationFields() {
    EcuIdentity identity = EcuIdentity::forModel(6);
    identity.generation = 16;
    identity.firmwareDate = QStringLiteral("2019.05.01");
    identity.gasMinutes = 0x012345;
    identity.axes[3] = 9;
    identity.requiredVersion = 302;
    identity.identLengthOverride = 69;
    EcuSimulator ecu(identity);
    const QByteArray reply = exchange(ecu, simple(48));
    QCOMPARE(static_cast<quint8>(reply.at(2)), 16);
    // The name field is 16 bytes wide and filled up with blanks, so the date starts at offset 19
    // whatever the name's length.
    QCOMPARE(reply.mid(3, 16), QByteArray("MirelantLG6     "));
    QCOMPARE(reply.mid(19, 10), QByteArray("2019.05.01"));
    QCOMPARE(reply.mid(29, 4), QByteArray("6.05"));
    // The three bytes of the gas minutes come high byte first, unlike the two-byte values checked
    // below.
    QCOMPARE(reply.mid(33, 3), QByteArray::fromHex("012345"));
    QCOMPARE(static_cast<quint8>(reply.at(39)), 79);
    QCOMPARE(static_cast<quint8>(reply.at(40)), 86);
    // V4 low byte first at offsets 50, 51.
    QCOMPARE(static_cast<quint8>(reply.at(50)), 9);
    QCOMPARE(static_cast<quint8>(reply.at(51)), 0);
    // Low byte first: 302 is sent as 46 and 1, since 46 + 256 = 302.
    QCOMPARE(static_cast<quint8>(reply.at(68)) + 256 * static_cast<quint8>(reply.at(69)), 302);
}

void TestEcuSimulator::parameterRoundTrip_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("pair");
    QTest::newRow("flag bytes 65") << 65 << true;
    QTest::newRow("word 67") << 67 << false;
    QTest::newRow("word with flags 88") << 88 << false;
    QTest::newRow("pair 95") << 95 << true;
    QTest::newRow("sign magnitude 124") << 124 << false;
    QTest::newRow("nibbles 128") << 128 << true;
    QTest::newRow("pair 164") << 164 << true;
    QTest::newRow("word 166") << 166 << false;
}

void TestEcuSimulator::parameterRoundTrip() {
    QFETCH(int, code);
    QFETCH(bool, pair);
    EcuSimulator ecu;
    // An entry is the code followed by two value bytes. They differ, so the order in which they
    // come back can be told.
    const char entry[] = {static_cast<char>(code), char(0x81), char(0x2C)};
    QCOMPARE(bulkWrite(ecu, 59, QByteArray(entry, 3)), Frame::make(29, 59));

    const QByteArray reply = exchange(ecu, simple(53));
    const QList<int> list = ecu.blockList();
    // The reply holds values without codes, so a parameter is found by its place in the list, two
    // bytes for each place before it.
    const int index = list.indexOf(code);
    QVERIFY(index >= 0);
    const QByteArray read = reply.mid(2 + 2 * index, 2);
    // A byte pair comes back in the order written, but a word is written high byte first and read
    // low byte first: 81 2c returns as 2c 81.
    QCOMPARE(read, pair ? QByteArray::fromHex("812c") : QByteArray::fromHex("2c81"));
}

void TestEcuSimulator::secondBlockRoundTrip() {
    EcuSimulator ecu;
    QByteArray entries;
    // Thirty codes of three bytes each. The two values of an entry differ by 20, so swapped bytes
    // cannot pass as correct ones.
    for (int code = 129; code <= 158; ++code) {
        entries.append(static_cast<char>(code));
        entries.append(static_cast<char>(code - 100));
        entries.append(static_cast<char>(code - 120));
    }
    QCOMPARE(bulkWrite(ecu, 63, entries), Frame::make(29, 63));
    const QByteArray block = payloadOf(exchange(ecu, simple(62)));
    QCOMPARE(block.size(), 60);
    for (int code = 129; code <= 158; ++code) {
        // The block starts with code 129 and has no gaps. Code 140 stands at offset 22: written as
        // 40 and 20, it returns in that order if it is a pair and as 20, 40 if it is a word.
        const int i = 2 * (code - 129);
        const bool pair = SimParameterTable::kind(code) == SimParameterTable::Kind::BytePair;
        const quint8 r0 = static_cast<quint8>(block.at(i));
        const quint8 r1 = static_cast<quint8>(block.at(i + 1));
        QCOMPARE(pair ? r0 : r1, code - 100);
        QCOMPARE(pair ? r1 : r0, code - 120);
    }
}

void TestEcuSimulator::singleParameterFrame() {
    EcuSimulator ecu;
    // With a parameter sent alone the code itself is the command, so the frame has no room for a
    // second entry and needs no announcement.
    QCOMPARE(exchange(ecu, twoByte(70, 0x80, 41)), Frame::make(29, 70));
    // The ECU confirms the measured threshold a little later.
    int status = 0;
    // The confirmation is counted in live replies, and the status kept after the loop is that of
    // the last one.
    for (int i = 0; i < EcuSimulator::SensitivityConfirmReads; ++i) {
        const QByteArray live = exchange(ecu, simple(49));
        status = static_cast<quint8>(live.at(4)) | static_cast<quint8>(live.at(5)) << 8;
    }
    QVERIFY(status & EcuSimulator::SensitivitySet);
    // Read directly from the simulator, the value has the byte order of the write: 0x80, then 41
    // as 0x29.
    QCOMPARE(ecu.parameter(70), QByteArray::fromHex("8029"));
}

void TestEcuSimulator::bulkRoundTrip_data() {
    // Data goes in with one command and comes out with another. The size is the payload alone, so
    // the 732 bytes of the correction become a 735-byte reply.
    QTest::addColumn<int>("write");
    QTest::addColumn<int>("read");
    QTest::addColumn<int>("size");
    QTest::newRow("password") << 56 << 50 << 64;
    QTest::newRow("car number") << 58 << 52 << 8;
    QTest::newRow("map") << 60 << 54 << 54;
    QTest::newRow("correction") << 61 << 55 << 732;
    QTest::newRow("remote control") << 159 << 160 << 128;
}

void TestEcuSimulator::bulkRoundTrip() {
    QFETCH(int, write);
    QFETCH(int, read);
    QFETCH(int, size);
    EcuSimulator ecu;
    // Seeding with the write command gives the rows different data.
    const QByteArray data = pattern(size, write);
    QCOMPARE(bulkWrite(ecu, static_cast<quint8>(write), data),
             Frame::make(29, static_cast<quint8>(write)));
    QCOMPARE(payloadOf(exchange(ecu, simple(static_cast<quint8>(read)))), data);
}

void TestEcuSimulator::serviceTimeRoundTrip() {
    EcuSimulator ecu;
    // Speed 40, 100 hours, 6000 minutes with the block flag: Enc16 and Enc32, high first.
    const QByteArray written = QByteArray::fromHex("0028"
                                                   "0064"
                                                   "80001770");
    QCOMPARE(bulkWrite(ecu, 57, written), Frame::make(29, 57));
    QCOMPARE(ecu.serviceTime().setHours, 100);
    // The top bit of the four bytes is the block flag and not part of the time, so 80001770 gives
    // 0x1770, which is 6000.
    QCOMPARE(ecu.serviceTime().remainingMinutes, 6000u);
    QVERIFY(ecu.serviceTime().blockGas);

    const QByteArray reply = exchange(ecu, simple(51));
    const auto b = [&reply](int i) {
        return static_cast<quint32>(static_cast<quint8>(reply.at(i)));
    };
    QCOMPARE(b(3), 40u);
    QCOMPARE(b(4) + 256 * b(5), 100u);
    QVERIFY(b(7) & 0x80);
    // The reply sends the 32-bit value as two words, the high word first but each with its low
    // byte first. For 80001770 the bytes 6 to 9 are 00 80 70 17, and masking the flag out of byte
    // 7 leaves 6000.
    QCOMPARE((b(7) & 127) << 24 | b(6) << 16 | b(9) << 8 | b(8), 6000u);
}

void TestEcuSimulator::correctionSizedByAxes() {
    EcuIdentity identity;
    identity.axes[3] = 4;  // 5 columns
    identity.axes[6] = 6;  // 7 rows
    identity.axes[11] = 2; // 3 voltage rows
    EcuSimulator ecu(identity);
    // Five columns times ten rows are 50, and 2 + 4 more make a frame of 56 bytes. The write below
    // must match this size with a payload of 53 bytes.
    const int length = 5 * (6 + 2 + 2) + 2 + 4;
    QCOMPARE(exchange(ecu, simple(55)).size(), length);
    const QByteArray data = pattern(length - 3, 3);
    QCOMPARE(bulkWrite(ecu, 61, data), Frame::make(29, 61));
    QCOMPARE(payloadOf(exchange(ecu, simple(55))), data);
}

void TestEcuSimulator::writeWithoutAnnouncement() {
    EcuSimulator ecu;
    // Two entries: code 95 with 10 and 3, and code 67 with 0 and 200. With no announced length the
    // simulator has to find the end of the frame from the bytes themselves.
    const QByteArray entries = QByteArray::fromHex("5f0a03"
                                                   "4300c8");
    QCOMPARE(exchange(ecu, Frame::make(29, 59, entries)), Frame::make(29, 59));
    QCOMPARE(ecu.parameter(95), QByteArray::fromHex("0a03"));
    QCOMPARE(ecu.parameter(67), QByteArray::fromHex("00c8"));
    const QByteArray map = pattern(54, 1);
    QCOMPARE(exchange(ecu, Frame::make(29, 60, map)), Frame::make(29, 60));
    QCOMPARE(ecu.map(), map);
}

void TestEcuSimulator::dataSavedAfterEveryStore_data() {
    QTest::addColumn<QByteArray>("request");
    const auto bulk = [](quint8 command, int size) {
        return Frame::make(Frame::EcuAddress, command, pattern(size, command));
    };
    QTest::newRow("parameters") << Frame::make(29, 59, QByteArray::fromHex("5f0a03"));
    QTest::newRow("second block") << Frame::make(29, 63, QByteArray::fromHex("81000a"));
    QTest::newRow("single parameter") << twoByte(95, 10, 3);
    QTest::newRow("map") << bulk(60, EcuSimulator::MapLength);
    QTest::newRow("correction") << bulk(61, 732);
    QTest::newRow("password") << bulk(56, EcuSimulator::PasswordLength);
    QTest::newRow("service time") << bulk(57, 8);
    QTest::newRow("car number") << bulk(58, EcuSimulator::CarNumberLength);
    QTest::newRow("remote control") << bulk(159, EcuSimulator::RcTableLength);
    // Service actions count as stores too, although the request carries no data to keep.
    QTest::newRow("clear errors") << twoByte(36, 0, EcuSimulator::ClearErrors);
    QTest::newRow("pump test") << twoByte(36, 0, EcuSimulator::PumpTest);
}

void TestEcuSimulator::dataSavedAfterEveryStore() {
    QFETCH(QByteArray, request);
    EcuSimulator ecu;
    // The bit must be down first, or its showing after the request would prove nothing.
    QVERIFY(!showsDataSaved(ecu));
    const auto command = static_cast<quint8>(request.at(1));
    // A command with two payload bytes makes exactly five bytes and goes out unannounced. A single
    // parameter entry sent in bulk makes six and is announced first.
    if (request.size() > 5)
        QCOMPARE(exchange(ecu, announce(int(request.size()))), Frame::make(29, 35));
    QCOMPARE(exchange(ecu, request), Frame::make(29, command));
    // Checks the exact lifetime of the bit: it shows in this many live replies and is gone in the
    // next. The index is printed on failure to tell which reply broke the run.
    for (int i = 0; i < EcuSimulator::SavedBitLiveReads; ++i)
        QVERIFY2(showsDataSaved(ecu), qPrintable(QString::number(i)));
    QVERIFY(!showsDataSaved(ecu));
}

// The PC reacts to the bit rising: a store while it still shows must clear it for one reply.
void TestEcuSimulator::nextStoreRaisesTheBitAgain() {
    EcuSimulator ecu;
    QCOMPARE(exchange(ecu, twoByte(95, 10, 3)), Frame::make(29, 95));
    QVERIFY(showsDataSaved(ecu));
    // This store arrives while the bit from the first one still shows.
    QCOMPARE(exchange(ecu, twoByte(95, 11, 3)), Frame::make(29, 95));
    QVERIFY(!showsDataSaved(ecu));
    // After the one reply without it, the bit lasts for its full number of reads again, not for
    // what remained from the first store.
    for (int i = 0; i < EcuSimulator::SavedBitLiveReads; ++i)
        QVERIFY(showsDataSaved(ecu));
    QVERIFY(!showsDataSaved(ecu));
}

// The detection script writes the parameters just before it starts the detection and then
// waits for the bit: only the detection's result may raise it.
void TestEcuSimulator::detectionIsNotAnsweredByAnEarlierStore() {
    EcuSimulator ecu;
    ecu.setInjectionType(EcuSimulator::InjectionType::Mono);
    // With no time to wait for, the detection depends on the number of live reads alone.
    ecu.setDetectionMs(0);
    QCOMPARE(bulkWrite(ecu, 59, QByteArray::fromHex("5f0a03")), Frame::make(29, 59));
    QCOMPARE(exchange(ecu, twoByte(36, 0, EcuSimulator::DetectInjection)), Frame::make(29, 36));
    // Starts at 1, so one read fewer than the detection needs is checked here; the read after the
    // loop is the one that must show the bit.
    for (int i = 1; i < EcuSimulator::DetectionLiveReads; ++i)
        QVERIFY(!showsDataSaved(ecu));
    QVERIFY(showsDataSaved(ecu));
    // The detection leaves its result in parameter 65; for the Mono type set above, the bit 0x04
    // of the first byte must be on.
    QVERIFY(static_cast<quint8>(ecu.parameter(65).at(0)) & 0x04);
}

void TestEcuSimulator::resentFrameKeepsTheAnnouncement_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::newRow("parameters") << 59 << 95 << 100;
    QTest::newRow("second block") << 63 << 129 << 130;
}

// The ack of a bulk write is lost: the PC sends the same frame again without a new
// announcement, and the ECU takes it whole once more.
void TestEcuSimulator::resentFrameKeepsTheAnnouncement() {
    QFETCH(int, command);
    QFETCH(int, first);
    QFETCH(int, second);
    EcuSimulator ecu;
    const auto code = static_cast<quint8>(command);
    const QByteArray payload = checksumTrapEntries(code, quint8(first), quint8(second));
    const QByteArray frame = Frame::make(Frame::EcuAddress, code, payload);
    // This is the one announcement of the test; both sendings of the frame below rely on it.
    QCOMPARE(exchange(ecu, announce(int(frame.size()))), Frame::make(29, 35));
    ReplyFaults::Settings lost;
    // Dropping every reply imitates the lost acknowledgement: the frame still reaches the
    // simulator, but nothing comes back.
    lost.dropEvery = 1;
    ecu.faults().setSettings(lost);
    QVERIFY(exchange(ecu, frame).isEmpty());
    ecu.faults().reset();
    // The first sending may already have stored both values. Zeroing them makes sure that what is
    // found later came from the second sending.
    ecu.setParameter(first, 0, 0);
    ecu.setParameter(second, 0, 0);

    QCOMPARE(exchange(ecu, frame), Frame::make(29, code));
    // Skips the code in front of each entry. If the frame had been cut at the early checksum, the
    // second entry would still be zero.
    QCOMPARE(ecu.parameter(first), payload.mid(1, 2));
    QCOMPARE(ecu.parameter(second), payload.mid(4, 2));
}

// A later write without its own announcement is not sized by an old one.
void TestEcuSimulator::announcementEndsWithAnotherRequest() {
    EcuSimulator ecu;
    QCOMPARE(bulkWrite(ecu, 60, pattern(EcuSimulator::MapLength, 1)), Frame::make(29, 60));
    // Any other request will do here; a live request is one that changes no stored data.
    exchange(ecu, simple(49));
    // A different seed than in the first write, so the comparison shows that the second map was
    // really taken.
    const QByteArray map = pattern(EcuSimulator::MapLength, 2);
    QCOMPARE(exchange(ecu, Frame::make(29, 60, map)), Frame::make(29, 60));
    QCOMPARE(ecu.map(), map);
}

void TestEcuSimulator::wrongLengthWriteIgnored_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("payloadSize");
    QTest::newRow("map short") << 60 << EcuSimulator::MapLength - 1;
    QTest::newRow("map long") << 60 << EcuSimulator::MapLength + 3;
    // One byte less than the 732 that fit the default axes.
    QTest::newRow("correction of other axes") << 61 << 731;
    QTest::newRow("password") << 56 << 60;
    QTest::newRow("service time") << 57 << 9;
    QTest::newRow("car number") << 58 << 7;
    // Entries are three bytes long, so 4 bytes here and 5 in the next row leave one incomplete.
    QTest::newRow("parameters not whole entries") << 59 << 4;
    QTest::newRow("second block not whole entries") << 63 << 5;
    QTest::newRow("remote control") << 159 << 127;
}

void TestEcuSimulator::wrongLengthWriteIgnored() {
    QFETCH(int, command);
    QFETCH(int, payloadSize);
    EcuSimulator ecu;
    const auto code = static_cast<quint8>(command);
    // The filler 0x5f is 95 read as a parameter code, so taking even one entry of the bad
    // parameter frame could show up in parameter 95, which is compared below.
    QByteArray payload(payloadSize, '\x5f');
    const QByteArray frame = Frame::make(Frame::EcuAddress, code, payload);
    // The state is copied before the write, so the check covers the other blocks too and not just
    // the one addressed.
    const QByteArray map = ecu.map();
    const QByteArray correction = ecu.correctionTables();
    const QByteArray password = ecu.password();
    const QByteArray carNumber = ecu.carNumber();
    const QByteArray rcTable = ecu.rcTable();
    const QByteArray param95 = ecu.parameter(95);
    // The announced length is the true length of the frame, so the size of the data is what is
    // wrong and not the announcement.
    QCOMPARE(exchange(ecu, announce(int(frame.size()))), Frame::make(29, 35));
    // Has to be set before the write, and the test fails if the warning does not come. The number
    // in it is the full frame: 53 map bytes are reported as 56.
    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression(
            QStringLiteral("^Write %1 ignored: %2 bytes").arg(command).arg(frame.size())));
    QVERIFY(exchange(ecu, frame).isEmpty());

    QCOMPARE(ecu.map(), map);
    QCOMPARE(ecu.correctionTables(), correction);
    QCOMPARE(ecu.password(), password);
    QCOMPARE(ecu.carNumber(), carNumber);
    QCOMPARE(ecu.rcTable(), rcTable);
    QCOMPARE(ecu.parameter(95), param95);
    // Compared with a freshly made ServiceTime, which is what the simulator starts with.
    QCOMPARE(ecu.serviceTime().speed, EcuSimulator::ServiceTime().speed);
    QVERIFY(!showsDataSaved(ecu));
}

void TestEcuSimulator::injectionDetection() {
    EcuSimulator ecu;
    ecu.setInjectionType(EcuSimulator::InjectionType::Mono);
    ecu.setDetectionMs(0);
    QCOMPARE(exchange(ecu, twoByte(36, 0, EcuSimulator::DetectInjection)), Frame::make(29, 36));
    bool saved = false;
    // Stops at the first reply that shows the bit, and fails below if the allowed number of reads
    // passes without it.
    for (int i = 0; i < EcuSimulator::DetectionLiveReads && !saved; ++i) {
        const QByteArray live = exchange(ecu, simple(49));
        saved = static_cast<quint8>(live.at(4)) & EcuSimulator::DataSaved;
    }
    QVERIFY(saved);
    QVERIFY(static_cast<quint8>(ecu.parameter(65).at(0)) & 0x04);
    // The reply that ended the loop above already counted, so after this many further reads the
    // bit must be gone.
    for (int i = 0; i < EcuSimulator::SavedBitLiveReads; ++i)
        exchange(ecu, simple(49));
    QVERIFY(!(static_cast<quint8>(exchange(ecu, simple(49)).at(4)) & EcuSimulator::DataSaved));
}

void TestEcuSimulator::pumpTestRunsItsBits() {
    EcuSimulator ecu;
    exchange(ecu, twoByte(36, 0, EcuSimulator::PumpTest));
    // Puts the two status bytes together, low byte first. A call costs one live read.
    const auto status = [&ecu] {
        const QByteArray live = exchange(ecu, simple(49));
        return static_cast<quint8>(live.at(4)) | static_cast<quint8>(live.at(5)) << 8;
    };
    QVERIFY(status() & EcuSimulator::PumpStartPressure);
    // Moves the simulated clock by 3000 ms at once; the stages of the pump test follow this clock
    // and not real time.
    ecu.advance(3000);
    QVERIFY(status() & EcuSimulator::PumpLevelling);
    ecu.advance(3000);
    // Read once and kept, so both bits are checked in the same reply.
    const int done = status();
    QVERIFY(done & EcuSimulator::PumpTestDone);
    QVERIFY(done & EcuSimulator::PumpTestPassed);
    ecu.advance(EcuSimulator::PumpTestMs);
    // One comparison checks two things: masked with both bits, the result can equal
    // PumpLabelHidden only if that bit is on and PumpTestDone is off.
    QCOMPARE(status() & (EcuSimulator::PumpTestDone | EcuSimulator::PumpLabelHidden),
             int(EcuSimulator::PumpLabelHidden));
}

void TestEcuSimulator::clearErrors() {
    EcuSimulator ecu;
    // The first mask must appear at offsets 6 and 70 of the live reply, the second at offset 73.
    ecu.setSensorFaults(0x0003, 0x05);
    ecu.advance(100);
    QByteArray live = exchange(ecu, simple(49));
    QCOMPARE(static_cast<quint8>(live.at(6)), 0x03);
    QCOMPARE(static_cast<quint8>(live.at(70)), 0x03);
    QCOMPARE(static_cast<quint8>(live.at(73)), 0x05);
    QVERIFY(!(static_cast<quint8>(live.at(4)) & EcuSimulator::PressureNormal));

    // The faults themselves end before the clear request goes out, so zeros are expected at the
    // same three offsets afterwards.
    ecu.setSensorFaults(0);
    exchange(ecu, twoByte(36, 0, EcuSimulator::ClearErrors));
    live = exchange(ecu, simple(49));
    QCOMPARE(static_cast<quint8>(live.at(6)), 0);
    QCOMPARE(static_cast<quint8>(live.at(70)), 0);
    QCOMPARE(static_cast<quint8>(live.at(73)), 0);
}

void TestEcuSimulator::workModes() {
    EcuSimulator ecu;
    exchange(ecu, twoByte(34, 0x05, 4));
    ecu.advance(200);
    QByteArray live = exchange(ecu, simple(49));
    // The live reply gives the two bytes in the opposite order to the request: the mode comes
    // first, then the mask.
    QCOMPARE(static_cast<quint8>(live.at(2)), 4);
    QCOMPARE(static_cast<quint8>(live.at(3)), 0x05);
    // With mask 0x05 the value at offsets 26 and 27 must be above zero while the one at 28 and 29
    // stays zero.
    QVERIFY(static_cast<quint8>(live.at(26)) | static_cast<quint8>(live.at(27)));
    QCOMPARE(static_cast<quint8>(live.at(28)) | static_cast<quint8>(live.at(29)), 0);
    exchange(ecu, twoByte(34, 0, 1));
    ecu.advance(200);
    live = exchange(ecu, simple(49));
    QCOMPARE(static_cast<quint8>(live.at(2)), 1);
    QCOMPARE(static_cast<quint8>(live.at(62)), 0);

    exchange(ecu, twoByte(36, 0, EcuSimulator::ChangeCpuClock));
    // The clock change shows as the top bit on the mode byte: mode 1 becomes 0x81.
    QCOMPARE(static_cast<quint8>(exchange(ecu, simple(49)).at(2)), 0x81);
}

void TestEcuSimulator::bootLoaderRecordsFirmware() {
    EcuSimulator ecu;
    const QByteArray body = QByteArray::fromHex("0102030405");
    // The second byte is the length of the body frame to come, its five bytes plus three for the
    // frame, so 8. The first byte must come apart again, because the record's kind is expected to
    // be 64 alone.
    const char header[] = {char(64 + 17), static_cast<char>(body.size() + 3)};
    QCOMPARE(exchange(ecu, Frame::make(253, 131, QByteArrayView(header, 2))),
             Frame::make(253, 131));
    QCOMPARE(exchange(ecu, Frame::make(253, 134, body)), Frame::make(253, 134));
    QCOMPARE(ecu.bootLoader().records().size(), 1);
    QCOMPARE(ecu.bootLoader().records().first().kind, 64);
    QCOMPARE(ecu.bootLoader().records().first().body, body);
}

void TestEcuSimulator::randomBytesNeverCrash() {
    EcuSimulator ecu;
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator random(1234);
    for (int round = 0; round < 2000; ++round) {
        // Gives 1 to 63 bytes, never none, so writing to the first byte below is valid.
        QByteArray chunk(static_cast<int>(random.bounded(1, 64)), '\0');
        for (char &byte : chunk)
            byte = static_cast<char>(random.bounded(256));
        // Starts every third chunk with a real address so that more of the input gets past the
        // address check: 29 in odd rounds such as 3, 253 in even ones such as 6.
        if (round % 3 == 0)
            chunk[0] = static_cast<char>(round % 2 ? 29 : 253);
        for (const auto &reply : ecu.receive(chunk))
            QVERIFY(Frame::hasValidChecksum(reply.bytes));
        if (round % 50 == 0)
            ecu.advance(static_cast<int>(random.bounded(1, 500)));
    }
    // The last chunk may have left half a frame waiting, which would swallow the start of the next
    // request; with it dropped, a normal connect must work.
    ecu.dropPartialInput();
    QCOMPARE(exchange(ecu, simple(33)).size(), 4);
}

void TestEcuSimulator::splitRequestIsAssembled() {
    EcuSimulator ecu;
    const QByteArray request = simple(49);
    // Two of the five bytes are too few to act on, but they must be kept until the rest arrives.
    QVERIFY(exchange(ecu, request.left(2)).isEmpty());
    QCOMPARE(exchange(ecu, request.mid(2)).size(), 82);
}

void TestEcuSimulator::badChecksumIsIgnored() {
    EcuSimulator ecu;
    QByteArray request = simple(49);
    // One more than the right checksum, with the rest of the frame intact.
    request.back() = static_cast<char>(request.back() + 1);
    QVERIFY(exchange(ecu, request).isEmpty());
    // The rejected frame must not stay in the input, or this valid request would be read as its
    // continuation.
    QCOMPARE(exchange(ecu, simple(33)).size(), 4);
}

QTEST_GUILESS_MAIN(TestEcuSimulator)
#include "tst_ecusimulator.moc"
