/*
 * Holds view settings within their control ranges, working on a copy.
 */
#include "scope/TraceViewSettings.h"

#include <algorithm>

TraceViewSettings TraceViewSettings::clamped(int rows) const {
    TraceViewSettings v = *this;
    v.maxMls = std::clamp(maxMls, MlsMin, MlsMax);
    v.maxRpm = std::clamp(maxRpm, RpmMin, RpmMax);
    v.maxDeg = std::clamp(maxDeg, DegMin, DegMax);
    v.maxBar = std::clamp(maxBar, BarMin, BarMax);
    v.maxVolt = std::clamp(maxVolt, VoltMin, VoltMax);
    v.stepGrid = std::clamp(stepGrid, StepGridMin, StepGridMax);
    // The inner max keeps the upper bound at 1 or more, since std::clamp needs ordered bounds even
    // with under three rows.
    v.degreeVoltPos = std::clamp(degreeVoltPos, 1, std::max(1, rows - 2));
    return v;
}
