#pragma once

#include "config/ConfigField.h"

class Configuration_Class;

// What one editor edit does to the record: the editor's position becomes the field's value
// (clamped to the field's range), then the values coupled to it follow, all in the same edit.
// Editors hold positions; for most fields position and value are the same, the manual delay
// is shown as the total delay counted from the start of the petrol impulse.
class ConfigCouplings {
public:
    enum class InjectionMode { Sequential, NoSequential, Mono };

    // The position the field's editor shows for this record.
    static int position(const ConfigField &field, const Configuration_Class &config);
    // Writes the edit of field's editor (position for numbers, the state for switches, the
    // text for texts) and its couplings; false when the value does not convert.
    static bool apply(Configuration_Class &config, const ConfigField &field, const QVariant &edit);
    // One of the three injection-mode buttons, with the switches that depend on the mode.
    static void applyInjectionMode(Configuration_Class &config, InjectionMode mode);
    static InjectionMode injectionMode(const Configuration_Class &config);
    // Inject_Duty in percent of Inject_Period (0 for no period).
    static int dutyPercent(const Configuration_Class &config);

private:
    static void applyInt(Configuration_Class &config, const QString &key, int position);
    static void applyBool(Configuration_Class &config, const QString &key, bool on);
    static void manualDelayRule(Configuration_Class &config, int delayPosition, bool filterWasOn);
    static void filterPush(Configuration_Class &config);
};
