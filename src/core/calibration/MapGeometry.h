#pragma once

#include "calibration/CalibrationMap.h"

#include <QPoint>

// The map picture in design pixels: 542 x 360, the plot area W x H at (30, 20) with bands for
// the title, the factor labels and the time labels around it. Map units and plot pixels
// convert by truncation toward zero.
struct MapGeometry {
    static constexpr int DesignWidth = 542;
    static constexpr int DesignHeight = 360;
    static constexpr int PlotLeft = 30;
    static constexpr int PlotTop = 20;
    static constexpr int W = DesignWidth - 60;
    static constexpr int H = DesignHeight - 40;
    static constexpr int HitPixels = 4;

    static int X(int t) { return int(qint64(t) * W / CalibrationMap::PetrolRange); }
    static int Y(int f) { return H - int(qint64(f) * H / CalibrationMap::FactorRange); }
    static int timeAt(int px) { return int(qint64(px) * CalibrationMap::PetrolRange / W); }
    static int factorAt(int py) { return int(qint64(H - py) * CalibrationMap::FactorRange / H); }
    // Hit tolerances: four pixels in map units.
    static int hitTime() { return HitPixels * CalibrationMap::PetrolRange / W; }
    static int hitFactor() { return HitPixels * CalibrationMap::FactorRange / H; }
    // A point of the picture (design pixels) in map units.
    static QPoint toMap(const QPoint &design) {
        return {timeAt(design.x() - PlotLeft), factorAt(design.y() - PlotTop)};
    }
};
