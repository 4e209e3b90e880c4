#pragma once

#include <QtGlobal>

// The car's RPM wire as the ECU's input sees it. The input counts a pulse whenever the signal
// climbs over the threshold of sensitivity, and the prescaler divides the pulses:
// - above the signal's amplitude nothing reaches the threshold: no speed;
// - between the noise level and the amplitude the pulses are counted cleanly: the true speed
//   times pulses per revolution over the prescaler;
// - below the noise level the noise crossings count too: a wrong, jumpy speed; far below it
//   (under half the noise level) the input never falls back under the threshold and counts
//   nothing.
// With a virtual RPM signal the ECU takes its pulses from the injection signals: the threshold
// plays no part, the prescaler still does.
class SimRpmInput {
public:
    struct Car {
        int amplitude = 800; // 0.01 V
        int noise = 30;      // 0.01 V
        int pulsesPerRev = 1;
    };

    explicit SimRpmInput(quint32 seed = 1)
        : m_random(seed * 2654435761u + 1) {}

    const Car &car() const { return m_car; }
    void setCar(const Car &car);

    // Speed the ECU reads for the engine's true speed under this threshold (0.01 V, as the
    // ECU's 10-bit word stands for it) and prescaler (1 ... 6).
    int reading(int trueRpm, double threshold, int divider, bool virtualSignal);

private:
    quint32 m_random;
    Car m_car;
};
