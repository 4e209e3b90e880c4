#pragma once

#include "config/ConfigField.h"

#include <QList>
#include <QStringView>

// The field list of Configuration_Class, in the order of the .cfg file's keys (Memory fields
// last). Built once; every entry's accessor reaches the field of any record.
class ConfigFieldTable {
public:
    static const QList<ConfigField> &fields();
    // Case-insensitive look-up by key (or by name for Memory fields); nullptr when unknown.
    static const ConfigField *find(QStringView key);
    // The error-record settings' factory values: at start-up and by the Errors tab's Default.
    // Pump and solenoid are monitored only while their rows can be used (a capable ECU).
    static void setErrorRecordDefaults(Configuration_Class &c, bool pumpAndSolenoidRows = false);
    // The fields whose edits are carried by parameter code.
    static QList<const ConfigField *> ofParam(int code);
};
