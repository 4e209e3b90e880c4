/*
 * Splits a firmware file into records and checks each one. parse() takes the device letter, then
 * readRecord() cuts one record at pos, checks its sum and moves pos on, until the bytes run out.
 * The first fault stops the work through fail(), and the records before it stay in the list, so
 * callers must look at problem() or isSound() before using records().
 */
#include "FirmwareFile.h"

#include "link/FirmwareScrambler.h"

#include <QFile>
#include <QFileInfo>

namespace {

constexpr std::uint8_t ShortHeader = 0xF0;
constexpr std::uint8_t BothBits5And6 = 0x60;
constexpr int LongPlainB = 32;
constexpr int LongScrambledB = 96;

// Positions (from 0) of the information record's fields within the record's data.
constexpr int InfoNameAt = 2;
constexpr int InfoNameLength = 15;
constexpr int InfoDateAt = 18;
constexpr int InfoDateLength = 10;
constexpr int InfoVersionAt = 30;
constexpr int InfoVersionLength = 4;

QString field(const QByteArray &data, int at, int length) {
    return QString::fromLatin1(data.mid(at, length));
}

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

FirmwareFile::Kind FirmwareFile::kindOf(std::uint8_t header) {
    // Short is tested first because its headers also have bit 7 set and would pass for Scrambled.
    if (header >= ShortHeader)
        return Short;
    return (header & 0x80) ? Scrambled : Plain;
}

int FirmwareFile::dataLength(std::uint8_t header, char device) {
    const Kind kind = kindOf(header);
    if (kind == Short)
        return header & 0x0F;
    int b = header & 0x7F;
    // Header 0x65 gives 101 + 2 = 103 data bytes on other devices but 32 + 2 = 34 on an L or V
    // device.
    if ((header & BothBits5And6) == BothBits5And6 && hasInfoRecord(device))
        b = kind == Plain ? LongPlainB : LongScrambledB;
    return b + 2;
}

std::uint8_t FirmwareFile::sum(QByteArrayView bytes) {
    std::uint8_t total = 0;
    for (const char b : bytes)
        total = std::uint8_t(total + std::uint8_t(b));
    return total;
}

QByteArray FirmwareFile::plainData(const Record &record) {
    return record.kind == Scrambled ? FirmwareScrambler::unscramble(record.data, record.check)
                                    : record.data;
}

FirmwareFile FirmwareFile::read(const QString &path) {
    FirmwareFile file;
    QFile in(path);
    if (QFileInfo(path).isDir() || !in.open(QIODevice::ReadOnly)) {
        file.fail(Problem::Unreadable, 0);
        return file;
    }
    const QByteArray bytes = in.readAll();
    // readAll() has no failure result of its own, so a read that broke off shows only here;
    // without this test the partial bytes would be parsed.
    if (in.error() != QFileDevice::NoError) {
        file.fail(Problem::Unreadable, 0);
        return file;
    }
    return parse(bytes);
}

FirmwareFile FirmwareFile::parse(const QByteArray &bytes) {
    FirmwareFile file;
    file.m_size = bytes.size();
    if (bytes.isEmpty()) {
        file.fail(Problem::Empty, 0);
        return file;
    }
    file.m_device = bytes[0];
    qsizetype pos = 1;
    // Each good record moves pos by at least 2, even one with no data, so the loop ends.
    while (pos < bytes.size()) {
        if (!file.readRecord(bytes, pos))
            return file;
    }
    if (file.m_records.isEmpty())
        file.fail(Problem::NoRecords, 1);
    return file;
}

bool FirmwareFile::readRecord(const QByteArray &bytes, qsizetype &pos) {
    Record record;
    record.offset = pos;
    const auto header = std::uint8_t(bytes[pos]);
    record.kind = kindOf(header);
    const int length = dataLength(header, m_device);
    // The 2 are the header and the check or key byte; testing here keeps the indexing below inside
    // the file.
    if (bytes.size() - pos < qsizetype(length) + 2) {
        fail(Problem::Truncated, pos);
        return false;
    }
    if (record.kind == Scrambled) {
        record.check = std::uint8_t(bytes[pos + 1]);
        record.data = bytes.mid(pos + 2, length);
    } else {
        record.data = bytes.mid(pos + 1, length);
        record.check = std::uint8_t(bytes[pos + 1 + length]);
    }
    const QByteArray data = plainData(record);
    if (sum(data) != record.check) {
        fail(Problem::BadSum, pos);
        return false;
    }
    if (record.kind == Plain && hasInfoRecord(m_device) && data.size() >= 2 &&
        std::uint8_t(data[0]) == 0 && std::uint8_t(data[1]) == 255) {
        // A later information record replaces the one before it.
        m_info = infoOf(data);
        if (!m_info) {
            fail(Problem::BadInfo, pos);
            return false;
        }
    }
    pos += record.fileBytes();
    m_records.append(record);
    return true;
}

std::optional<FirmwareFile::Info> FirmwareFile::infoOf(const QByteArray &data) {
    Info info;
    info.name = field(data, InfoNameAt, InfoNameLength);
    info.date = field(data, InfoDateAt, InfoDateLength);
    // mid() returns fewer characters when the data is too short, so the size test below also
    // catches a record that ends before position 34.
    info.version = field(data, InfoVersionAt, InfoVersionLength);
    const QString &v = info.version;
    // A version that is not d.dd would load against a wrong family: refuse the file.
    if (v.size() != InfoVersionLength || !isDigit(v[0]) || !isDigit(v[2]) || !isDigit(v[3]))
        return std::nullopt;
    // 4.12 gives 412, the family x 100 + minor form that the version check takes apart again.
    info.versionCode = 100 * v[0].digitValue() + 10 * v[2].digitValue() + v[3].digitValue();
    return info;
}

void FirmwareFile::fail(Problem problem, qsizetype offset) {
    m_problem = problem;
    m_problemOffset = offset;
}
