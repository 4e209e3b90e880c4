#pragma once

#include <QString>

// Breaks a hint into nearly equal lines, each ending at a blank.
class HintWrap {
public:
    static constexpr int DefaultLength = 30;

    // A length below 1 (a hand-edited settings file) falls back to the default.
    static int effectiveLength(int hintLength);
    static QString wrap(const QString &text, int hintLength);
};
