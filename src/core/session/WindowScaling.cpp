/*
 * Fits a design panel into a client area, in whole steps of 1/10000.
 */
#include "WindowScaling.h"

#include <QtGlobal>

namespace {

constexpr int RatioScale = 10000;

// The 64-bit product cannot overflow; the division drops the fraction.
int scaled(int value, int ratio) {
    return static_cast<int>(qint64(value) * ratio / RatioScale);
}

} // namespace

double WindowScaling::factor(QSize designPanel, QSize client) {
    if (designPanel.height() <= 0 || designPanel.width() <= 0)
        return 1.0;
    // Panel 1000x500 in 1200x800: 16000 by height gives width 1600, too wide, so 7500 corrects it
    // to 12000, factor 1.2.
    int ratio = static_cast<int>(qint64(client.height()) * RatioScale / designPanel.height());
    const int width = scaled(designPanel.width(), ratio);
    if (width >= client.width() && width > 0)
        ratio = scaled(ratio, static_cast<int>(qint64(client.width()) * RatioScale / width));
    return double(ratio) / RatioScale;
}

QSize WindowScaling::scaledPanel(QSize designPanel, QSize client) {
    const int ratio = qRound(factor(designPanel, client) * RatioScale);
    return {scaled(designPanel.width(), ratio), scaled(designPanel.height(), ratio)};
}
