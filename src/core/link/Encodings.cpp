/*
 * Converts between the raw integers of ECU frames and the units the program shows. Voltages and
 * pressure share one scheme: decoding scales a 10-bit count and truncates, encoding estimates the
 * count and steps up until decoding reaches the wanted value. The functions keep no state, so the
 * order of calls does not matter.
 */
#include "Encodings.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr int RawMax = 1023;

int masked(int w) {
    return w & RawMax;
}

// Smallest raw value from the estimate up whose decoding reaches v; the top of the range when
// none does.
int stepUp(int start, int v, const std::function<int(int)> &decode) {
    int w = std::clamp(start, 0, RawMax);
    while (w < RawMax && decode(w) < v)
        ++w;
    return w;
}

int scaledDecode(int w, int range) {
    return masked(w) * range / RawMax;
}

int scaledEncode(int v, int range) {
    // Truncation can leave the estimate one short: 250 in a range of 500 starts at 511, which
    // decodes to 249, so the search returns 512.
    return stepUp(v * RawMax / range, v, [range](int w) { return scaledDecode(w, range); });
}

} // namespace

std::array<std::uint8_t, 2> Enc16(int v) {
    return {static_cast<std::uint8_t>(v / 256), static_cast<std::uint8_t>(v)};
}

std::array<std::uint8_t, 4> Enc32(qint64 v) {
    constexpr qint64 B1 = 1 << 8, B2 = 1 << 16, B3 = 1 << 24;
    return {static_cast<std::uint8_t>(v / B3), static_cast<std::uint8_t>((v % B3) / B2),
            static_cast<std::uint8_t>((v % B2) / B1), static_cast<std::uint8_t>(v)};
}

int Dec16(QByteArrayView bytes, qsizetype i) {
    if (i < 0 || i + 1 >= bytes.size())
        return 0;
    return static_cast<std::uint8_t>(bytes[i]) + 256 * static_cast<std::uint8_t>(bytes[i + 1]);
}

quint32 Dec32(QByteArrayView bytes, qsizetype i) {
    // Each word checks its own bounds, so a reply that ends after the first word still yields that
    // word times 65536.
    return static_cast<quint32>(Dec16(bytes, i)) * 65536u +
           static_cast<quint32>(Dec16(bytes, i + 2));
}

namespace Volt5 {
int decode(int w) {
    return scaledDecode(w, 500);
}
int encode(int v) {
    return scaledEncode(v, 500);
}
} // namespace Volt5

namespace Volt20 {
int decode(int w) {
    return scaledDecode(w, 2000);
}
int encode(int v) {
    return scaledEncode(v, 2000);
}
} // namespace Volt20

namespace Volt25 {
int decode(int w) {
    return scaledDecode(w, 2500);
}
int encode(int v) {
    return scaledEncode(v, 2500);
}
} // namespace Volt25

namespace Pressure {
int decode(int w, int c1, int c2) {
    // Both terms are in 0.00001 bar, widened to 64 bits before multiplying: 120 (1.20 V) with c1 =
    // 1000 and c2 = 200 gives 100000 / 1000 = 100, or 1.00 bar.
    const qint64 raw = (static_cast<qint64>(Volt5::decode(w)) * c1 - qint64(c2) * 100) / 1000;
    return static_cast<int>(std::max<qint64>(0, raw));
}

int encode(int v, int c1, int c2) {
    int start = 0;
    // A c1 of 0 would divide by zero, so the search then starts at 0. 204.6 is 1023 counts over 5
    // V.
    if (c1 > 0) {
        const double volts = (v / 100.0 + c2 / 1000.0) / (c1 / 1000.0);
        start = static_cast<int>(std::clamp(std::trunc(volts * 204.6), 0.0, double(RawMax)));
    }
    return stepUp(start, v, [c1, c2](int w) { return decode(w, c1, c2); });
}
} // namespace Pressure

namespace Rpm {
int decode(int w) {
    if (w == 0 || w == 65535)
        return 0;
    // At 3750 the quotient is exactly Cap, 30000000 / 3750 = 8000; shorter periods are held there.
    if (w >= 3750)
        return 30000000 / w;
    return Cap;
}

int encode(int v) {
    return v == 0 ? 0 : 30000000 / v;
}
} // namespace Rpm

namespace Factor128 {
int decode(int w) {
    return (w * 100 / 128) * 100;
}

int encode(int v) {
    int w = v * 128 / 10000;
    // decode() cuts to whole percents, so 5100 starts at 65, which gives only 5000, and ends at
    // 66.
    for (int step = 0; step < 5 && decode(w) < v; ++step)
        ++w;
    return w;
}
} // namespace Factor128

namespace Ticks4 {
int decode(int w) {
    return w * 4 / 100;
}
int encode(int v) {
    return v * 100 / 4;
}
} // namespace Ticks4

namespace Date16 {
QString decode(int w) {
    return QStringLiteral("%1.%2.%3")
        .arg(w / 512 + 2000)
        .arg((w / 32) % 16, 2, 10, QLatin1Char('0'))
        .arg(w % 32, 2, 10, QLatin1Char('0'));
}

int encode(int year, int month, int day) {
    // 1024000 is 2000 x 512: 2024.03.15 gives 12288 + 96 + 15 = 12399.
    return year * 512 + month * 32 + day - 1024000;
}

namespace {
struct Ymd {
    int year = 0, month = 0, day = 0;
    bool ok = false;
};

Ymd parse(const QString &date) {
    if (date.size() < 10)
        return {};
    bool okY = false, okM = false, okD = false;
    Ymd d{date.mid(0, 4).toInt(&okY), date.mid(5, 2).toInt(&okM), date.mid(8, 2).toInt(&okD)};
    d.ok = okY && okM && okD;
    return d;
}
} // namespace

int encode(const QString &date) {
    const Ymd d = parse(date);
    return d.ok ? encode(d.year, d.month, d.day) : 0;
}

bool atLeast(const QString &a, const QString &b) {
    const QStringList x = a.split(QLatin1Char('.'));
    const QStringList y = b.split(QLatin1Char('.'));
    for (int i = 0; i < 3; ++i) {
        // A missing or non-numeric part counts as 0, so 2024.3 is earlier than 2024.03.01.
        const int xi = x.value(i).trimmed().toInt();
        const int yi = y.value(i).trimmed().toInt();
        if (xi != yi)
            return xi > yi;
    }
    return true;
}
} // namespace Date16
