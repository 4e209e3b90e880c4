/*
 * Works out the message window from the button count, the countdown flag and a width percentage. A
 * fixed message area lies on top, and the strip below it takes its height and contents from one of
 * three branches, or has height 0 when there is nothing to show.
 */
#include "MessageLayout.h"

MessageLayout MessageLayout::compute(int buttonCount, bool countdown, int buttonPercent) {
    MessageLayout l;
    l.messageArea = QRect(0, 0, AreaWidth, AreaHeight);
    const int n = buttonCount;
    int stripHeight = 0;
    int buttonWidth = 0;
    int rowStart = 0;
    if (n > 0 && countdown) {
        stripHeight = 61;
        const int side = stripHeight - 4;
        l.picture = QRect(2, 2, side, side);
        l.pictureVisible = true;
        l.countdownLabel = QRect(side + 2, 40, AreaWidth - side - 2, 16);
        l.countdownVisible = true;
        // One button at 30 percent: (405 - 5 - 57 - 5) * 30 / 100 = 101 wide, starting at 57 +
        // (405 - 57 - 101) / 2 = 180, centred in the space right of the picture.
        buttonWidth = (AreaWidth - Gap * n - side - Gap) * buttonPercent / 100;
        const int rowWidth = Gap * (n - 1) + n * buttonWidth;
        rowStart = side + (AreaWidth - side - rowWidth) / 2;
    } else if (n > 0) {
        stripHeight = 40;
        buttonWidth = (AreaWidth - Gap * n - Gap) * buttonPercent / 100;
        const int rowWidth = n * (buttonWidth + Gap) - Gap;
        rowStart = (AreaWidth - rowWidth) / 2;
    } else if (countdown) {
        stripHeight = 54;
        l.picture = QRect(2, 2, 50, 50);
        l.pictureVisible = true;
        l.countdownLabel = QRect(52, 0, AreaWidth - 52, 50);
        l.countdownVisible = true;
    }
    for (int i = 0; i < n; ++i)
        l.buttons.append(QRect(i * (buttonWidth + Gap) + rowStart, Gap, buttonWidth, ButtonHeight));
    // The strip is placed in the window, while the picture and countdown label are measured from
    // the strip's own corner.
    l.strip = QRect(0, AreaHeight, AreaWidth, stripHeight);
    l.windowHeight = AreaHeight + stripHeight;
    return l;
}
