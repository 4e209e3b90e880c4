#pragma once

#include <QByteArray>

#include <array>

// The correction tables as the simulated ECU applies them to the gas factor of its map: the
// pressure factor of the working cell (petrol time x pressure) multiplies the map's factor, and
// the gas offset of the cell (voltage x pressure, in 0.01 ms) adds its time, here as the factor
// that gives the same gas time at this petrol time. Tables of 1.00 and 0 leave the factor as
// the map gives it.
namespace SimCorrection {

using Axes = std::array<quint16, 12>;

// tables: the Write_Correction payload (factor cells, gas offsets, petrol offsets) for axes.
// Factors in 1/10000, petrolUs in us, pressure in 0.01 bar, centivolts in 0.01 V.
int gasFactor(const QByteArray &tables, const Axes &axes, int mapFactor, int petrolUs, int pressure,
              int centivolts);

} // namespace SimCorrection
