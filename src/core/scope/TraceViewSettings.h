#pragma once

#include "scope/TraceSample.h"

#include <array>

class Settings_Class;

// What the picture shows: full scales, slot 1's visible channels, grid, grid step and the
// split between the temperature and voltage bands. Kept in the settings file.
struct TraceViewSettings {
    // Control ranges; values from the file are held within them.
    static constexpr int MlsMin = 1, MlsMax = 32;
    static constexpr int RpmMin = 500, RpmMax = 8000, RpmStep = 100;
    static constexpr int DegMin = 1, DegMax = 1540, DegStep = 10;
    static constexpr int BarMin = 1, BarMax = 3200, BarStep = 10;
    static constexpr int VoltMin = 1, VoltMax = 1500, VoltStep = 10;
    static constexpr int StepGridMin = 1, StepGridMax = 7;
    // Time per grid division by step index 1 .. 7, in ms.
    static constexpr std::array<int, 7> StepMs = {100, 200, 500, 1000, 2000, 5000, 10000};

    int maxMls = 32;    // ms
    int maxRpm = 8000;  // rpm
    int maxDeg = 1000;  // 0.1 degC
    int maxBar = 3200;  // 0.01 bar
    int maxVolt = 1500; // 0.01 V
    std::array<bool, TraceSample::ChannelCount> visible{false, true, true, false, true, true, true};
    bool grid = true;
    int stepGrid = 4;
    int degreeVoltPos = 5; // rows of the voltage band, at the bottom

    // The settings' values, each held within its control's range; the voltage band keeps at
    // least one row for itself and two for the temperature band.
    static TraceViewSettings fromSettings(const Settings_Class &settings, int rows);
    void storeIn(Settings_Class &settings) const;
    TraceViewSettings clamped(int rows) const;

    int stepMs() const { return StepMs[std::size_t(stepGrid - 1)]; }
    // The view takes samples as coming every SampleMs (the usual live-data poll interval; a
    // file does not record it): the ten divisions hold stepMs / 10 sample intervals.
    static constexpr int SampleMs = 100;
    int windowCapacity() const { return stepMs() / 10; }
    // Edit_OSC_One_Pixel: seconds per division.
    double secondsPerDivision() const { return stepMs() / 1000.0; }

    bool operator==(const TraceViewSettings &) const = default;
};
