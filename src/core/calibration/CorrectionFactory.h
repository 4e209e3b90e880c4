#pragma once

#include <array>
#include <cstddef>

// Factory values of the correction tables, in hundredths, at fixed cell positions whatever the
// axes: Cor_Factor rows 1 ... 24, OffSet_Gas rows 1 ... 12 (table A for the first injector
// type, B for the others), both over columns 1 ... 20, and OffSet_Petrol rows 1 ... 12.
namespace CorrectionFactory {

constexpr int FactorRows = 24;
constexpr int Columns = 20;
constexpr int VoltRows = 12;

using Row = std::array<int, Columns>;

int corFactor(int row, int column); // 0-based
const std::array<Row, VoltRows> &offsetGasA();
const std::array<Row, VoltRows> &offsetGasB();
const std::array<int, VoltRows> &offsetPetrol();

} // namespace CorrectionFactory
