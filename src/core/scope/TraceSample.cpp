/*
 * Converts a trace point between live data, the 16-byte file form and channel values.
 */
#include "scope/TraceSample.h"

#include "link/LiveData.h"

#include <QtEndian>

TraceSample TraceSample::fromLiveData(const LiveData &d) {
    TraceSample s;
    // The cast keeps the low 16 bits: 40000 is stored as -25536, which channel() turns back into
    // 40000 for gas and petrol.
    const auto put = [&s](Value v, int value) { s.values[v] = static_cast<qint16>(value); };
    put(Rpm, d.rpm);
    put(Gas, d.gasAvg10);
    put(Petrol, d.petrolAvg10);
    put(TempAux1, d.aux1Temp);
    put(PressInject, d.pressure);
    put(Power, d.supplyVolt);
    put(Lambda, d.lambdaVolt);
    return s;
}

void TraceSample::writeTo(char *out) const {
    for (int i = 0; i < ValueCount; ++i)
        qToLittleEndian<qint16>(i == Reserved ? qint16(0) : values[std::size_t(i)], out + 2 * i);
}

TraceSample TraceSample::readFrom(const char *in) {
    TraceSample s;
    for (int i = 0; i < ValueCount; ++i) {
        if (i != Reserved)
            s.values[std::size_t(i)] = qFromLittleEndian<qint16>(in + 2 * i);
    }
    return s;
}

int TraceSample::channel(int ch) const {
    // The map skips Reserved, so channel 4 reads value 5; ch must be 0 to 6.
    const Value v = ChannelValue[std::size_t(ch)];
    const qint16 raw = values[v];
    return (v == Gas || v == Petrol) ? int(quint16(raw)) : int(raw);
}
