#pragma once

#include <QString>

#include <functional>

// Texts by key for the setup windows, with the English text where the language has none.
using SetupText = std::function<QString(const QString &key)>;

inline QString setupText(const SetupText &text, const char *key, const char *fallback = "") {
    const QString t = text ? text(QLatin1String(key)) : QString();
    return t.isEmpty() ? QLatin1String(fallback) : t;
}
