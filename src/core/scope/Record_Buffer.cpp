/*
 * Gathers samples, reserving a whole block's space whenever it starts empty.
 */
#include "scope/Record_Buffer.h"

bool Record_Buffer::add(const TraceSample &sample) {
    if (m_samples.isEmpty())
        m_samples.reserve(BlockSamples);
    m_samples.append(sample);
    return isFull();
}
