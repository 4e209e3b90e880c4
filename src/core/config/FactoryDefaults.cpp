/*
 * Resets a configuration in layers and builds the start-up sequence on that reset. Set_Defaults
 * clears the identification when no ECU is connected, then applies the field table, then the
 * catalogue entries, so a later layer wins where two touch the same field. The start-up runs the
 * reset first and lets the caller's callbacks write over it.
 */
#include "config/FactoryDefaults.h"

#include "config/Catalogues.h"
#include "config/ConfigFieldTable.h"
#include "config/Configuration_Class.h"

namespace {
void resetIdentification(Configuration_Class &config) {
    config.Program_Name = QStringLiteral("Ostrel");
    config.Program_Version.clear();
    config.Program_Date.clear();
    config.Work_Gas = 0;
    config.Work_Petrol = 0;
    config.Version_Code = 0;
}

// The factory entry of each catalogue: the second injector type's name only (its PWM data are
// kept), the first pump, level sensor, pressure sensor and lambda sensor with their values.
void chooseFactoryComponents(Configuration_Class &config, const Catalogues &catalogues) {
    // Index 1 is the second entry, so the catalogue must hold at least two.
    config.Inject_Type = catalogues.Inject_Types.at(1).Name;
    catalogues.Choose_Pump(config, 1);
    catalogues.Choose_Level_Sensor(config, 1);
    catalogues.Choose_MAP_Sensor(config, 1);
    catalogues.Choose_Lambda(config, 1);
}
} // namespace

void FactoryDefaults::Set_Defaults(Configuration_Class &config, const Catalogues &catalogues,
                                   bool ecuConnected) {
    if (!ecuConnected)
        resetIdentification(config);
    // Evaluated after the identification reset, so without an ECU the rule sees version code 0.
    const bool level20 = config.ruleHolds(FirmwareRule::Rule_20);
    for (const ConfigField &field : ConfigFieldTable::fields()) {
        const bool apply = field.factory == ConfigField::Factory::Always ||
                           (field.factory == ConfigField::Factory::Before20 && !level20);
        if (apply)
            field.setValue(config, field.factoryValue);
    }
    chooseFactoryComponents(config, catalogues);
}

FactoryDefaults::DefaultOutcome
FactoryDefaults::Button_CFG_Default(Configuration_Class &config, const Catalogues &catalogues,
                                    bool ecuConnected, bool windowActivated, bool transmitNow,
                                    bool saveLoadData) {
    Set_Defaults(config, catalogues, ecuConnected);
    // Sending needs all three conditions, while the map reset follows saveLoadData alone, even
    // without an ECU.
    return {saveLoadData, windowActivated && transmitNow && ecuConnected};
}

void FactoryDefaults::startUp(Configuration_Class &config, Catalogues &catalogues,
                              const std::function<void(Configuration_Class &)> &errorRecordDefaults,
                              const std::function<void(Configuration_Class &)> &loadLastFile) {
    // Fresh catalogues come first because Set_Defaults picks its components from them.
    catalogues = Catalogues();
    Set_Defaults(config, catalogues, false);
    if (errorRecordDefaults)
        errorRecordDefaults(config);
    if (loadLastFile)
        loadLastFile(config);
    // Set after the file is loaded, so a version code from there cannot narrow the rules; it holds
    // only until the reset to 0 below.
    config.Version_Code = StartVersionCode;
    catalogues.applyRules(config, false);
    // These three come after the file, so its values for them do not survive start-up.
    config.Inject_Num = StartInjectNum;
    config.MAP_OffSet = StartMapOffSet;
    config.GF_ETALON = StartGfEtalon;
    config.Version_Code = 0;
}
