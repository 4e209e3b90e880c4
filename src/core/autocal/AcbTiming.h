#pragma once

#include <array>

// The auto-calibration's time base: it counts receive events of the link, each standing for
// one cycle of Reply_Delay + Delay_Compensation ms. Times become tick counts, at least MinTicks.
struct AcbTiming {
    static constexpr int Steps = 6;
    static constexpr int MinTicks = 3;
    static constexpr int WaitMs = 500;
    static constexpr int EndWaitMs = 2000;
    static constexpr int OneSecondMs = 1000;

    struct StepMs {
        int pauseMs = 0;
        int stabilMs = 0;
    };

    static int cycleMs(int replyDelay, int delayCompensation);
    static int count(int ms, int cycleMs);
    static AcbTiming from(int cycleMs, const std::array<StepMs, Steps> &steps);

    int cycle = 160;
    int wait = MinTicks;
    int endWait = MinTicks;
    int oneSecond = MinTicks;
    std::array<int, Steps> pause{};
    std::array<int, Steps> stabil{};

    // Ticks of a whole run over this many steps, for the progress bar.
    int progressMaximum(int steps) const;
    // Ticks one adjustment of step (1-based) adds to the run.
    int adjustmentTicks(int step) const;
};
