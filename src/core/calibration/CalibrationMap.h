#pragma once

#include <array>
#include <cstddef>

// The calibration map: nine points of petrol injection time (us) and gas factor (1/10000,
// 10000 = 1.00). Point 0 is the left end of the curve, point 8 the right end.
struct CalibrationMap {
    static constexpr int Points = 9;
    static constexpr int First = 0;
    static constexpr int Last = Points - 1;
    static constexpr int PetrolRange = 25000; // us, the petrol axis
    static constexpr int FactorRange = 20000; // factor 2.00, the factor axis
    static constexpr int FactorOne = 10000;

    using Values = std::array<int, Points>;
    Values Petrol_Point{0, 2000, 4000, 6000, 9000, 12000, 16000, 20000, 25000};
    Values Factor_Point{FactorOne, FactorOne, FactorOne, FactorOne, FactorOne,
                        FactorOne, FactorOne, FactorOne, FactorOne};

    // The default map (CLB_Set_Default): 0 ... 25 ms, all factors 1.00.
    static CalibrationMap defaults() { return {}; }

    static bool isInner(int point) { return point > First && point < Last; }
    static bool isPoint(int point) { return point >= First && point <= Last; }

    bool operator==(const CalibrationMap &) const = default;
};
