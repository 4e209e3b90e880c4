/*
 * Checks how trace samples are turned into files and back. A sample is eight signed 16-bit values,
 * 16 bytes little endian, with value 4 written and read as zero. The helpers build sample k from k
 * alone, so a test can write a run of samples and recompute what a part of the file should hold.
 * Odd and foreign files are written as plain bytes, past the writer, and a size limit makes
 * writing fail.
 */
#include "FileSizeLimit.h"
#include "scope/OscFileReader.h"
#include "scope/OscFileWriter.h"
#include "scope/Record_Buffer.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Value 4 is zero because the writer stores zero there; another number would break the comparisons
// after a round trip. The fourth value is negative so the sign is covered too.
TraceSample sample(int k) {
    TraceSample s;
    s.values = {qint16(800 + k), qint16(350 + k),  qint16(400 + k), qint16(-12 - k), 0,
                qint16(120 + k), qint16(1380 - k), qint16(45 + k)};
    return s;
}

QList<TraceSample> samples(int first, int count) {
    QList<TraceSample> out;
    for (int k = first; k < first + count; ++k)
        out.append(sample(k));
    return out;
}

QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestOscFile : public QObject {
    Q_OBJECT
private slots:
    void layoutIsLittleEndianWithTheReservedValueZero();
    void roundTripThroughTheFile();
    void readerTakesWholeSamplesOnly_data();
    void readerTakesWholeSamplesOnly();
    void randomBytesDecodeWithoutFault();
    void readsTheWindowOnly();
    void appendGoesAfterTheLastByte();
    void replaceKeepsTheOldFileUntilWritten();
    void failedAppendLeavesTheFileAsItWas();
    void unreadableFileSaysWhy();
    void recordBufferIsFullAtOneBlock();
};

void TestOscFile::layoutIsLittleEndianWithTheReservedValueZero() {
    TraceSample s;
    // Low byte first: 0x0102 becomes 02 01, -2 becomes fe ff and -32768 becomes 00 80. The 1234
    // sits at value 4, so it comes out as 00 00.
    s.values = {0x0102, -2, 0x7fff, -32768, 1234, 5, 6, 7};
    const QByteArray bytes = OscFileWriter::encode({s});
    QCOMPARE(bytes.size(), 16);
    QCOMPARE(bytes.toHex(), QByteArray("0201feffff7f00800000050006000700"));
    // Another writer's value 4 is ignored.
    QByteArray foreign = bytes;
    foreign[8] = 0x11;
    foreign[9] = 0x22;
    const TraceSample back = OscFileReader::decode(foreign).value(0);
    QCOMPARE(back.values[TraceSample::Reserved], qint16(0));
    // s still holds 1234 here, which decoding does not return.
    s.values[TraceSample::Reserved] = 0;
    QCOMPARE(back, s);
    // Injection times never count as negative.
    QCOMPARE(back.channel(TraceSample::ChRpm), 0x0102);
    // The stored -2 is read as unsigned, 65534, while the temperature below keeps its sign.
    QCOMPARE(back.channel(TraceSample::ChGas), 0xfffe);
    QCOMPARE(back.channel(TraceSample::ChTempAux1), -32768);
}

void TestOscFile::roundTripThroughTheFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("trip.osc");
    const QList<TraceSample> written = samples(0, 250);
    QCOMPARE(OscFileWriter::write(path, written, OscFileWriter::Mode::Replace).status,
             OscFileWriter::Status::Written);
    QCOMPARE(QFileInfo(path).size(), 250 * 16);
    OscFileReader reader;
    QVERIFY(reader.open(path));
    QCOMPARE(reader.sampleCount(), 250);
    // Asking for more than the file holds gives what is there: 250 samples, not a failure.
    QCOMPARE(reader.read(0, 1000), written);
}

void TestOscFile::readerTakesWholeSamplesOnly_data() {
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("whole");
    QTest::newRow("empty") << 0 << 0;
    QTest::newRow("less than one sample") << 15 << 0;
    QTest::newRow("one") << 16 << 1;
    // 55 bytes: three samples take 48, and the 7 left over are ignored.
    QTest::newRow("incomplete last") << 16 * 3 + 7 << 3;
    QTest::newRow("one byte short of a block") << 1599 << 99;
}

void TestOscFile::readerTakesWholeSamplesOnly() {
    QFETCH(int, bytes);
    QFETCH(int, whole);
    QTemporaryDir dir;
    const QString path = dir.filePath("odd.osc");
    writeBytes(path, OscFileWriter::encode(samples(0, 100)).left(bytes));
    OscFileReader reader;
    QVERIFY(reader.open(path));
    QCOMPARE(reader.sampleCount(), whole);
    QCOMPARE(reader.read(0, 200), samples(0, whole));
    // Past the last whole sample nothing is read.
    QVERIFY(reader.read(whole, 10).isEmpty());
}

void TestOscFile::randomBytesDecodeWithoutFault() {
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator random(7);
    QByteArray bytes(16 * 40 + 9, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(random.bounded(256));
    const QList<TraceSample> decoded = OscFileReader::decode(bytes);
    QCOMPARE(decoded.size(), 40);
    // Written back (value 4 as 0), the samples decode to themselves.
    QCOMPARE(OscFileReader::decode(OscFileWriter::encode(decoded)), decoded);
}

void TestOscFile::readsTheWindowOnly() {
    QTemporaryDir dir;
    const QString path = dir.filePath("window.osc");
    writeBytes(path, OscFileWriter::encode(samples(0, 500)));
    OscFileReader reader;
    QVERIFY(reader.open(path));
    QCOMPARE(reader.read(320, 101), samples(320, 101));
    // Samples 450 to 499 are the last 50; the window is cut at the end of the file.
    QCOMPARE(reader.read(450, 101), samples(450, 50));
    QVERIFY(reader.read(-1, 5).isEmpty());
}

void TestOscFile::appendGoesAfterTheLastByte() {
    QTemporaryDir dir;
    const QString path = dir.filePath("append.osc");
    // A file of another writer that ends in an incomplete sample keeps its bytes.
    const QByteArray old = OscFileWriter::encode(samples(0, 3)) + QByteArray("xyz");
    writeBytes(path, old);
    QCOMPARE(OscFileWriter::write(path, samples(10, 100), OscFileWriter::Mode::Append).status,
             OscFileWriter::Status::Written);
    QCOMPARE(OscFileWriter::write(path, samples(110, 5), OscFileWriter::Mode::Append).status,
             OscFileWriter::Status::Written);
    const QByteArray now = readAll(path);
    QCOMPARE(now.size(), old.size() + 105 * 16);
    QVERIFY(now.startsWith(old));
    // Samples 10 to 109 and 110 to 114 join without a gap, so one run of 105 describes both
    // appends.
    QCOMPARE(now.mid(old.size()), OscFileWriter::encode(samples(10, 105)));
    // A missing file is created by an append.
    const QString fresh = dir.filePath("fresh.osc");
    QCOMPARE(OscFileWriter::write(fresh, samples(0, 2), OscFileWriter::Mode::Append).status,
             OscFileWriter::Status::Written);
    QCOMPARE(readAll(fresh), OscFileWriter::encode(samples(0, 2)));
}

void TestOscFile::replaceKeepsTheOldFileUntilWritten() {
    QTemporaryDir dir;
    const QString path = dir.filePath("old.osc");
    writeBytes(path, OscFileWriter::encode(samples(0, 200)));
    // Nothing to write: the old recording stays.
    QCOMPARE(OscFileWriter::write(path, {}, OscFileWriter::Mode::Replace).status,
             OscFileWriter::Status::Written);
    QCOMPARE(QFileInfo(path).size(), 200 * 16);
    QCOMPARE(OscFileWriter::write(path, samples(7, 4), OscFileWriter::Mode::Replace).status,
             OscFileWriter::Status::Written);
    // The file shrinks from 3200 to 64 bytes, so no tail of the old recording is left.
    QCOMPARE(readAll(path), OscFileWriter::encode(samples(7, 4)));
}

void TestOscFile::failedAppendLeavesTheFileAsItWas() {
    QTemporaryDir dir;
    const QString path = dir.filePath("full.osc");
    const QByteArray old = OscFileWriter::encode(samples(0, 10));
    writeBytes(path, old);
    // Declared outside the block so they can be checked once the limit has gone out of scope.
    OscFileWriter::Result appended, replaced;
    {
        // The disk is full after a few hundred bytes.
        FileSizeLimit limit(512);
        // Append would need 1760 bytes and replace 1600, both over the limit of 512, so neither
        // can finish.
        appended = OscFileWriter::write(path, samples(20, 100), OscFileWriter::Mode::Append);
        replaced = OscFileWriter::write(path, samples(20, 100), OscFileWriter::Mode::Replace);
    }
    QCOMPARE(appended.status, OscFileWriter::Status::Failed);
    QVERIFY(!appended.error.isEmpty());
    QCOMPARE(replaced.status, OscFileWriter::Status::Failed);
    // The old 160 bytes are unchanged: no part of the 100 samples stays behind.
    QCOMPARE(readAll(path), old);
    // No temporary file of the failed replace is left in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"full.osc"});
}

void TestOscFile::unreadableFileSaysWhy() {
    QTemporaryDir dir;
    OscFileReader reader;
    QVERIFY(!reader.open(dir.filePath("missing.osc")));
    QVERIFY(!reader.errorString().isEmpty());
    QVERIFY(reader.read(0, 10).isEmpty());
    const QString path = dir.filePath("missing/folder/rec.osc");
    // Append creates a missing file but not its missing folders.
    const auto result = OscFileWriter::write(path, samples(0, 1), OscFileWriter::Mode::Append);
    QCOMPARE(result.status, OscFileWriter::Status::Failed);
}

void TestOscFile::recordBufferIsFullAtOneBlock() {
    Record_Buffer buffer;
    for (int k = 0; k < 99; ++k)
        QVERIFY(!buffer.add(sample(k)));
    // add() returns true with the 100th sample, which tells the caller that the block is complete.
    // The buffer does not empty itself: all 100 are still there until clear().
    QVERIFY(buffer.add(sample(99)));
    QCOMPARE(buffer.count(), Record_Buffer::BlockSamples);
    QCOMPARE(buffer.samples(), samples(0, 100));
    buffer.clear();
    QVERIFY(buffer.isEmpty());
}

QTEST_GUILESS_MAIN(TestOscFile)
#include "tst_oscfile.moc"
