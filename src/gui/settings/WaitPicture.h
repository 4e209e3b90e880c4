#pragma once

#include <QPixmap>

// The spinning wait picture of the message window: light cyan spokes, the current one red.
class WaitPicture {
public:
    static QPixmap draw(int side, int currentSpoke);
};
