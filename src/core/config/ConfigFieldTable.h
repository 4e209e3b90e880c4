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
    // The fields whose edits are carried by parameter code.
    static QList<const ConfigField *> ofParam(int code);
};
