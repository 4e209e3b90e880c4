/*
 * Turns times in ms into counts of receive events and adds them up for the progress bar, holding
 * the cycle at 1 ms or more so that no division meets zero.
 */
#include "autocal/AcbTiming.h"

#include <algorithm>

int AcbTiming::cycleMs(int replyDelay, int delayCompensation) {
    return std::max(1, replyDelay + delayCompensation);
}

// At a 160 ms cycle 1000 ms gives 6 ticks, while 300 ms gives 1, raised to 3.
int AcbTiming::count(int ms, int cycleMs) {
    return std::max(MinTicks, ms / std::max(1, cycleMs));
}

AcbTiming AcbTiming::from(int cycleMs, const std::array<StepMs, Steps> &steps) {
    AcbTiming t;
    t.cycle = std::max(1, cycleMs);
    t.wait = count(WaitMs, t.cycle);
    t.endWait = count(EndWaitMs, t.cycle);
    t.oneSecond = count(OneSecondMs, t.cycle);
    for (int i = 0; i < Steps; ++i) {
        t.pause[i] = count(steps[i].pauseMs, t.cycle);
        t.stabil[i] = count(steps[i].stabilMs, t.cycle);
    }
    return t;
}

int AcbTiming::progressMaximum(int steps) const {
    // A step of 2 s and 2 s at 160 ms has 12 + 12 ticks: 2 * 24 + 3 * 3 = 57 here, and 24 + 3 = 27
    // in adjustmentTicks().
    int sum = 0;
    for (int i = 0; i < std::clamp(steps, 0, Steps); ++i)
        sum += 2 * (pause[i] + stabil[i]) + 3 * wait;
    return sum;
}

int AcbTiming::adjustmentTicks(int step) const {
    if (step < 1 || step > Steps)
        return 0;
    return pause[step - 1] + stabil[step - 1] + wait;
}
