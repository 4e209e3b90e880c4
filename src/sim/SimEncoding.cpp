/*
 * Converts between physical values and raw words in integer arithmetic, and lays words out as
 * bytes. Readings outside a scale are clamped to its ends, so a word never wraps round. The 32-bit
 * writers are built on the 16-bit ones and so share their byte order.
 */
#include "SimEncoding.h"

#include <algorithm>

namespace SimEncoding {

quint16 voltRaw(int centivolts, int fullScale) {
    if (centivolts <= 0)
        return 0;
    if (centivolts >= fullScale)
        return 1023;
    int word = centivolts * 1023 / fullScale;
    // The division rounds down and decoding rounds down again, so step up until the value survives
    // the round trip: 1 on a 500 scale starts at word 2, which decodes to 0, and ends at 3.
    while (word < 1023 && word * fullScale / 1023 < centivolts)
        ++word;
    return static_cast<quint16>(word);
}

int volt25(quint16 word) {
    return (word & 1023) * 2500 / 1023;
}

quint16 pressureRaw(int pressure, int c1, int c2) {
    if (c1 <= 0)
        return 0;
    // Pressure = (Volt5 * C1 - C2 * 100) div 1000, solved for Volt5.
    const qint64 volts =
        (static_cast<qint64>(pressure) * 1000 + static_cast<qint64>(c2) * 100 + c1 - 1) / c1;
    return volt5Raw(static_cast<int>(std::clamp<qint64>(volts, 0, 500)));
}

quint16 rpmRaw(int rpm) {
    if (rpm <= 0)
        return 0;
    // Period-like: the word falls as speed rises, and below 458 rpm the quotient would pass 65534,
    // so it is capped before the 16-bit cast.
    return static_cast<quint16>(std::min(65534, 30000000 / rpm));
}

quint16 temperatureRaw(int tenthsC) {
    return static_cast<quint16>(std::clamp(tenthsC / 2 + 200, 0, 1023));
}

int temperatureTenths(quint16 word) {
    return ((word & 1023) - 200) * 2;
}

QByteArray temperatureTable() {
    QByteArray table;
    for (int word = 0; word < 1024; ++word)
        append16(table, static_cast<quint16>(static_cast<qint16>(temperatureTenths(word))));
    return table;
}

void append16(QByteArray &out, quint16 value) {
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>(value >> 8));
}

// 0x11223344 goes out as 22 11 44 33.
void append32(QByteArray &out, quint32 value) {
    append16(out, static_cast<quint16>(value >> 16));
    append16(out, static_cast<quint16>(value & 0xFFFF));
}

void put16(QByteArray &frame, int offset, quint16 value) {
    frame[offset] = static_cast<char>(value & 0xFF);
    frame[offset + 1] = static_cast<char>(value >> 8);
}

void put32(QByteArray &frame, int offset, quint32 value) {
    put16(frame, offset, static_cast<quint16>(value >> 16));
    put16(frame, offset + 2, static_cast<quint16>(value & 0xFFFF));
}

} // namespace SimEncoding
