/*
 * Turns the four style flags into the words of the settings file and back.
 */
#include "FontStyle.h"

QString FontStyle::toText() const {
    QString text;
    if (bold)
        text += QStringLiteral("fsBold ");
    if (italic)
        text += QStringLiteral("fsItalic ");
    if (underline)
        text += QStringLiteral("fsUnderline ");
    if (strikeOut)
        text += QStringLiteral("fsStrikeOut ");
    return text;
}

FontStyle FontStyle::fromText(const QString &text) {
    const auto has = [&text](const char *word) {
        return text.contains(QLatin1String(word), Qt::CaseInsensitive);
    };
    FontStyle style;
    // Every flag is overwritten, bold too, whose default is true; a text with none of the words
    // therefore gives a plain style.
    style.bold = has("fsBold");
    style.italic = has("fsItalic");
    style.underline = has("fsUnderline");
    style.strikeOut = has("fsStrikeOut");
    return style;
}
