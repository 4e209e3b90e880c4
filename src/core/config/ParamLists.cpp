/*
 * Decides which parameter codes belong together, either as the full blocks a firmware supports or
 * as the followers of one changed parameter. The block lists start from the firmware rules of a
 * configuration record; the overloads taking a version fill a temporary record and use the same
 * path. Change lists are a fixed table of dependencies, with a few entries depending on the
 * record.
 */
#include "config/ParamLists.h"

#include "config/Configuration_Class.h"

namespace {
void appendRange(QList<int> &list, int first, int last) {
    for (int code = first; code <= last; ++code)
        list << code;
}

// Every pressure parameter: their bytes follow the sensor coefficients and the offset.
const QList<int> &pressureCodes() {
    static const QList<int> codes{72, 74, 76, 77, 75, 78, 87};
    return codes;
}
} // namespace

QList<int> ParamLists::Param_Block_List(const Configuration_Class &config) {
    QList<int> list;
    // An unknown family gets an empty list before any rule is asked.
    if (!config.knownFamily())
        return list;
    // The ranges are appended in ascending order. Decoding in that order has 67 and 68 in place
    // before the pressures, and 79 and 80 before 88.
    appendRange(list, 65, 107);
    if (config.ruleHolds(FirmwareRule::Rule_16))
        appendRange(list, 108, 109);
    if (config.ruleHolds(FirmwareRule::Rule_17))
        appendRange(list, 110, 117);
    if (config.ruleHolds(FirmwareRule::Rule_20))
        appendRange(list, 118, 123);
    if (config.ruleHolds(FirmwareRule::Rule_23))
        list << 124;
    if (config.ruleHolds(FirmwareRule::Rule_27))
        appendRange(list, 125, 128);
    if (config.ruleHolds(FirmwareRule::Rule_29))
        appendRange(list, 161, 162);
    if (config.ruleHolds(FirmwareRule::Rule_30))
        appendRange(list, 163, 164);
    if (config.ruleHolds(FirmwareRule::Rule_30_Dated))
        appendRange(list, 165, 166);
    return list;
}

QList<int> ParamLists::Param_Block_List(int versionCode, const QString &programDate) {
    Configuration_Class firmware;
    firmware.Version_Code = versionCode;
    firmware.Program_Date = programDate;
    return Param_Block_List(firmware);
}

QList<int> ParamLists::Param_Block2_List(const Configuration_Class &config) {
    QList<int> list;
    if (config.ruleHolds(FirmwareRule::Rule_20))
        appendRange(list, 129, 158);
    return list;
}

QList<int> ParamLists::Param_Block2_List(int versionCode) {
    // No program date is needed, since the second block depends on Rule_20 alone.
    Configuration_Class firmware;
    firmware.Version_Code = versionCode;
    return Param_Block2_List(firmware);
}

QList<int> ParamLists::Change_List(int code, const Configuration_Class &config) {
    // Rule_16 also admits 109 to the block list, so by default a change of 86 brings 109 along
    // only on such firmware.
    return Change_List(code, config, config.ruleHolds(FirmwareRule::Rule_16));
}

QList<int> ParamLists::Change_List(int code, const Configuration_Class &config,
                                   bool manualDelayEditorEnabled) {
    // The changed code comes first, and a code without followers gives a list of one. Followers
    // are not expanded in turn: 81 brings 73, but not the 80 and 79 that 73 itself would bring.
    QList<int> list{code};
    switch (code) {
    case 65:
        if (config.Inject_Delay_ON)
            list << 109;
        list << 86 << 80 << 79;
        if (config.ruleHolds(FirmwareRule::Rule_27))
            list << 88;
        break;
    case 67:
        list << pressureCodes() << 68 << 69;
        break;
    case 68:
        list << pressureCodes() << 67 << 69;
        break;
    case 69:
        list << pressureCodes() << 67 << 68;
        break;
    case 104:
        // Another pressure sensor means other coefficients, held in 67 and 68, and every encoded
        // pressure changes with them.
        list << pressureCodes() << 67 << 68;
        break;
    case 72:
        list << 75;
        break;
    case 75:
        list << 72;
        break;
    case 73:
        list << 80 << 79 << 81;
        break;
    case 79:
        list << 73 << 80 << 81;
        break;
    case 80:
        list << 73 << 79 << 81;
        break;
    case 81:
        list << 73;
        break;
    case 86:
        if (manualDelayEditorEnabled)
            list << 109;
        break;
    case 94:
        // The sensor type governs the five thresholds in 88 to 92.
        list << 88 << 89 << 90 << 91 << 92 << 93;
        break;
    case 101:
        list << 82 << 83 << 84 << 85;
        break;
    case 103:
        list << 87 << 76 << 77;
        break;
    case 109:
        list << 86;
        break;
    case 112:
        list << 113;
        break;
    case 113:
        list << 112;
        break;
    case 114:
        list << 115;
        break;
    case 115:
        list << 114;
        break;
    case 125:
        // These four codes together hold the two DIS arrays, but only a change reported as 125
        // brings the whole set.
        list << 126 << 127 << 128;
        break;
    case 129:
        list << 36; // pending service actions go out in the same frame
        break;
    case 132:
        list << 133;
        break;
    default:
        break;
    }
    return list;
}
