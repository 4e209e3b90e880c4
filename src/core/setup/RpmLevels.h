#pragma once

#include <array>

// Threshold levels of the RPM signal setup, in 0.01 V.
namespace RpmLevels {

constexpr int Lowest = 10;
constexpr int Highest = 2000;
// The diagnostics window walks 0.10 V steps below 3.00 V and 0.50 V steps from there on.
constexpr int FineStepBelow = 300;
constexpr int FineStep = 10;
constexpr int CoarseStep = 50;
constexpr int SampleCount = 64;
// The idle speed the scaler aims at, and the band an idle speed must lie in.
constexpr int IdleTarget = 750;
constexpr int IdleLow = 601;
constexpr int IdleHigh = 949;
constexpr int NoDistance = 8000;
// Levels the scaler tries when the engine shows no speed, in this order.
constexpr std::array<int, 8> Scaler_Levels{10, 50, 100, 250, 500, 1000, 1500, 2000};
// The threshold pass moves by 0.20 V.
constexpr int PassStep = 20;

// The sample index 1 ... 64 a threshold falls on; below 0.05 V the index stays as it was.
int Level_Index(int level, int previous);
// The sweep's step from this level on.
constexpr int sweepStep(int level) {
    return level < FineStepBelow ? FineStep : CoarseStep;
}
// One click of the diagnostics up-down from level.
int stepUp(int level);
int stepDown(int level);

} // namespace RpmLevels
