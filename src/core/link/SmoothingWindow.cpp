/*
 * Smooths a series of times with the mean of the values stored before the new one.
 */
#include "link/SmoothingWindow.h"

#include <algorithm>

int SmoothingWindow::take(int time, int length) {
    length = std::clamp(length, 1, MaxLength);
    if (count() < length) {
        if (time != 0)
            m_values.append(time);
        return time;
    }
    // A shorter length than before uses the newest values only.
    const auto first = m_values.cend() - length;
    qint64 sum = 0;
    for (auto it = first; it != m_values.cend(); ++it)
        sum += *it;
    // With 10, 20, 30 stored and length 3, a new 60 returns 20.
    const int mean = int(sum / length);
    m_values.append(time);
    m_values.remove(0, m_values.size() - length);
    return mean;
}
