/*
 * Turns settings of the Configuration tab that span several record fields, or need a rule, into
 * what the tab shows, and back again. The functions keep no state of their own: they work on the
 * record or the values passed in, and those that change the record check their arguments first and
 * leave it untouched when they return false. Cylinders, injectors, groups, schemes and lamps count
 * from 1 in the arguments, while DIS_Scheme and the array indexes count from 0.
 */
#include "config/ConfigGroups.h"

#include "config/ConfigFieldTable.h"
#include "config/Configuration_Class.h"

#include <QStringList>

#include <cmath>

namespace {

// Both arrays are copied whole into DIS_PI and DIS_GI and compared whole with them, so the zeros
// count too. Group n fills n entries of Schemes; the remaining ones are zeroed and schemeCount
// keeps them out of reach.
struct Scheme {
    std::array<int, 8> pi;
    std::array<int, 8> gi;
};

// By cylinder group (1..3), one scheme per entry.
const std::array<std::array<Scheme, 3>, 3> Schemes{{
    {{{{2, 0, 4, 0, 0, 0, 0, 0}, {1, 0, 2, 0, 0, 0, 0, 0}}}},
    {{{{4, 5, 6, 0, 0, 0, 0, 0}, {1, 2, 3, 0, 0, 0, 0, 0}},
      {{2, 0, 4, 0, 6, 0, 0, 0}, {1, 0, 2, 0, 3, 0, 0, 0}}}},
    {{{{5, 6, 7, 8, 0, 0, 0, 0}, {1, 2, 3, 4, 0, 0, 0, 0}},
      {{2, 0, 4, 0, 6, 0, 8, 0}, {1, 0, 2, 0, 3, 0, 4, 0}},
      {{2, 0, 4, 0, 6, 0, 8, 0}, {1, 0, 2, 0, 5, 0, 6, 0}}}},
}};

constexpr double EtalonToHours = 0.1864135;
constexpr double HoursToEtalon = 5.3644;

// Cylinders 1 and 2 share a field, 3 and 4 the next, and so on. A number outside 1..6 ends at
// GI_Ratio_78, so callers check the range first.
int *ratioField(Configuration_Class &c, int cylinder) {
    switch ((cylinder + 1) / 2) {
    case 1:
        return &c.GI_Ratio_12;
    case 2:
        return &c.GI_Ratio_34;
    case 3:
        return &c.GI_Ratio_56;
    default:
        return &c.GI_Ratio_78;
    }
}

} // namespace

// Values other than 2 and 3 select RPM_Sensitiv. brownWireTexts splits the cases the same way, and
// both must change together or the caption no longer fits the edited field.
const ConfigField &ConfigGroups::sensitivityField(const Configuration_Class &config) {
    switch (config.RPM_Brown_Wire) {
    case 2:
        return *ConfigFieldTable::find(u"RPM_Virtual_Power_Volt");
    case 3:
        return *ConfigFieldTable::find(u"RPM_Virtual_Logic_Volt");
    default:
        return *ConfigFieldTable::find(u"RPM_Sensitiv");
    }
}

ConfigGroups::BrownWireTexts ConfigGroups::brownWireTexts(const Configuration_Class &config) {
    BrownWireTexts t;
    if (config.RPM_Brown_Wire != 2 && config.RPM_Brown_Wire != 3) {
        t.captionKey = QStringLiteral("Label_CFG_RPM_Sensitiv");
        t.hintKey = QStringLiteral("CFG_RPM_BW_Physical_Hint");
        t.scalerCaptionKey = QStringLiteral("Button_CFG_RPM_Scaler_Sensitiv");
        t.scalerHintKey = QStringLiteral("RPM_Scaler_Sensitiv_Hint");
        return t;
    }
    t.captionKey = QStringLiteral("Label_CFG_RPM_BW_Voltage_Level");
    t.scalerCaptionKey = QStringLiteral("Button_CFG_RPM_Scaler");
    t.scalerHintKey = QStringLiteral("RPM_Scaler_Hint");
    if (config.RPM_Brown_Wire == 2) {
        t.hintKey = QStringLiteral("CFG_RPM_BW_Power_Level_Hint");
    } else {
        // Only this mode shows the buttons, and its hint depends on RPM_Virtual_Logic_BS, so the
        // texts must be fetched again when that flag changes.
        t.logicButtons = true;
        t.hintKey = config.RPM_Virtual_Logic_BS ? QStringLiteral("CFG_RPM_BW_Logic_Level_B_Hint")
                                                : QStringLiteral("CFG_RPM_BW_Logic_Level_S_Hint");
    }
    return t;
}

int ConfigGroups::shiftOrder(const Configuration_Class &config, int cylinder) {
    if (cylinder < 1 || cylinder > 8)
        return 0;
    // The const_cast lets ratioField serve reading too; nothing is written here. With GI_Ratio_34
    // at 0x31, cylinder 3 has injector 1 (low nibble) and cylinder 4 has injector 3 (high nibble).
    const int byte = *ratioField(const_cast<Configuration_Class &>(config), cylinder);
    return cylinder % 2 ? byte & 0x0F : (byte >> 4) & 0x0F;
}

bool ConfigGroups::setShiftOrder(Configuration_Class &config, int cylinder, int injector) {
    const int count = std::min(config.Inject_Num, 8);
    if (cylinder < 1 || cylinder > count || injector < 1 || injector > count)
        return false;
    int &byte = *ratioField(config, cylinder);
    // The mask keeps the neighbouring cylinder's nibble: giving cylinder 4 injector 3 turns 0x21
    // into 0x31.
    byte = cylinder % 2 ? (byte & 0xF0) | injector : (byte & 0x0F) | (injector << 4);
    return true;
}

int ConfigGroups::dualInjectionGroup(int injectNum, int current) {
    if (injectNum == 3 || injectNum == 4)
        return 1;
    if (injectNum == 5 || injectNum == 6)
        return 2;
    if (injectNum == 7 || injectNum == 8)
        return 3;
    return current;
}

bool ConfigGroups::applyScheme(Configuration_Class &config, int group, int scheme) {
    if (group < 1 || group > 3 || scheme < 1 || scheme > schemeCount(group))
        return false;
    const Scheme &s = Schemes[size_t(group - 1)][size_t(scheme - 1)];
    config.DIS_PI = s.pi;
    config.DIS_GI = s.gi;
    config.DIS_Scheme = scheme - 1;
    return true;
}

// Compares the values themselves and ignores DIS_Scheme. Both arrays are needed: schemes 2 and 3
// of group 3 have the same pi and differ only in gi.
int ConfigGroups::matchingScheme(const Configuration_Class &config, int group) {
    if (group < 1 || group > 3)
        return 0;
    for (int s = 1; s <= schemeCount(group); ++s) {
        const Scheme &scheme = Schemes[size_t(group - 1)][size_t(s - 1)];
        if (scheme.pi == config.DIS_PI && scheme.gi == config.DIS_GI)
            return s;
    }
    return 0;
}

QString ConfigGroups::commentsForRecord(const QString &shown) {
    QString stored = shown;
    stored.replace(QLatin1Char('\r'), QChar(29)).replace(QLatin1Char('\n'), QChar(26));
    return stored;
}

QString ConfigGroups::commentsFromMemo(const QString &memoText) {
    QString shown = memoText;
    // This must come before commentsForRecord, which replaces the line feeds. The text must have
    // bare line feeds, as an existing CR LF would gain a second CR.
    shown.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return commentsForRecord(shown);
}

QString ConfigGroups::commentsForDisplay(const QString &stored) {
    QString shown = stored;
    shown.replace(QChar(29), QLatin1Char('\r')).replace(QChar(26), QLatin1Char('\n'));
    return shown;
}

bool ConfigGroups::greenLampLit(const Configuration_Class &config, int levelCount, int lamp) {
    const std::array<int, 5> thresholds{config.Level1, config.Level2, config.Level3, config.Level4,
                                        config.Level5};
    if (lamp < 1 || lamp > 5)
        return false;
    const int t = thresholds[size_t(lamp - 1)];
    // A count equal to the threshold lights the lamp normally but not when inverted: at threshold
    // 100, a count of 100 gives lit and unlit respectively.
    return config.Level_Invert ? levelCount < t : levelCount >= t;
}

bool ConfigGroups::redLampLit(const Configuration_Class &config, int levelCount) {
    for (int k = 1; k <= 5; ++k) {
        if (greenLampLit(config, levelCount, k))
            return false;
    }
    return true;
}

int ConfigGroups::etalonForPosition(int position) {
    // Truncation can leave the first estimate one position short, so the loop steps up until the
    // value shows as the wanted position. Position 10 gives 53.644, cut to 53, which shows as 9;
    // 54 shows as 10 and is returned.
    int etalon = int(std::trunc(position * HoursToEtalon));
    while (etalonPosition(etalon) < position)
        ++etalon;
    return etalon;
}

int ConfigGroups::etalonPosition(int etalon) {
    return int(std::trunc(etalon * EtalonToHours));
}
