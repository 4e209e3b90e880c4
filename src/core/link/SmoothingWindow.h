#pragma once

#include <QList>

// A moving window over one cylinder's injection times. Until it holds N values it passes
// the raw time through (zeros are not collected); once full, the shown value is the mean of
// the previous N times, so it lags one sample behind the newest one.
class SmoothingWindow {
public:
    static constexpr int MaxLength = 100;

    // Takes one raw time and returns the value to show.
    int take(int time, int length);
    void clear() { m_values.clear(); }
    int count() const { return int(m_values.size()); }

private:
    QList<int> m_values;
};
