#pragma once

#include <QString>
#include <QStringView>

#include <span>

// The built-in English texts: the main table, then the tables of the side windows, consulted
// in that order. Keys compare exactly; where a key occurs twice the first entry wins.
class Language_En {
public:
    struct Entry {
        const char *key;
        const char *text;
    };

    static constexpr int PartCount = 10;
    static std::span<const Entry> part(int index);
    static int entryCount();

    static QString text(QStringView key);
    static bool contains(QStringView key);
};
