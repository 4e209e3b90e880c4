/*
 * Converts a colour between its settings text and a 0xRRGGBB number. toRgb tries the names first
 * and then a number, and fromRgb goes the other way, preferring a name. The Named values are
 * already 0xRRGGBB; only numbers pass through swapRedBlue, which undoes itself when applied twice.
 */
#include "FontColour.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<const char *, quint32>, 16> Named = {{
    {"clBlack", 0x000000},
    {"clMaroon", 0x800000},
    {"clGreen", 0x008000},
    {"clOlive", 0x808000},
    {"clNavy", 0x000080},
    {"clPurple", 0x800080},
    {"clTeal", 0x008080},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0xFF0000},
    {"clLime", 0x00FF00},
    {"clYellow", 0xFFFF00},
    {"clBlue", 0x0000FF},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0x00FFFF},
    {"clWhite", 0xFFFFFF},
}};

// The stored number holds blue in its high byte and red in its low byte.
quint32 swapRedBlue(quint32 bgr) {
    // For 0x804020 the low byte 0x20 moves to the top and 0x80 to the bottom, giving 0x204080.
    return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

} // namespace

std::optional<quint32> FontColour::toRgb(const QString &text) {
    const QString t = text.trimmed();
    for (const auto &[name, rgb] : Named) {
        if (t.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return rgb;
    }
    // An empty text fails the decimal parse, so ok stays false and no colour is returned.
    bool ok = false;
    qlonglong number = 0;
    if (t.startsWith(u'$'))
        number = t.mid(1).toLongLong(&ok, 16);
    else
        number = t.toLongLong(&ok, 10);
    // System colours (negative, or above 24 bits) have no fixed value.
    if (!ok || number < 0 || number > 0xFFFFFF)
        return std::nullopt;
    return swapRedBlue(quint32(number));
}

QString FontColour::fromRgb(quint32 rgb) {
    // Drops a possible alpha byte, so 0xFF000000 still matches clBlack.
    rgb &= 0xFFFFFF;
    for (const auto &[name, value] : Named) {
        if (value == rgb)
            return QLatin1String(name);
    }
    return QStringLiteral("$%1").arg(swapRedBlue(rgb), 8, 16, QLatin1Char('0')).toUpper();
}
