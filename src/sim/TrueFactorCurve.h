#pragma once

#include <QString>

#include <array>

class EngineModel;

// A car's real gas need over the petrol time, as nine points like the map's: what the
// auto-calibration should find. Between points the factor is interpolated linearly.
struct TrueFactorCurve {
    static constexpr int Points = 9;
    std::array<int, Points> petrolUs{0, 2000, 4000, 6000, 9000, 12000, 16000, 20000, 25000};
    std::array<int, Points> factor{};
    QString name;

    // The same factor everywhere: a parallel shift of the default map.
    static TrueFactorCurve flat(int factor);
    // Falling evenly from `atZero` at 0 us to `atEnd` at 25000 us.
    static TrueFactorCurve sloped(int atZero, int atEnd);
    // Richer at idle and at full load than in between.
    static TrueFactorCurve bowed();

    int at(int us) const;
    // The engine's petrol ECU follows this curve from now on.
    void applyTo(EngineModel &engine) const;
};
