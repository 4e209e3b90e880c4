#pragma once

#include "scope/TraceSample.h"

#include <QList>

// Samples waiting to be appended to the record file; full at one block of 100 samples.
class Record_Buffer {
public:
    static constexpr int BlockSamples = 100;

    // True when the buffer is full after this sample (the block is due).
    bool add(const TraceSample &sample);
    int count() const { return int(m_samples.size()); }
    bool isEmpty() const { return m_samples.isEmpty(); }
    bool isFull() const { return count() >= BlockSamples; }
    const QList<TraceSample> &samples() const { return m_samples; }
    void clear() { m_samples.clear(); }

private:
    QList<TraceSample> m_samples;
};
