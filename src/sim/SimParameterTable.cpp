#include "SimParameterTable.h"

#include <QStringList>

namespace {

void appendRange(QList<int> &list, int first, int last) {
    for (int code = first; code <= last; ++code)
        list.append(code);
}

bool dateAtLeast(const QString &date, const QString &minimum) {
    const QStringList a = date.split(QLatin1Char('.'));
    const QStringList b = minimum.split(QLatin1Char('.'));
    for (int i = 0; i < 3; ++i) {
        const int x = a.value(i).toInt();
        const int y = b.value(i).toInt();
        if (x != y)
            return x > y;
    }
    return true;
}

bool inFamily(int versionCode) {
    const int family = versionCode / 100;
    return family == 4 || family == 6 || family == 8;
}

} // namespace

bool SimParameterTable::hasFeatureLevel(int versionCode, int level) {
    return inFamily(versionCode) && versionCode % 100 >= level;
}

QList<int> SimParameterTable::blockList(int versionCode, const QString &firmwareDate) {
    QList<int> list;
    if (!inFamily(versionCode))
        return list;
    appendRange(list, 65, 107);
    if (hasFeatureLevel(versionCode, 16))
        appendRange(list, 108, 109);
    if (hasFeatureLevel(versionCode, 17))
        appendRange(list, 110, 117);
    if (hasFeatureLevel(versionCode, 20))
        appendRange(list, 118, 123);
    if (hasFeatureLevel(versionCode, 23))
        list.append(124);
    if (hasFeatureLevel(versionCode, 27))
        appendRange(list, 125, 128);
    if (hasFeatureLevel(versionCode, 29))
        appendRange(list, 161, 162);
    if (hasFeatureLevel(versionCode, 30)) {
        appendRange(list, 163, 164);
        if (dateAtLeast(firmwareDate, QStringLiteral("2021.08.27")))
            appendRange(list, 165, 166);
    }
    return list;
}

QList<int> SimParameterTable::block2List(int versionCode) {
    QList<int> list;
    if (hasFeatureLevel(versionCode, 20))
        appendRange(list, 129, 158);
    return list;
}

bool SimParameterTable::isParameterCode(int code) {
    return (code >= 65 && code <= 158) || (code >= 161 && code <= 166);
}

SimParameterTable::Kind SimParameterTable::kind(int code) {
    static constexpr int pairs[] = {65,  66,  94,  95,  96,  97,  98,  99,  100, 101, 102,
                                    103, 104, 105, 106, 107, 108, 111, 116, 117, 120, 121,
                                    122, 123, 125, 126, 127, 128, 161, 162, 163, 164};
    for (const int pair : pairs) {
        if (pair == code)
            return Kind::BytePair;
    }
    if (code >= 149 && code <= 158)
        return Kind::BytePair;
    return Kind::Word;
}
