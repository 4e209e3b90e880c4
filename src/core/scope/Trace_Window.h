#pragma once

#include "scope/TraceSample.h"

#include <QList>

#include <algorithm>
#include <array>
#include <optional>

// The samples on screen, in physical units, for both slots: samples 0 .. capacity, the same
// count in each slot. The live trace scrolls once full; a file view is filled in one go.
class Trace_Window {
public:
    static constexpr int MinCapacity = 10;
    static constexpr int MaxCapacity = 1000;
    static constexpr int Slots = 2;

    int capacity() const { return m_capacity; }
    // A smaller capacity keeps the newest samples.
    void setCapacity(int capacity);

    // Index of the last sample; -1 when empty.
    int count() const { return int(std::max(m_samples[0].size(), m_samples[1].size())) - 1; }
    bool isEmpty() const { return count() < 0; }
    const QList<TraceSample> &samples(int slot) const { return m_samples[std::size_t(slot)]; }

    void clear();
    // One live sample into slot 1; the oldest drops out when the window is full.
    void appendLive(const TraceSample &sample);
    // A file view: the slots' samples from their window starts (nullopt for a slot without a
    // file). The window holds the common length of the files given, at most capacity + 1.
    using FileSamples = std::optional<QList<TraceSample>>;
    void setFiles(const FileSamples &slot1, const FileSamples &slot2);

private:
    int m_capacity = 100;
    std::array<QList<TraceSample>, Slots> m_samples;
};
