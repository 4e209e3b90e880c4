/*
 * Feeds hand-built firmware images to the parser and the compatibility check, and compares the
 * resulting records, problems, offsets and message texts. An image is one device letter followed
 * by records, each with a header byte, data and one check byte. FirmwareFileBuilder assembles
 * them, FirmwareFile::parse takes them apart and FirmwareCheck decides whether the result suits a
 * given device and version. Several damaged images are a sound one with a single byte changed or
 * cut off, so that the reported problem has one cause.
 */
#include "FirmwareFileBuilder.h"

#include "link/FirmwareCheck.h"
#include "link/FirmwareFile.h"
#include "link/FirmwareScrambler.h"
#include "settings/Language.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray bytes(std::initializer_list<int> list) {
    QByteArray out;
    for (const int b : list)
        out.append(char(b));
    return out;
}

QString english(const QString &key) {
    return Language::builtin(key);
}

} // namespace

class TestFirmwareFile : public QObject {
    Q_OBJECT
private slots:
    void recordLengths_data();
    void recordLengths();
    void scramblingIsInvertible();
    void eachRecordKindParses();
    void informationRecord();
    void brokenFiles_data();
    void brokenFiles();
    void scrambledSumIsTakenUnscrambled();
    void unreadablePaths();
    void versionRule_data();
    void versionRule();
    void refusalTexts();
};

void TestFirmwareFile::recordLengths_data() {
    QTest::addColumn<int>("header");
    QTest::addColumn<char>("device");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("bodyFrame");
    // Devices 'L' and 'V' have fixed long forms, 34 data bytes for plain and 98 for scrambled.
    // Otherwise the low 7 bits plus 2 give the length: 0x25 is 37 and means 39, and for device 'A'
    // 0x65 is 101 and means 103. From 0xF0 up, the low 4 bits are the length itself, so 0xF3 means
    // 3.
    QTest::newRow("L 0x65 long plain") << 0x65 << 'L' << 64 << 34 << 37;
    QTest::newRow("V 0x7F long plain") << 0x7F << 'V' << 64 << 34 << 37;
    QTest::newRow("L 0xE3 long scrambled") << 0xE3 << 'L' << 192 << 98 << 102;
    QTest::newRow("other 0x25 plain") << 0x25 << 'A' << 64 << 39 << 42;
    QTest::newRow("L 0x25 plain") << 0x25 << 'L' << 64 << 39 << 42;
    QTest::newRow("other 0x65 plain") << 0x65 << 'A' << 64 << 103 << 106;
    QTest::newRow("0x00 plain") << 0x00 << 'L' << 64 << 2 << 5;
    QTest::newRow("0x81 scrambled") << 0x81 << 'L' << 192 << 3 << 7;
    QTest::newRow("0xEF other scrambled") << 0xEF << 'A' << 192 << 113 << 117;
    QTest::newRow("0xF3 short") << 0xF3 << 'L' << 128 << 3 << 6;
    QTest::newRow("0xF0 empty short") << 0xF0 << 'L' << 128 << 0 << 3;
    QTest::newRow("0xFF short") << 0xFF << 'V' << 128 << 15 << 18;
}

void TestFirmwareFile::recordLengths() {
    QFETCH(int, header);
    QFETCH(char, device);
    QFETCH(int, kind);
    QFETCH(int, length);
    QFETCH(int, bodyFrame);
    QCOMPARE(int(FirmwareFile::kindOf(std::uint8_t(header))), kind);
    QCOMPARE(FirmwareFile::dataLength(std::uint8_t(header), device), length);
    FirmwareFile::Record record;
    record.kind = FirmwareFile::kindOf(std::uint8_t(header));
    record.data = QByteArray(length, '\0');
    // The body frame is the data plus 3 bytes, and one more for a scrambled record, whose check
    // byte travels with it: 34 becomes 37, but 98 becomes 102. In the file all three kinds take
    // length + 2, for the header and the check byte.
    QCOMPARE(record.bodyFrameLength(), bodyFrame);
    QCOMPARE(record.fileBytes(), length + 2);
}

void TestFirmwareFile::scramblingIsInvertible() {
    for (int key : {0, 1, 77, 255}) {
        for (int length : {1, 2, 13, 98}) {
            const QByteArray plain = FirmwareFileBuilder::pattern(length, std::uint32_t(key));
            const QByteArray stored = FirmwareScrambler::scramble(plain, std::uint8_t(key));
            QCOMPARE(stored.size(), plain.size());
            QCOMPARE(FirmwareScrambler::unscramble(stored, std::uint8_t(key)), plain);
        }
    }
    // Scrambling changes the bytes: a check of the stored bytes would not pass by chance.
    const QByteArray plain = FirmwareFileBuilder::pattern(20, 3);
    QVERIFY(FirmwareScrambler::scramble(plain, 9) != plain);
}

void TestFirmwareFile::eachRecordKindParses() {
    const QByteArray shortData = bytes({1, 2, 3});
    const QByteArray plainData = FirmwareFileBuilder::pattern(39, 5);
    const QByteArray scrambledData = FirmwareFileBuilder::pattern(98, 6);
    FirmwareFileBuilder builder('L');
    builder.shortRecord(shortData).plainRecord(plainData).scrambledRecord(scrambledData);
    const QByteArray image = builder.bytes();
    const FirmwareFile file = FirmwareFile::parse(image);

    QVERIFY(file.isSound());
    QCOMPARE(file.device(), 'L');
    QCOMPARE(file.size(), image.size());
    QCOMPARE(file.records().size(), 3);
    const auto &records = file.records();
    QCOMPARE(records[0].kind, FirmwareFile::Short);
    // Offsets count from the start of the image, where the device letter takes byte 0. The records
    // here begin at 1, 6 and 47, since the first two occupy 3 + 2 and 39 + 2 bytes.
    QCOMPARE(records[0].offset, 1);
    QCOMPARE(records[0].data, shortData);
    QCOMPARE(records[1].kind, FirmwareFile::Plain);
    QCOMPARE(records[1].data, plainData);
    QCOMPARE(records[2].kind, FirmwareFile::Scrambled);
    QCOMPARE(records[2].length(), 98);
    QCOMPARE(image.at(records[2].offset), char(0xE0)); // the long scrambled header
    // The check byte is the sum of the data before scrambling, and it also serves as the key for
    // undoing the scrambling.
    QCOMPARE(records[2].check, FirmwareFile::sum(scrambledData));
    QVERIFY(records[2].data != scrambledData); // kept as stored
    QCOMPARE(FirmwareFile::plainData(records[2]), scrambledData);
    QVERIFY(!file.info());
}

void TestFirmwareFile::informationRecord() {
    FirmwareFileBuilder builder('V');
    builder.infoRecord(QStringLiteral("GAS-ECU MAIN"), QStringLiteral("14.03.2026"),
                       QStringLiteral("6.12"));
    builder.shortRecord(bytes({9}));
    const FirmwareFile file = FirmwareFile::parse(builder.bytes());
    QVERIFY(file.isSound());
    QVERIFY(file.info());
    // The name comes back padded with spaces to 15 characters; "GAS-ECU MAIN" has 12. The version
    // is also given as a number, 6 * 100 + 12 = 612, which is the form the version rule compares.
    QCOMPARE(file.info()->name, QStringLiteral("GAS-ECU MAIN   "));
    QCOMPARE(file.info()->date, QStringLiteral("14.03.2026"));
    QCOMPARE(file.info()->version, QStringLiteral("6.12"));
    QCOMPARE(file.info()->versionCode, 612);

    // The same record in a file of another device carries nothing.
    FirmwareFileBuilder other('A');
    // mid(1) drops the 'V', so the records follow the 'A' already in place. Header lengths depend
    // on the device, so this test looks at info() alone and does not expect a sound file.
    other.raw(builder.bytes().mid(1));
    const FirmwareFile otherFile = FirmwareFile::parse(other.bytes());
    QVERIFY(!otherFile.info());
}

void TestFirmwareFile::brokenFiles_data() {
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<int>("problem");
    QTest::addColumn<int>("offset");

    const QByteArray good = FirmwareFileBuilder('L').shortRecord(bytes({1, 2})).bytes();
    QByteArray badShort = good;
    // The bytes are letter, header, 1, 2 and sum, so index 4 is the sum. In the scrambled image
    // below the key follows the header at index 2, which makes index 5 the third data byte.
    badShort[4] = char(badShort[4] + 1);
    QByteArray badScrambled =
        FirmwareFileBuilder('L').scrambledRecord(FirmwareFileBuilder::pattern(10, 1)).bytes();
    badScrambled[5] = char(badScrambled[5] ^ 0x10);
    QByteArray badPlain = FirmwareFileBuilder('A')
                              .shortRecord(bytes({7}))
                              .plainRecord(FirmwareFileBuilder::pattern(39, 2))
                              .bytes();
    badPlain[badPlain.size() - 1] = char(badPlain.back() + 1);

    using P = FirmwareFile::Problem;
    QTest::newRow("empty") << QByteArray() << int(P::Empty) << 0;
    QTest::newRow("device letter only") << QByteArray("L") << int(P::NoRecords) << 1;
    QTest::newRow("short record cut") << good.left(4) << int(P::Truncated) << 1;
    QTest::newRow("header only") << bytes({'L', 0x25}) << int(P::Truncated) << 1;
    QTest::newRow("short sum") << badShort << int(P::BadSum) << 1;
    QTest::newRow("scrambled byte flipped") << badScrambled << int(P::BadSum) << 1;
    // The offset is where the failing record begins, not where the wrong byte lies: the letter
    // takes 1 byte and the short record with one data byte takes 3, so the second record starts at
    // 4.
    QTest::newRow("second record sum") << badPlain << int(P::BadSum) << 4;
    const QByteArray badVersion =
        FirmwareFileBuilder('L')
            .infoRecord(QStringLiteral("X"), QStringLiteral("d"), QStringLiteral("6,x2"))
            .bytes();
    QTest::newRow("version not d.dd") << badVersion << int(P::BadInfo) << 1;
}

void TestFirmwareFile::brokenFiles() {
    QFETCH(QByteArray, image);
    QFETCH(int, problem);
    QFETCH(int, offset);
    const FirmwareFile file = FirmwareFile::parse(image);
    QCOMPARE(int(file.problem()), problem);
    QCOMPARE(file.problemOffset(), offset);
    QVERIFY(!file.isSound());
}

void TestFirmwareFile::scrambledSumIsTakenUnscrambled() {
    // A scrambled record whose stored bytes happen to add up to the key is still refused when
    // the unscrambled ones do not.
    const QByteArray stored = bytes({10, 20, 30});
    // The byte after the header is both the key and the expected sum. Here it is 10 + 20 + 30 =
    // 60, so a sum over the stored bytes would match. The next line confirms that the unscrambled
    // bytes do not add up to it; without that the example would prove nothing. Header 0x81
    // announces 1 + 2 = 3 data bytes.
    const std::uint8_t key = FirmwareFile::sum(stored);
    QVERIFY(FirmwareFile::sum(FirmwareScrambler::unscramble(stored, key)) != key);
    QByteArray image = bytes({'L', 0x81, key});
    image.append(stored);
    QCOMPARE(FirmwareFile::parse(image).problem(), FirmwareFile::Problem::BadSum);
}

void TestFirmwareFile::unreadablePaths() {
    QTemporaryDir dir;
    QCOMPARE(FirmwareFile::read(dir.path()).problem(), FirmwareFile::Problem::Unreadable);
    QCOMPARE(FirmwareFile::read(dir.filePath(QStringLiteral("missing.hex"))).problem(),
             FirmwareFile::Problem::Unreadable);
    const QString path = dir.filePath(QStringLiteral("fw_.hex"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(FirmwareFileBuilder::typical('L', QStringLiteral("6.12")));
    out.close();
    const FirmwareFile file = FirmwareFile::read(path);
    QVERIFY(file.isSound());
    QCOMPARE(file.info()->versionCode, 612);
}

void TestFirmwareFile::versionRule_data() {
    QTest::addColumn<int>("ecu");
    QTest::addColumn<int>("file");
    QTest::addColumn<bool>("check");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("low");
    // Versions are major * 100 + minor, and the minor part splits a family into two bands, 0 to 9
    // and 10 to 99. With the check on, the file must match the ECU's family and band: 605 takes
    // 6.00 to 6.09, so 612 is refused. Families 3 and 9 are refused even within their own band.
    // ECU version 0 accepts the file regardless. In accepted rows low is a filler that is not
    // compared.
    QTest::newRow("no ECU version") << 0 << 999 << true << true << 0;
    QTest::newRow("6.12 into 6.05") << 605 << 612 << true << false << 0;
    QTest::newRow("6.12 into 6.15 checked") << 615 << 612 << true << true << 0;
    QTest::newRow("6.02 into 6.15") << 615 << 602 << true << false << 10;
    QTest::newRow("5.12 into 6.15 checked") << 615 << 512 << true << false << 10;
    QTest::newRow("5.12 into 6.15 unchecked") << 615 << 512 << false << true << 0;
    // Turning the check off does not simply allow more: 512 into 515 is refused without it and
    // accepted with it, while the rows for ECU families 4, 6 and 8 accept a file of another family
    // once it is off.
    QTest::newRow("family 5 unchecked") << 515 << 512 << false << false << 10;
    QTest::newRow("family 5 checked") << 515 << 512 << true << true << 0;
    QTest::newRow("family 4 unchecked") << 405 << 803 << false << true << 0;
    QTest::newRow("family 8 unchecked") << 812 << 420 << false << true << 0;
    QTest::newRow("family 9 checked") << 912 << 920 << true << false << 10;
    QTest::newRow("family 3 checked") << 305 << 305 << true << false << 0;
    QTest::newRow("no file version") << 605 << 0 << true << false << 0;
}

void TestFirmwareFile::versionRule() {
    QFETCH(int, ecu);
    QFETCH(int, file);
    QFETCH(bool, check);
    QFETCH(bool, accepted);
    QFETCH(int, low);
    const auto refusal = FirmwareCheck::versionRefusal(ecu, file, check);
    QCOMPARE(!refusal.has_value(), accepted);
    if (refusal) {
        QCOMPARE(refusal->family, ecu / 100);
        QCOMPARE(refusal->low, low);
        QCOMPARE(refusal->high, low == 0 ? 9 : 99);
    }
}

void TestFirmwareFile::refusalTexts() {
    const QByteArray image = FirmwareFileBuilder::typical('L', QStringLiteral("6.12"));
    const FirmwareFile file = FirmwareFile::parse(image);
    const QString path = QStringLiteral("/hex/fw_.hex");

    const auto version = FirmwareCheck::check(file, path, 'L', 605, true, english);
    QVERIFY(!version.accepted);
    QCOMPARE(version.message,
             QStringLiteral("Not compatible system and HEX file /hex/fw_.hex\n"
                            "It is possible to download the program into ECU to beginning with "
                            "versions 6.00 and up to 6.09"));
    QVERIFY(FirmwareCheck::check(file, path, 'L', 615, true, english).accepted);

    const auto device = FirmwareCheck::check(file, path, 'V', 615, true, english);
    QCOMPARE(device.message, QStringLiteral("Not compatible system and HEX file /hex/fw_.hex"));

    QByteArray bad = image;
    bad[bad.size() - 1] = char(bad.back() + 1);
    // ECU version 0 takes the version rule out of play, so the damaged sum alone causes this
    // refusal. It gets the same text as a foreign device, while the image cut short below gets the
    // file error text with the path at its end.
    const auto sum = FirmwareCheck::check(FirmwareFile::parse(bad), path, 'L', 0, true, english);
    QCOMPARE(sum.message, device.message);

    const auto cut =
        FirmwareCheck::check(FirmwareFile::parse(image.chopped(1)), path, 'L', 0, true, english);
    QVERIFY(!cut.accepted);
    QVERIFY(cut.message.endsWith(path));
    QVERIFY(cut.message.startsWith(english(QStringLiteral("Loader_File_Error"))));
}

QTEST_GUILESS_MAIN(TestFirmwareFile)
#include "tst_firmwarefile.moc"
