#pragma once

#include <array>

// The twelve identification values V1 ... V12 that size and scale the correction tables.
// The defaults are the values used before any ECU has answered.
struct CorrectionAxes {
    static constexpr int Count = 12;
    std::array<int, Count> v{39, 500, 125, 19, 0, 1000, 23, 300, 50, 600, 100, 11};

    // n is 1-based, as the values are named V1 ... V12.
    int value(int n) const { return v.at(n - 1); }
    int columnCount() const { return v[3]; }
    int rowCount() const { return v[6]; }
    int countV() const { return v[11]; }

    bool operator==(const CorrectionAxes &) const = default;
};
