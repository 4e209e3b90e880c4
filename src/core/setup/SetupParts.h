#pragma once

#include <QStringList>

#include <functional>

class CommandSet;
class ConfigModel;
class ConfigTransfer;
class ScriptEngine;

// What the setup windows' core objects work on: the configuration, the exchange scripts and
// the live speed. The session fills it from its single instances.
struct SetupParts {
    ConfigModel &model;
    ConfigTransfer &transfer;
    ScriptEngine &engine;
    CommandSet &commands;
    QStringList dividers;                 // the six RPM_Dividers
    std::function<int()> rpm;             // LiveData RPM of the last reply
    std::function<bool()> connected;      // EcuConnected
    std::function<QString()> ecuIdentity; // tells one ECU from another across a reconnect
};
