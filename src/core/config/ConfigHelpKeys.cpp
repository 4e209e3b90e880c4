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

// The editors of the client card: their help follows the keyboard focus and typing too.
const QStringList ClientEditors{
    QStringLiteral("Edit_CFG_Car_Num"),       QStringLiteral("Edit_CFG_Car_Model"),
    QStringLiteral("Edit_CFG_Car_Engine"),    QStringLiteral("Edit_CFG_Car_Date_Mounting_set"),
    QStringLiteral("Edit_CFG_Owner_Name"),    QStringLiteral("Edit_CFG_Owner_Phone"),
    QStringLiteral("Edit_CFG_Owner_Address"), QStringLiteral("Memo_CFG_Comments"),
};

// An editor named after what it sets shares its caption's role.
QString captionRole(const QString &role) {
    return role.endsWith(QLatin1String("_set")) ? role.chopped(4) : role;
}

} // namespace

QString ConfigHelpKeys::role(const QString &objectName) {
    const qsizetype at = objectName.indexOf(Marker);
    return at < 0 ? QString() : objectName.mid(at + Marker.size());
}

QString ConfigHelpKeys::labelName(const QString &objectName) {
    const QString r = captionRole(role(objectName));
    return r.isEmpty() ? QString() : QLatin1String("Label_CFG_") + r;
}

bool ConfigHelpKeys::followsFocus(const QString &objectName) {
    return ClientEditors.contains(objectName);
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
        if (captionRole(r) != r)
            bases << captionRole(r);
        for (const QString &base : std::as_const(bases))
            candidates << base + HintSuffix << QLatin1String("CFG_") + base + HintSuffix;
    }
    for (const QString &key : std::as_const(candidates)) {
        if (knows(key))
            return key;
    }
    return {};
}
