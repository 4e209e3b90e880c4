#pragma once

#include <QPixmap>

// The built-in edition's logo: a blue disc with a gas flame rising out of a "Q", drawn in
// code so it stays sharp at any size and needs no picture file.
class EditionLogo {
public:
    static constexpr int ShownSize = 21;

    static QPixmap picture(int size, qreal devicePixelRatio = 1.0);
};
