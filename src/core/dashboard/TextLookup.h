#pragma once

#include <QString>
#include <functional>

// How the dashboard turns a text key into the shown text. Until the program's texts are
// attached the key itself is shown.
using TextLookup = std::function<QString(const QString &key)>;

inline QString keyAsText(const QString &key) {
    return key;
}
