#pragma once

#include <QByteArray>
#include <optional>

// Faults the simulated ECU puts on its replies on demand: a lost reply, a wrong checksum, line
// noise before a reply, or a late reply. A count of 0 switches a fault off; n applies it to
// every n-th reply (1 = every reply).
class ReplyFaults {
public:
    struct Settings {
        int dropEvery = 0;
        int corruptEvery = 0;
        int noiseEvery = 0;
        int noiseBytes = 3;
        int delayMs = 0;
    };

    explicit ReplyFaults(quint32 seed = 7);

    void setSettings(const Settings &settings);
    const Settings &settings() const { return m_settings; }
    void reset();

    // The reply as it goes on the line, or nothing when it is lost.
    std::optional<QByteArray> apply(QByteArray reply);

private:
    static bool hits(int every, int count) { return every > 0 && count % every == 0; }

    Settings m_settings;
    quint32 m_random;
    int m_count = 0;
};
