/*
 * Links a temperature band to its record field, its caption and its parameter code. bandValue
 * turns the sensor reading into a band with bandForTenths and reads the field through value. Field
 * access and code clamp a band outside 1..6 to the nearest one, while caption answers it with an
 * empty string.
 */
#include "config/PrimingBands.h"

#include "config/Configuration_Class.h"

#include <algorithm>
#include <array>

namespace PrimingBands {

namespace {

// Must stay in ascending order, since caption prints neighbours as lower and upper edge.
constexpr std::array<int, Count - 1> Thresholds{-20, 0, 20, 40, 60};

using Field = int Configuration_Class::*;
constexpr std::array<Field, Count> PrimingFields{
    &Configuration_Class::PG_PrimingTime_1, &Configuration_Class::PG_PrimingTime_2,
    &Configuration_Class::PG_PrimingTime_3, &Configuration_Class::PG_PrimingTime_4,
    &Configuration_Class::PG_PrimingTime_5, &Configuration_Class::PG_PrimingTime_6};
constexpr std::array<Field, Count> DryStartFields{
    &Configuration_Class::PG_Dry_Start_Count_1, &Configuration_Class::PG_Dry_Start_Count_2,
    &Configuration_Class::PG_Dry_Start_Count_3, &Configuration_Class::PG_Dry_Start_Count_4,
    &Configuration_Class::PG_Dry_Start_Count_5, &Configuration_Class::PG_Dry_Start_Count_6};

Field field(Kind kind, int band) {
    const int i = std::clamp(band, 1, Count) - 1;
    return kind == Kind::Priming ? PrimingFields[size_t(i)] : DryStartFields[size_t(i)];
}

} // namespace

// An edge belongs to the band below it: 209 becomes 20 degrees, with -20 and 0 below, so band 3;
// 210 becomes 21 and gives band 4.
int bandForTenths(int tenths) {
    const int degrees = tenths / 10; // C++ division truncates towards zero
    return 1 + int(std::count_if(Thresholds.begin(), Thresholds.end(),
                                 [degrees](int t) { return t < degrees; }));
}

QString caption(int band) {
    switch (band) {
    case 1:
        return QStringLiteral("< -20");
    case Count:
        return QStringLiteral("> 60");
    default:
        if (band < 1 || band > Count)
            return {};
        // Band 2 takes entries 0 and 1, giving "-20 .. 0".
        return QStringLiteral("%1 .. %2")
            .arg(Thresholds[size_t(band - 2)])
            .arg(Thresholds[size_t(band - 1)]);
    }
}

int value(Kind kind, int band, const Configuration_Class &config) {
    return config.*field(kind, band);
}

void setValue(Kind kind, int band, int v, Configuration_Class &config) {
    const Range r = range(kind);
    config.*field(kind, band) = std::clamp(v, r.min, r.max);
}

// Two neighbouring bands share a code: dry-start bands 3 and 4 both give 121.
int code(Kind kind, int band) {
    const int pair = (std::clamp(band, 1, Count) - 1) / 2;
    return (kind == Kind::Priming ? 105 : 120) + pair;
}

Range range(Kind kind) {
    return kind == Kind::Priming ? Range{2, 500, 2} : Range{0, 255, 1};
}

int bandValue(Kind kind, const Configuration_Class &config, bool sensorUsable, int aux1Tenths) {
    // Without a usable sensor the temperature is ignored.
    if (!sensorUsable)
        return kind == Kind::Priming ? config.PG_PrimingTime : config.PG_Dry_Start_Count;
    return value(kind, bandForTenths(aux1Tenths), config);
}

} // namespace PrimingBands
