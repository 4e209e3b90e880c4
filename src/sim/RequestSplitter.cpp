/*
 * Buffers incoming bytes and cuts checked frames off the front. Each round of next() returns a
 * frame, waits for more bytes or drops one byte, so the loop always ends.
 */
#include "RequestSplitter.h"

#include "link/Frame.h"

RequestSplitter::RequestSplitter(LengthRule rule)
    : m_rule(std::move(rule)) {}

void RequestSplitter::append(QByteArrayView bytes) {
    m_buffer.append(bytes.data(), bytes.size());
}

std::optional<QByteArray> RequestSplitter::next() {
    while (m_buffer.size() >= 2) {
        const int length =
            m_rule(static_cast<quint8>(m_buffer.at(0)), static_cast<quint8>(m_buffer.at(1)));
        // Tested before the range check, which would take -1 for a bad length.
        if (length == ScanEntries) {
            if (auto frame = takeScanned())
                return frame;
            // A longer scan could still match until the buffer holds the maximum length; after
            // that this start is given up.
            if (m_buffer.size() < Frame::MaxLength)
                return std::nullopt;
            dropFirstByte();
            continue;
        }
        if (length < 3 || length > Frame::MaxLength) {
            dropFirstByte();
            continue;
        }
        if (m_buffer.size() < length)
            return std::nullopt;
        const QByteArray frame = m_buffer.first(length);
        if (Frame::hasValidChecksum(frame)) {
            m_buffer.remove(0, length);
            return frame;
        }
        dropFirstByte();
    }
    return std::nullopt;
}

std::optional<QByteArray> RequestSplitter::takeScanned() {
    // Tries 6, 9, 12 and so on, so the shortest match wins.
    for (qsizetype length = 6; length <= m_buffer.size() && length <= Frame::MaxLength;
         length += 3) {
        if (Frame::hasValidChecksum(QByteArrayView(m_buffer).first(length))) {
            const QByteArray frame = m_buffer.first(length);
            m_buffer.remove(0, length);
            return frame;
        }
    }
    return std::nullopt;
}
