/*
 * Assembles a firmware file in memory, starting from the device letter that the constructor stores
 * as the first byte. The record calls append a header byte, the data and a checksum byte and
 * return the builder, so they chain in file order. typical() runs through the record kinds in a
 * fixed cycle, filling them from pattern(), which repeats its bytes for an equal seed.
 */
#include "FirmwareFileBuilder.h"

#include "link/FirmwareFile.h"
#include "link/FirmwareScrambler.h"

namespace {

// The size infoRecord() produces: 2 + 15 + 1 + 10 + 2 + 4 = 34 bytes.
constexpr int LongPlainLength = 34;
constexpr int LongScrambledLength = 98;

// Returns exactly length bytes: short text is filled with spaces and long text is cut, so the
// fields after it keep their offsets.
QByteArray padded(const QString &text, int length) {
    return text.toLatin1().leftJustified(length, ' ', true);
}

} // namespace

FirmwareFileBuilder &FirmwareFileBuilder::shortRecord(const QByteArray &data) {
    Q_ASSERT(data.size() <= 15);
    // The size sits in the low four bits: 3 data bytes give 0xF3. 16 would give 0xF0, the header
    // of an empty record.
    m_bytes.append(char(0xF0 | data.size()));
    m_bytes.append(data);
    m_bytes.append(char(FirmwareFile::sum(data)));
    ++m_records;
    return *this;
}

FirmwareFileBuilder &FirmwareFileBuilder::plainRecord(const QByteArray &data) {
    // The header counts from two data bytes: 20 bytes give 0x12. In "L" and "V" files 34 bytes
    // give 0x60 instead of 0x20.
    const int b = int(data.size()) - 2;
    std::uint8_t header = std::uint8_t(b);
    if (longHeaders() && data.size() == LongPlainLength)
        header = 0x60;
    Q_ASSERT(b >= 0 && b < (longHeaders() ? 0x60 : 0x80));
    m_bytes.append(char(header));
    m_bytes.append(data);
    m_bytes.append(char(FirmwareFile::sum(data)));
    ++m_records;
    return *this;
}

FirmwareFileBuilder &FirmwareFileBuilder::scrambledRecord(const QByteArray &data) {
    const int b = int(data.size()) - 2;
    std::uint8_t header = std::uint8_t(0x80 | b);
    if (longHeaders() && data.size() == LongScrambledLength)
        header = 0xE0;
    Q_ASSERT(b >= 0 && b < (longHeaders() ? 0x60 : 0x70));
    // The sum is taken before scrambling and serves as the key too, so no sum follows the data.
    const std::uint8_t key = FirmwareFile::sum(data);
    m_bytes.append(char(header));
    m_bytes.append(char(key));
    m_bytes.append(FirmwareScrambler::scramble(data, key));
    ++m_records;
    return *this;
}

FirmwareFileBuilder &FirmwareFileBuilder::infoRecord(const QString &name, const QString &date,
                                                     const QString &version) {
    QByteArray data;
    data.append(char(0));
    data.append(char(255));
    data.append(padded(name, 15));
    data.append(char(0));
    data.append(padded(date, 10));
    data.append(2, char(0));
    // Starts at offset 30, where SimBootLoader looks for the version.
    data.append(padded(version, 4));
    return plainRecord(data);
}

FirmwareFileBuilder &FirmwareFileBuilder::raw(const QByteArray &bytes) {
    m_bytes.append(bytes);
    return *this;
}

QByteArray FirmwareFileBuilder::pattern(int length, std::uint32_t seed) {
    QByteArray out(length, '\0');
    std::uint32_t x = seed * 2654435761u + 1;
    for (int i = 0; i < length; ++i) {
        x = x * 1664525u + 1013904223u;
        // Takes the top byte because the low bits of such a generator repeat after a short cycle.
        out[i] = char(x >> 24);
    }
    return out;
}

QByteArray FirmwareFileBuilder::typical(char device, const QString &version, int size,
                                        std::uint32_t seed) {
    FirmwareFileBuilder builder(device);
    if (builder.longHeaders())
        builder.infoRecord(QStringLiteral("TEST FIRMWARE"), QStringLiteral("01.02.2026"), version);
    const bool longs = builder.longHeaders();
    int n = 0;
    // The size is checked before a record is added, so the last one may run past it.
    while (builder.m_bytes.size() < size) {
        const std::uint32_t s = seed * 1000 + std::uint32_t(n);
        switch (n % 4) {
        case 0:
            builder.shortRecord(pattern(1 + n % 15, s));
            break;
        case 1:
            builder.plainRecord(pattern(longs && n % 8 == 1 ? LongPlainLength : 20 + n % 60, s));
            break;
        case 2:
            builder.scrambledRecord(
                pattern(longs && n % 8 == 2 ? LongScrambledLength : 10 + n % 80, s));
            break;
        default:
            builder.shortRecord(QByteArray());
            break;
        }
        ++n;
    }
    return builder.m_bytes;
}
