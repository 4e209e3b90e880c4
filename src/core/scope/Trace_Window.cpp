/*
 * Keeps at most capacity + 1 samples per slot, as live data scrolls through the first slot or file
 * views replace both.
 */
#include "scope/Trace_Window.h"

#include <algorithm>

void Trace_Window::setCapacity(int capacity) {
    m_capacity = std::clamp(capacity, MinCapacity, MaxCapacity);
    for (auto &slot : m_samples) {
        // Indices run from 0 to capacity, so capacity 100 allows 101 samples; the surplus goes
        // from the front, where the oldest are.
        const qsizetype extra = slot.size() - (m_capacity + 1);
        if (extra > 0)
            slot.remove(0, extra);
    }
}

void Trace_Window::clear() {
    for (auto &slot : m_samples)
        slot.clear();
}

void Trace_Window::appendLive(const TraceSample &sample) {
    QList<TraceSample> &live = m_samples[0];
    m_samples[1].clear();
    if (live.size() > m_capacity)
        live.removeFirst();
    live.append(sample);
}

void Trace_Window::setFiles(const FileSamples &slot1, const FileSamples &slot2) {
    // The shorter file limits both slots, keeping their indices paired.
    qsizetype length = m_capacity + 1;
    for (const FileSamples *file : {&slot1, &slot2}) {
        if (*file)
            length = std::min(length, (*file)->size());
    }
    m_samples[0] = slot1 ? slot1->first(length) : QList<TraceSample>();
    m_samples[1] = slot2 ? slot2->first(length) : QList<TraceSample>();
}
