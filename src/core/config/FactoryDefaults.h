#pragma once

#include <functional>

class Catalogues;
class Configuration_Class;

// Factory values of the configuration and the start-up sequence that uses them.
class FactoryDefaults {
public:
    // What Button_CFG_Default asks of its caller after resetting the record.
    struct DefaultOutcome {
        bool resetMap = false;       // Save_Load_Data on: also the map's factory values
        bool transmitConfig = false; // send the whole configuration (full write)
    };

    // Set_Defaults. While no ECU is connected the identification is reset too. Fields the
    // factory table leaves alone (RPM input, injector PWM, GF_ETALON, MAP_OffSet, dual
    // injection, car and owner, service time, error records, RC_Level) keep their values.
    static void Set_Defaults(Configuration_Class &config, const Catalogues &catalogues,
                             bool ecuConnected);

    // Button_CFG_Default: Set_Defaults, then what else the button has to do.
    static DefaultOutcome Button_CFG_Default(Configuration_Class &config,
                                             const Catalogues &catalogues, bool ecuConnected,
                                             bool windowActivated, bool transmitNow,
                                             bool saveLoadData);

    // Values the start-up sequence puts back after reading the last file.
    static constexpr int StartInjectNum = 4;
    static constexpr int StartMapOffSet = 500;
    static constexpr int StartGfEtalon = 1288;
    // Version code under which the start-up builds every optional editor.
    static constexpr int StartVersionCode = 430;

    // The start-up sequence: factory values (no ECU connected), error-record factory values,
    // the last configuration file when it exists (loadLastFile), firmware rules of the
    // widest version, then Inject_Num, MAP_OffSet and GF_ETALON as at start and the version
    // code back to 0.
    static void startUp(Configuration_Class &config, Catalogues &catalogues,
                        const std::function<void(Configuration_Class &)> &errorRecordDefaults,
                        const std::function<void(Configuration_Class &)> &loadLastFile);
};
