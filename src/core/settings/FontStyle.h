#pragma once

#include <QString>

// Font style set as the settings file stores it: "fsBold " "fsItalic " ... in any order.
struct FontStyle {
    bool bold = true;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    QString toText() const;
    // Words are matched in any letter case; unknown words are ignored.
    static FontStyle fromText(const QString &text);

    bool operator==(const FontStyle &) const = default;
};
