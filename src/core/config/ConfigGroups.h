#pragma once

#include <QString>

#include <array>

class ConfigField;
class Configuration_Class;

// The rules of the Configuration tab's groups that are more than one editor per field: the
// brown wire and the sensitivity it selects, the shift order, the dual injection schemes, the
// comments' line breaks and the level sensor's lamps and full-tank reference.
class ConfigGroups {
public:
    // Brown wire: the field the sensitivity editor edits (RPM_Sensitiv, the power-level or the
    // logic-level threshold) and the texts around it.
    static const ConfigField &sensitivityField(const Configuration_Class &config);
    struct BrownWireTexts {
        QString captionKey;       // the sensitivity editor's caption
        QString hintKey;          // hint of the selector and the sensitivity editor
        QString scalerCaptionKey; // Button_CFG_RPM_Scaler's caption
        QString scalerHintKey;
        bool logicButtons = false; // ">" and "<" shown
    };
    static BrownWireTexts brownWireTexts(const Configuration_Class &config);

    // Shift order: the gas injector assigned to petrol injector cylinder (1..8), a nibble of
    // GI_Ratio_12 .. GI_Ratio_78.
    static int shiftOrder(const Configuration_Class &config, int cylinder);
    // False (nothing changed) for a cylinder or an injector outside 1..Inject_Num.
    static bool setShiftOrder(Configuration_Class &config, int cylinder, int injector);
    static int shiftOrderCode(int cylinder) { return cylinder <= 4 ? 161 : 162; }

    // Dual injection: the cylinder group (1..3) for Inject_Num, current kept for 2 cylinders.
    static int dualInjectionGroup(int injectNum, int current);
    static int schemeCount(int group) { return group; }
    // Writes DIS_PI / DIS_GI of scheme (1-based) of group and DIS_Scheme; false when unknown.
    static bool applyScheme(Configuration_Class &config, int group, int scheme);
    // The first scheme of group whose sixteen values equal the record's; 0 when none does.
    static int matchingScheme(const Configuration_Class &config, int group);

    // Comments: the record keeps CR as character 29 and LF as character 26.
    static QString commentsForRecord(const QString &shown);
    // A comments memo's text (bare line feeds) as the record keeps it (CR LF line breaks).
    static QString commentsFromMemo(const QString &memoText);
    static QString commentsForDisplay(const QString &stored);

    // Level lamps for the live level count: green lamp k (1..5) and the red one.
    static bool greenLampLit(const Configuration_Class &config, int levelCount, int lamp);
    static bool redLampLit(const Configuration_Class &config, int levelCount);
    // Full-tank reference of the software sensor: GF_ETALON for a position in tenths of an
    // hour, and the position GF_ETALON shows as.
    static int etalonForPosition(int position);
    static int etalonPosition(int etalon);
};
