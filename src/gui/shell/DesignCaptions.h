#pragma once

#include <QString>
#include <QWidget>

#include <initializer_list>
#include <utility>

// Design captions, by control name. Each window sets them in one place so that texts by key
// can later replace them by the same names.
class DesignCaptions {
public:
    using Caption = std::pair<const char *, const char *>;
    // Sets the caption (text or title) of each named child of root that exists.
    static void apply(QWidget *root, std::initializer_list<Caption> captions);
    static void setCaption(QWidget *widget, const QString &caption);
};
