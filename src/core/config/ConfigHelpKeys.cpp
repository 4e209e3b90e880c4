#include "ConfigHelpKeys.h"

#include <QStringList>

namespace {

const QLatin1String Marker("_CFG_");
const QLatin1String HintSuffix("_Hint");

// Roles whose hint key does not follow the caption's name.
QString alias(const QString &role) {
    if (role == QLatin1String("Inject_Number"))
        return QStringLiteral("Inject_Num");
    if (role == QLatin1String("Inject_PWM_DutyCycle"))
        return QStringLiteral("Inject_Duty");
    if (role == QLatin1String("Inject_PWM_Freq"))
        return QStringLiteral("Inject_Period");
    if (role == QLatin1String("RPM_Divider"))
        return QStringLiteral("RPM_Prescaler");
    return {};
}

} // namespace

QString ConfigHelpKeys::role(const QString &objectName) {
    const qsizetype at = objectName.indexOf(Marker);
    return at < 0 ? QString() : objectName.mid(at + Marker.size());
}

QString ConfigHelpKeys::labelName(const QString &objectName) {
    const QString r = role(objectName);
    return r.isEmpty() ? QString() : QLatin1String("Label_CFG_") + r;
}

QString ConfigHelpKeys::hintKey(const QString &objectName, const Knows &knows) {
    if (objectName.isEmpty())
        return {};
    QStringList candidates{objectName + HintSuffix};
    const QString r = role(objectName);
    if (!r.isEmpty()) {
        // A switch's hint may name it with or without its "_ON".
        QStringList bases{r};
        bases << (r.endsWith(QLatin1String("_ON")) ? r.chopped(3) : r + QLatin1String("_ON"));
        const QString other = alias(r);
        if (!other.isEmpty())
            bases << other;
        for (const QString &base : std::as_const(bases))
            candidates << base + HintSuffix << QLatin1String("CFG_") + base + HintSuffix;
    }
    for (const QString &key : std::as_const(candidates)) {
        if (knows(key))
            return key;
    }
    return {};
}
