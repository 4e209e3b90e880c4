#pragma once

#include <QList>
#include <QRect>

// Geometry of the message window for a number of buttons and an optional countdown.
struct MessageLayout {
    static constexpr int AreaWidth = 405;
    static constexpr int AreaHeight = 157;
    static constexpr int Gap = 5;
    static constexpr int ButtonHeight = 30;

    QRect messageArea;
    QRect strip;
    QRect picture;
    bool pictureVisible = false;
    QRect countdownLabel;
    bool countdownVisible = false;
    QList<QRect> buttons; // in strip coordinates
    int windowHeight = 0;

    static MessageLayout compute(int buttonCount, bool countdown, int buttonPercent);
};
