/*
 * Sorts a control by its object name alone: the part before the first underscore is the kind, the
 * five characters from there on are the tab, and sizeOffset turns the resulting group into one of
 * the two sizes passed in, or 0.
 */
#include "FontGroups.h"

#include <QStringList>

FontGroups::Size FontGroups::sizeGroup(const QString &name) {
    static const QStringList tabs = {QStringLiteral("_GEN_"), QStringLiteral("_CLB_"),
                                     QStringLiteral("_ACB_")};
    const qsizetype first = name.indexOf(u'_');
    if (first < 0 || !tabs.contains(name.mid(first, 5)))
        return Size::None;
    const QString kind = name.left(first);
    // Tested before the kind, so Label_GEN_Pump_1 is Data although it starts with Label.
    if (name.contains(QLatin1String("_Pump_")))
        return Size::Data;
    if (kind == QLatin1String("Label"))
        return Size::Text;
    if (kind == QLatin1String("Panel") || kind == QLatin1String("Edit"))
        return Size::Data;
    return Size::None;
}

int FontGroups::sizeOffset(const QString &objectName, int graphTextSize, int graphDataSize) {
    switch (sizeGroup(objectName)) {
    case Size::Text:
        return graphTextSize;
    case Size::Data:
        return graphDataSize;
    case Size::None:
        break;
    }
    return 0;
}
