#pragma once

#include <QSize>

// Size of the main panel when the window is maximised: scaled by the height ratio, then, if it
// came out at least as wide as the window, by the width ratio. Ratios are taken in 1/10000 as
// the layout always has been.
class WindowScaling {
public:
    static QSize scaledPanel(QSize designPanel, QSize client);
    static double factor(QSize designPanel, QSize client);
};
