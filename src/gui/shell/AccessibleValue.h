#pragma once

#include <QString>

// A painted widget that shows a caption and a value a screen reader should say. Both are read
// only when an accessibility client asks, so a live reply costs nothing extra.
class AccessibleValue {
public:
    // What a sighted user reads as the widget's caption.
    virtual QString accessibleCaption() const = 0;
    // What it shows now; empty for a caption alone.
    virtual QString accessibleValue() const = 0;

protected:
    ~AccessibleValue() = default;
};
