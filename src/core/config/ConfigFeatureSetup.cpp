/*
 * Brings a configuration record in line with the firmware rules that hold for it and chooses the
 * matching caption keys. apply() changes the record, while captions() only reads it, and neither
 * keeps any state, so both can be repeated with the same result.
 */
#include "config/ConfigFeatureSetup.h"

#include "config/Configuration_Class.h"

namespace {
// Indexes into OBD_Kind, which must therefore have at least three entries.
constexpr int PumpKind = 1, SolenoidKind = 2;
}

void ConfigFeatureSetup::apply(Configuration_Class &config) {
    config.GP_PressInit = PressInitValue;
    // Reset only while the rule does not hold; otherwise the stored settings stay untouched.
    if (!config.ruleHolds(FirmwareRule::Rule_20)) {
        config.OBD_ON = false;
        config.OBD_Kind[PumpKind].ON = false;
        config.OBD_Kind[SolenoidKind].ON = false;
        config.PG_Yellow_Wire = 0;
    }
    if (!config.ruleHolds(FirmwareRule::Rule_22)) {
        config.RPM_GI_Close_ON = false;
        config.PI_StartStopMode_ON = false;
    }
}

ConfigFeatureSetup::Captions ConfigFeatureSetup::captions(const Configuration_Class &config) {
    Captions c;
    const bool restart = config.ruleHolds(FirmwareRule::Rule_15);
    c.pressInitKey = restart ? QStringLiteral("Label_CFG_GP_PressRestart")
                             : QStringLiteral("Label_CFG_GP_PressInit");
    c.pressInitHintKey =
        restart ? QStringLiteral("GP_PressRestart_Hint") : QStringLiteral("GP_PressInit_Hint");
    const bool delay = config.ruleHolds(FirmwareRule::Rule_19);
    c.twoFuelTempKey = delay ? QStringLiteral("Label_CFG_GPG_2Fuel_Delay")
                             : QStringLiteral("Label_CFG_GPG_2Fuel_Temp");
    c.twoFuelTempHintKey =
        delay ? QStringLiteral("GPG_2Fuel_Delay_Hint") : QStringLiteral("GPG_2Fuel_Temp_Hint");
    return c;
}
