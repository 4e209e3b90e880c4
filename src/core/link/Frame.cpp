/*
 * Builds frames and checks them with the same byte sum, so a frame from make passes
 * hasValidChecksum.
 */
#include "Frame.h"

namespace Frame {

std::uint8_t checksum(QByteArrayView bytes) {
    std::uint8_t sum = 0;
    for (const char byte : bytes)
        sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(byte));
    return sum;
}

QByteArray make(std::uint8_t address, std::uint8_t command, QByteArrayView payload) {
    QByteArray frame;
    frame.reserve(payload.size() + 3);
    frame.append(static_cast<char>(address));
    frame.append(static_cast<char>(command));
    frame.append(payload.data(), payload.size());
    // The sum is taken before the append, so it excludes itself: address 29 and command 48 without
    // payload end in 77.
    frame.append(static_cast<char>(checksum(frame)));
    return frame;
}

bool hasValidChecksum(QByteArrayView frame) {
    if (frame.size() < 3)
        return false;
    return checksum(frame.first(frame.size() - 1)) == static_cast<std::uint8_t>(frame.back());
}

} // namespace Frame
