#pragma once

#include <QString>

#include <optional>

// Font_Color as the settings file keeps it: a colour name ("clBlack", "clNavy" ...), a
// "$00BBGGRR" hex number or a decimal number of the same layout.
class FontColour {
public:
    static inline const QString Default = QStringLiteral("clBlack");

    // 0xRRGGBB, or nothing for a text that names no colour.
    static std::optional<quint32> toRgb(const QString &text);
    // The name when the colour has one, else "$00BBGGRR".
    static QString fromRgb(quint32 rgb);
};
