#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>

// The scrambling of firmware records. The boot loader unscrambles what it receives; the
// program unscrambles a copy only to verify a record's sum, and firmware files are produced
// with the exact inverse. Unscrambling takes two steps: every byte is reduced by an amount
// from the key and its position, then the bits of the whole record are rotated left by a
// number of places from the key.
namespace FirmwareScrambler {

// The amount byte i of a record scrambled with key is raised by.
std::uint8_t offsetFor(std::uint8_t key, int i);
// Places the record's bits are rotated by (1 ... 7).
int rotationFor(std::uint8_t key);

QByteArray unscramble(QByteArrayView stored, std::uint8_t key);
QByteArray scramble(QByteArrayView plain, std::uint8_t key);

} // namespace FirmwareScrambler
