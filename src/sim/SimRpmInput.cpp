#include "SimRpmInput.h"

#include <algorithm>

void SimRpmInput::setCar(const Car &car) {
    m_car.amplitude = std::max(0, car.amplitude);
    m_car.noise = std::max(0, car.noise);
    m_car.pulsesPerRev = std::clamp(car.pulsesPerRev, 1, 12);
}

int SimRpmInput::reading(int trueRpm, double threshold, int divider, bool virtualSignal) {
    const int clean = trueRpm * m_car.pulsesPerRev / std::clamp(divider, 1, 6);
    if (virtualSignal)
        return clean;
    if (threshold > m_car.amplitude)
        return 0;
    if (threshold >= m_car.noise)
        return clean;
    if (2 * threshold <= m_car.noise)
        return 0;
    // Noise counted as pulses: two to four times the clean count, changing from read to read.
    m_random = m_random * 1103515245u + 12345u;
    const int extra = static_cast<int>((m_random >> 16) % 200);
    return clean * (200 + extra) / 100;
}
