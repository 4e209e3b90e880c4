/*
 * Converts a calibration map to the byte layout of the wire and back. Writing derives a slope from
 * each pair of neighbouring points; reading skips the slopes and overlays the received factors and
 * times on a copy of the current map.
 */
#include "calibration/MapFrame.h"

#include "link/Encodings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace MapFrame {

namespace {

void append16(QByteArray &bytes, int value) {
    bytes.append(static_cast<char>(value & 0xFF));
    bytes.append(static_cast<char>((value >> 8) & 0xFF));
}

int read16(const QByteArray &bytes, int at) {
    // Plain char may be signed, so without the quint8 casts a byte such as 0xF0 would extend its
    // sign over the whole result.
    return static_cast<quint8>(bytes.at(at)) | static_cast<quint8>(bytes.at(at + 1)) << 8;
}

} // namespace

int slope(const CalibrationMap &map, int point) {
    if (point <= CalibrationMap::First)
        return 0;
    const int dt = map.Petrol_Point[size_t(point)] - map.Petrol_Point[size_t(point - 1)];
    if (dt == 0)
        return 1;
    // The difference is taken between encoded factors, as the frame carries them, and its sign is
    // dropped: rising and falling segments give the same slope.
    const int dw = std::abs(Factor128::encode(map.Factor_Point[size_t(point)]) -
                            Factor128::encode(map.Factor_Point[size_t(point - 1)]));
    // An encoded change of 64 over 1000 us gives 2097.152, cut to 2097. A change of 2 over 1 us
    // gives 65536, which payload() has to cap.
    return static_cast<int>(std::trunc(double(dw) / double(dt) * 32768.0));
}

QByteArray payload(const CalibrationMap &map) {
    QByteArray bytes;
    bytes.reserve(PayloadLength);
    for (int k = 0; k < CalibrationMap::Points; ++k) {
        // A slope beyond the 16-bit field is sent as its largest value, not wrapped.
        append16(bytes, std::min(slope(map, k), 0xFFFF));
        append16(bytes, Factor128::encode(map.Factor_Point[size_t(k)]));
        append16(bytes, map.Petrol_Point[size_t(k)]);
    }
    return bytes;
}

Decoded decode(const QByteArray &reply, const CalibrationMap &current) {
    Decoded out{current, 0};
    if (reply.size() < FrameLength) {
        out.refused = CalibrationMap::Points * 2;
        return out;
    }
    for (int k = 0; k < CalibrationMap::Points; ++k) {
        // For the last point, k = 8, this is 50: its time lies in bytes 54 and 55, just before the
        // checksum at 56.
        const int at = 2 + BytesPerPoint * k;
        const int factor = Factor128::decode(read16(reply, at + 2));
        const int time = read16(reply, at + 4);
        if (factor <= CalibrationMap::FactorRange)
            out.map.Factor_Point[size_t(k)] = factor;
        else
            ++out.refused;
        if (time <= CalibrationMap::PetrolRange)
            out.map.Petrol_Point[size_t(k)] = time;
        else
            ++out.refused;
    }
    return out;
}

} // namespace MapFrame
