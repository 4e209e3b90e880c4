/*
 * Takes firmware records in two steps: a header frame announces the kind and frame length, then
 * one body frame of that length delivers the data. An empty reply means silence. Accepted bodies
 * are kept, and a plain information record also leaves its version for takeFlashedVersion().
 */
#include "SimBootLoader.h"

#include "link/FirmwareFile.h"
#include "link/FirmwareScrambler.h"
#include "link/Frame.h"

#include <utility>

namespace {
constexpr quint8 Connect = 129;
constexpr quint8 Header = 131;
constexpr quint8 Body = 134;
constexpr quint8 Scrambled = 192;
// After two marker bytes, a 15-byte name, a zero, a 10-byte date and two zeros: 2 + 15 + 1 + 10 +
// 2 = 30.
constexpr int InfoVersionAt = 30;
constexpr int InfoVersionLength = 4;
} // namespace

std::optional<QString> SimBootLoader::takeFlashedVersion() {
    return std::exchange(m_flashedVersion, std::nullopt);
}

bool SimBootLoader::accept(const QByteArray &body) {
    if (m_kind == Scrambled) {
        // In the frame the key follows the scrambled data, while the file has it in front.
        const auto key = body.isEmpty() ? 0 : static_cast<quint8>(body.back());
        if (body.isEmpty() ||
            FirmwareFile::sum(FirmwareScrambler::unscramble(body.chopped(1), key)) != key) {
            ++m_refused;
            return false;
        }
    } else if (body.size() >= InfoVersionAt + InfoVersionLength &&
               static_cast<quint8>(body[0]) == 0 && static_cast<quint8>(body[1]) == 255) {
        m_flashedVersion = QString::fromLatin1(body.mid(InfoVersionAt, InfoVersionLength));
    }
    return true;
}

QByteArray SimBootLoader::handle(const QByteArray &frame) {
    const auto command = static_cast<quint8>(frame.at(1));
    switch (command) {
    case Connect: {
        m_bodyLength = 0;
        const char payload[] = {static_cast<char>(bootVersion), deviceLetter};
        return Frame::make(Frame::LoaderAddress, Connect, QByteArrayView(payload, 2));
    }
    case Header:
        if (frame.size() != 5)
            return {};
        m_kind = static_cast<quint8>(frame.at(2)) & 0xC0;
        // Length of the whole body frame: 37 announces 34 body bytes plus address, command and
        // checksum.
        m_bodyLength = static_cast<quint8>(frame.at(3));
        return Frame::make(Frame::LoaderAddress, Header);
    case Body: {
        if (m_bodyLength == 0 || frame.size() != m_bodyLength)
            return {};
        // Cleared before the check, so a refused body needs a new header too.
        m_bodyLength = 0;
        const QByteArray body = frame.mid(2, frame.size() - 3);
        if (!accept(body))
            return {};
        m_records.append({m_kind, body});
        return Frame::make(Frame::LoaderAddress, Body);
    }
    default:
        return {};
    }
}
