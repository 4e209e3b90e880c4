#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>

// Frames on the wire: byte 0 address, byte 1 command, payload, last byte the sum modulo 256
// of every byte before it. Shared by the link and the simulated ECU.
namespace Frame {

inline constexpr std::uint8_t EcuAddress = 29;
inline constexpr std::uint8_t LoaderAddress = 253;
inline constexpr int MaxLength = 1024;

// Sum modulo 256 of all bytes.
std::uint8_t checksum(QByteArrayView bytes);

// Appends the checksum to address, command and payload.
QByteArray make(std::uint8_t address, std::uint8_t command, QByteArrayView payload = {});

// True when the frame is at least three bytes long and its last byte is the checksum of the
// bytes before it.
bool hasValidChecksum(QByteArrayView frame);

} // namespace Frame
