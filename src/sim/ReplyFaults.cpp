/*
 * Counts replies and damages those whose number is a multiple of a fault's setting; delayMs is
 * only stored here.
 */
#include "ReplyFaults.h"

ReplyFaults::ReplyFaults(quint32 seed)
    : m_random(seed == 0 ? 7 : seed) {}

void ReplyFaults::setSettings(const Settings &settings) {
    m_settings = settings;
    // Counting restarts, so with dropEvery 3 the third reply from now is the first one lost.
    m_count = 0;
}

void ReplyFaults::reset() {
    setSettings({});
}

std::optional<QByteArray> ReplyFaults::apply(QByteArray reply) {
    ++m_count;
    if (hits(m_settings.dropEvery, m_count))
        return std::nullopt;
    // The XOR value isn't zero, so the last byte always changes.
    if (hits(m_settings.corruptEvery, m_count) && !reply.isEmpty())
        reply.back() = static_cast<char>(static_cast<quint8>(reply.back()) ^ 0x5A);
    if (hits(m_settings.noiseEvery, m_count)) {
        QByteArray noise;
        for (int i = 0; i < m_settings.noiseBytes; ++i) {
            m_random = m_random * 1664525u + 1013904223u;
            noise.append(static_cast<char>(m_random >> 24));
        }
        reply.prepend(noise);
    }
    return reply;
}
