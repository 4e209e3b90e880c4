#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// Writes firmware files for tests, benchmarks and the simulator: records of each kind, their sums,
// scrambled records made with the exact inverse of the program's unscrambling, and the information
// record of "L" and "V" files.
class FirmwareFileBuilder {
public:
    explicit FirmwareFileBuilder(char device)
        : m_bytes(1, device) {}

    // 0 ... 15 data bytes.
    FirmwareFileBuilder &shortRecord(const QByteArray &data);
    // 2 ... 97 data bytes (34 takes the long header of "L" and "V" files).
    FirmwareFileBuilder &plainRecord(const QByteArray &data);
    // 2 ... 97 data bytes (98 takes the long header of "L" and "V" files).
    FirmwareFileBuilder &scrambledRecord(const QByteArray &data);
    FirmwareFileBuilder &infoRecord(const QString &name, const QString &date,
                                    const QString &version);
    // Any bytes, for broken files.
    FirmwareFileBuilder &raw(const QByteArray &bytes);

    // A file of about size bytes with every record kind, the information record first
    // ("L"/"V") and deterministic data from seed.
    static QByteArray typical(char device, const QString &version, int size = 600,
                              std::uint32_t seed = 1);
    static QByteArray pattern(int length, std::uint32_t seed);

    QByteArray bytes() const { return m_bytes; }
    int recordCount() const { return m_records; }

private:
    bool longHeaders() const { return m_bytes[0] == 'L' || m_bytes[0] == 'V'; }

    QByteArray m_bytes;
    int m_records = 0;
};
