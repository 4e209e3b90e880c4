#include "SimCorrection.h"

#include <algorithm>

namespace {

// The last of count steps start + k x step not above value; 0 below the first.
int cellOf(int value, int start, int step, int count) {
    int found = 0;
    for (int k = 1; k < count && value >= start + k * step; ++k)
        found = k;
    return found;
}

} // namespace

int SimCorrection::gasFactor(const QByteArray &tables, const Axes &axes, int mapFactor,
                             int petrolUs, int pressure, int centivolts) {
    const int columns = axes[3] + 1;
    const int rows = axes[6] + 1;
    const int voltRows = axes[11] + 1;
    if (tables.size() < columns * (rows + voltRows))
        return mapFactor;
    const int column = cellOf(pressure, axes[1], axes[2], columns);
    const int row = cellOf(petrolUs, axes[4], axes[5], rows);
    const int voltRow = cellOf(centivolts, axes[9], axes[10], voltRows);
    const auto byteAt = [&tables](int index) { return static_cast<quint8>(tables.at(index)); };
    // The ECU's factor byte is factor x 128; it works in whole hundredths.
    const int hundredths = byteAt(row * columns + column) * 100 / 128;
    int factor = mapFactor * hundredths / 100;
    const int offsetUs = byteAt(columns * rows + voltRow * columns + column) * 10;
    if (petrolUs > 0)
        factor += offsetUs * 10000 / petrolUs;
    return std::max(0, factor);
}
