/*
 * Keeps the stored corner if a single screen shows enough of the title strip, otherwise takes the
 * primary screen's corner.
 */
#include "WindowPlacement.h"

#include <algorithm>

QPoint WindowPlacement::topLeft(QPoint stored, QSize size, const QList<QRect> &screens,
                                const QRect &primary) {
    // The title bar strip: the window is grabbed there.
    const QRect titleStrip(stored, QSize(std::max(size.width(), 1), MinVisibleHeight));
    const bool reachable = std::any_of(screens.cbegin(), screens.cend(), [&](const QRect &screen) {
        const QRect shown = screen.intersected(titleStrip);
        // A window 60 wide needs all 60 pixels shown, not 100.
        return shown.width() >= std::min(MinVisibleWidth, titleStrip.width()) &&
               shown.height() >= std::min(MinVisibleHeight, screen.height());
    });
    // Without a primary screen the stored corner stays.
    if (reachable || primary.isEmpty())
        return stored;
    return primary.topLeft();
}
