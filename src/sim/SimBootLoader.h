#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The ECU's boot loader at address 253: answers the connect request and takes firmware records
// as a header frame followed by a body frame. It keeps what it received so tests can compare
// it with the file that was sent. A scrambled record whose unscrambled sum differs from its key
// byte is not acknowledged, as the real boot loader refuses it.
class SimBootLoader {
public:
    struct Record {
        quint8 kind = 0; // 64 plain, 128 short, 192 scrambled
        QByteArray body; // bytes 2 .. n-2 of the body frame
    };

    quint8 bootVersion = 17;
    char deviceLetter = 'L';

    // Reply to a checked frame addressed to 253, or an empty array when none is due.
    QByteArray handle(const QByteArray &frame);
    // Length of the body frame announced by the last header, 0 when none is awaited.
    int awaitedBodyLength() const { return m_bodyLength; }

    const QList<Record> &records() const { return m_records; }
    void clearRecords() { m_records.clear(); }
    // Scrambled records refused for a wrong sum.
    int refusedRecords() const { return m_refused; }
    // The version (d.dd) of the information record last received, taken once: the ECU runs
    // it when its application answers again.
    std::optional<QString> takeFlashedVersion();

private:
    bool accept(const QByteArray &body);

    int m_bodyLength = 0;
    quint8 m_kind = 0;
    QList<Record> m_records;
    int m_refused = 0;
    std::optional<QString> m_flashedVersion;
};
