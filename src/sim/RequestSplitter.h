#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <functional>
#include <optional>

// Cuts the byte stream from the PC into request frames. Requests do not carry their length, so
// a rule gives it from the first two bytes (address, command). A frame with a wrong checksum,
// or a byte that cannot start a frame, costs one byte and the search goes on from the next.
class RequestSplitter {
public:
    // Length rule results besides a length of 3 .. Frame::MaxLength.
    static constexpr int NotAFrame = 0;
    // Length unknown: take the shortest 3k + 3 whose checksum holds.
    static constexpr int ScanEntries = -1;

    using LengthRule = std::function<int(quint8 address, quint8 command)>;

    explicit RequestSplitter(LengthRule rule);

    void append(QByteArrayView bytes);
    // The next complete frame, if the buffer holds one.
    std::optional<QByteArray> next();
    // Forgets a partial frame (a gap on the line).
    void clear() { m_buffer.clear(); }
    qsizetype pending() const { return m_buffer.size(); }

private:
    std::optional<QByteArray> takeScanned();
    void dropFirstByte() { m_buffer.remove(0, 1); }

    LengthRule m_rule;
    QByteArray m_buffer;
};
