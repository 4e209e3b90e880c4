/*
 * Works on whole records with a one-byte key: both directions take their byte offsets and bit
 * rotation from the same two functions, and each undoes the other by running the opposite steps in
 * reverse order.
 */
#include "FirmwareScrambler.h"

namespace {

// Rotates the bits of the whole record, byte 0 holding the most significant bits.
QByteArray rotateLeft(QByteArrayView bytes, int places) {
    const qsizetype n = bytes.size();
    QByteArray out(n, '\0');
    // Returns before the modulo below, which would divide by zero for an empty record.
    if (n == 0)
        return out;
    const qsizetype bits = n * 8;
    places %= bits;
    for (qsizetype bit = 0; bit < bits; ++bit) {
        // Bits leaving the front come back at the end: 0x80 0x01 rotated by 1 gives 0x00 0x03.
        const qsizetype from = (bit + places) % bits;
        const bool set = (std::uint8_t(bytes[from / 8]) >> (7 - from % 8)) & 1;
        if (set)
            out[bit / 8] = char(std::uint8_t(out[bit / 8]) | (0x80 >> (bit % 8)));
    }
    return out;
}

// Turns left by the remaining bits: 3 places right in one byte are 8 - 3 = 5 places left.
QByteArray rotateRight(QByteArrayView bytes, int places) {
    const qsizetype bits = bytes.size() * 8;
    return bits == 0 ? QByteArray() : rotateLeft(bytes, int(bits - places % bits));
}

} // namespace

namespace FirmwareScrambler {

std::uint8_t offsetFor(std::uint8_t key, int i) {
    return std::uint8_t(key * 7 + i * 29 + 0x5A);
}

int rotationFor(std::uint8_t key) {
    return key % 7 + 1;
}

QByteArray unscramble(QByteArrayView stored, std::uint8_t key) {
    QByteArray reduced(stored.size(), '\0');
    for (qsizetype i = 0; i < stored.size(); ++i)
        reduced[i] = char(std::uint8_t(stored[i]) - offsetFor(key, int(i)));
    return rotateLeft(reduced, rotationFor(key));
}

QByteArray scramble(QByteArrayView plain, std::uint8_t key) {
    QByteArray out = rotateRight(plain, rotationFor(key));
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = char(std::uint8_t(out[i]) + offsetFor(key, int(i)));
    return out;
}

} // namespace FirmwareScrambler
