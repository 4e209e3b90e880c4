#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <cstdint>

// How numbers travel in frames. Requests carry 16-bit values high byte first, replies low byte
// first. Scaled quantities come from the ECU's 10-bit converters, so replies are masked to their
// low 10 bits before scaling. Encoders search the smallest raw value that decodes to at least
// the wanted value; they never go past 1023, so an unreachable value gives the top of the range.

// 16-bit value for a request: high byte first; the high byte of a negative value is that of
// the quotient truncated toward zero (-300 gives 255, 212).
std::array<std::uint8_t, 2> Enc16(int v);
// 32-bit value for a request, most significant byte first, same truncation rule.
std::array<std::uint8_t, 4> Enc32(qint64 v);
// Unsigned 16-bit value of a reply at offset i, low byte first; 0 when it lies outside.
int Dec16(QByteArrayView bytes, qsizetype i);
// Two 16-bit reply words, the high word first.
quint32 Dec32(QByteArrayView bytes, qsizetype i);

namespace Volt5 {
int decode(int w); // 0.01 V, 0 ... 500
int encode(int v);
} // namespace Volt5

namespace Volt20 {
int decode(int w); // 0.01 V, 0 ... 2000
int encode(int v);
} // namespace Volt20

namespace Volt25 {
int decode(int w); // 0.01 V, 0 ... 2500
int encode(int v);
} // namespace Volt25

// Gas pressure in 0.01 bar from the sensor's coefficients: c1 = MAP_Sensor_C1 (0.001 bar per
// volt), c2 = MAP_Sensor_C2 (its offset, 0.001 bar, taken off).
namespace Pressure {
int decode(int w, int c1, int c2);
int encode(int v, int c1, int c2);
} // namespace Pressure

// Engine speed from the crank period the ECU measures.
namespace Rpm {
inline constexpr int Cap = 8000;
int decode(int w);
int encode(int v);
} // namespace Rpm

// Gas factor in 1/10000, sent as factor x 128.
namespace Factor128 {
int decode(int w);
int encode(int v);
} // namespace Factor128

// Times counted in 4 us ticks, shown in 0.1 ms.
namespace Ticks4 {
int decode(int w);
int encode(int v);
} // namespace Ticks4

// Dates packed as (year - 2000) x 512 + month x 32 + day, shown "yyyy.mm.dd".
namespace Date16 {
QString decode(int w);
// Encodes a "yyyy.mm.dd" text (characters 1-4, 6-7 and 9-10); 0 when it is not a date text.
int encode(const QString &date);
int encode(int year, int month, int day);
// True when date a is not earlier than date b, comparing year, month and day as numbers.
bool atLeast(const QString &a, const QString &b);
} // namespace Date16
