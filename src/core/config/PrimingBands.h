#pragma once

#include <QString>

class Configuration_Class;

// The six engine-temperature bands of the priming time and the dry-start count. The ECU picks
// the band from its AUX1 sensor; the program shows the value of the band the engine is in.
namespace PrimingBands {

constexpr int Count = 6;

enum class Kind { Priming = 1, DryStart = 2 };

struct Range {
    int min = 0;
    int max = 0;
    int step = 1;
};

// Band 1..6 of an AUX1 temperature in tenths of a degree: whole degrees truncated towards
// zero, then 1 + the number of thresholds (-20, 0, 20, 40, 60) strictly below.
int bandForTenths(int tenths);
// "< -20", "-20 .. 0", ... "> 60".
QString caption(int band);

int value(Kind kind, int band, const Configuration_Class &config);
// Stores a band value clamped to the kind's range (even for priming times).
void setValue(Kind kind, int band, int value, Configuration_Class &config);
// The parameter code an edit of the band sends (105..107 or 120..122).
int code(Kind kind, int band);
Range range(Kind kind);

// Band_Value: the current band's field while the sensor is usable, else the single value
// (PG_PrimingTime or PG_Dry_Start_Count).
int bandValue(Kind kind, const Configuration_Class &config, bool sensorUsable, int aux1Tenths);

} // namespace PrimingBands
