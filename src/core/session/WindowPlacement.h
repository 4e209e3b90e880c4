#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where the main window opens from its stored top-left corner: there, while enough of it lands
// on one of the screens attached now; otherwise on the primary screen (a screen that was
// unplugged, or a hand-edited position far off).
class WindowPlacement {
public:
    // The part of the window that must be on a screen to be reached and moved with the mouse.
    static constexpr int MinVisibleWidth = 100;
    static constexpr int MinVisibleHeight = 30;

    static QPoint topLeft(QPoint stored, QSize size, const QList<QRect> &screens,
                          const QRect &primary);
};
