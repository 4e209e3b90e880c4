#pragma once

#include <QString>

class Configuration_Class;

// What the connected ECU's firmware rules do to the configuration beyond enabling editors:
// the fields reset when a feature is missing and the captions that change with the firmware.
// Runs after identification and when the connection ends; every other field keeps its value.
class ConfigFeatureSetup {
public:
    static constexpr int PressInitValue = 50; // 0.5 bar, whatever a file said

    static void apply(Configuration_Class &config);

    struct Captions {
        QString pressInitKey; // caption key of the pressure-init editor
        QString pressInitHintKey;
        QString twoFuelTempKey; // caption key of the two-fuel temperature / delay editor
        QString twoFuelTempHintKey;
    };
    static Captions captions(const Configuration_Class &config);
};
