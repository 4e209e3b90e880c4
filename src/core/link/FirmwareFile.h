#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// A firmware file as the boot loader takes it: byte 0 the device letter, then records up to
// the end of the file. Each record is a header byte h, then its bytes by kind:
//   short (128):     h 0xF0 ... 0xFF, L = h & 0x0F, L data bytes, check byte
//   plain (64):      h bit 7 clear,   L = B + 2,    L data bytes, check byte
//   scrambled (192): h bit 7 set,     L = B + 2,    key byte, L scrambled data bytes
// with B = h & 0x7F, except that "L" and "V" devices take B = 32 (plain) or 96 (scrambled)
// when bits 5 and 6 of h are both set. A record is sound when the 8-bit sum of its (unscrambled)
// data equals its check byte; the key byte is a scrambled record's check byte.
class FirmwareFile {
public:
    enum Kind : std::uint8_t { Plain = 64, Short = 128, Scrambled = 192 };

    struct Record {
        Kind kind = Plain;
        qsizetype offset = 0; // file position of the header byte
        QByteArray data;      // the L data bytes as stored (scrambled ones stay scrambled)
        std::uint8_t check = 0;

        int length() const { return int(data.size()); }
        // Bytes of the body frame: address, command, data, (key,) checksum.
        int bodyFrameLength() const { return length() + (kind == Scrambled ? 4 : 3); }
        // Bytes the record takes in the file.
        int fileBytes() const { return length() + 2; }
    };

    // The description an "L" or "V" file carries in a plain record that starts 0, 255.
    struct Info {
        QString name;
        QString date;
        QString version; // d.dd
        int versionCode = 0;
    };

    enum class Problem {
        None,
        Unreadable, // missing, a folder, or no read access
        Empty,
        Truncated, // the file ends inside a record
        NoRecords, // a device letter and nothing to load
        BadSum,    // a record's sum differs from its check byte
        BadInfo,   // the information record's version is not d.dd
    };

    static Kind kindOf(std::uint8_t header);
    static int dataLength(std::uint8_t header, char device);
    static bool hasInfoRecord(char device) { return device == 'L' || device == 'V'; }
    static std::uint8_t sum(QByteArrayView bytes);
    // The data bytes a record's sum is taken over.
    static QByteArray plainData(const Record &record);

    // The whole file, read and checked; never throws, whatever the bytes.
    static FirmwareFile parse(const QByteArray &bytes);
    static FirmwareFile read(const QString &path);

    Problem problem() const { return m_problem; }
    bool isSound() const { return m_problem == Problem::None; }
    // File position of the record that ended the check (Truncated, BadSum, BadInfo).
    qsizetype problemOffset() const { return m_problemOffset; }
    char device() const { return m_device; }
    qsizetype size() const { return m_size; }
    const QList<Record> &records() const { return m_records; }
    const std::optional<Info> &info() const { return m_info; }

private:
    bool readRecord(const QByteArray &bytes, qsizetype &pos);
    void fail(Problem problem, qsizetype offset);
    static std::optional<Info> infoOf(const QByteArray &data);

    Problem m_problem = Problem::None;
    qsizetype m_problemOffset = 0;
    char m_device = 0;
    qsizetype m_size = 0;
    QList<Record> m_records;
    std::optional<Info> m_info;
};
