/*
 * Builds each reply from the length replyLength() gives and a zeroed payload overlaid with the
 * configured bytes. Requests that are too short or fail the checksum get no answer, are not
 * recorded and leave the drop and corrupt counters alone.
 */
#include "ScriptedEcu.h"

#include "link/Frame.h"

int ScriptedEcu::replyLength(int address, int command) const {
    if (address != Frame::EcuAddress)
        return 3;
    switch (command) {
    case 33:
        return 4;
    case 48:
        // The extra three are address, command and checksum, so 72 payload bytes make a 75-byte
        // reply.
        return identificationLength + 3;
    case 49:
        return liveDataLength + 3;
    case 50:
        return 67;
    case 51:
    case 52:
        return 11;
    case 53:
        return parameterBlockLength + 3;
    case 54:
        return 57;
    case 55:
        return correctionLength;
    case 62:
        return parameterBlock2Length + 3;
    case 160:
        return 131;
    default:
        return 3;
    }
}

QByteArray ScriptedEcu::answer(const QByteArray &request) {
    if (request.size() < 3 || !Frame::hasValidChecksum(request))
        return {};
    const auto address = static_cast<std::uint8_t>(request[0]);
    const auto command = static_cast<std::uint8_t>(request[1]);
    m_commands.append(command);
    // The command is already recorded, so a dropped request still shows in commands().
    if (m_drop > 0) {
        --m_drop;
        return {};
    }
    QByteArray payload(replyLength(address, command) - 3, '\0');
    if (address == Frame::EcuAddress && command == 33)
        payload[0] = static_cast<char>(identificationLength);
    const QByteArray configured = m_payloads.value(command);
    // Command 51 has 11 - 3 = 8 payload bytes: three configured bytes leave five zeros, and a
    // ninth would be cut off.
    payload.replace(0, std::min(configured.size(), payload.size()),
                    configured.left(payload.size()));
    QByteArray reply = Frame::make(address, command, payload);
    if (m_corrupt > 0) {
        --m_corrupt;
        reply[reply.size() - 1] = static_cast<char>(reply.back() + 1);
    }
    return reply;
}
