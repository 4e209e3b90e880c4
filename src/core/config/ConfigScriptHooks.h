#pragma once

class ConfigModel;
class ConfigTransfer;
class EcuLink;
class ScriptEngine;

// Puts the configuration transfer into the exchange scripts: the decoders of the car number
// and both parameter blocks (actions 54, 56, 58), the parameter lists of the full write, the
// second block and the change script (actions 66, 68, 91, which serve the requested
// operations 2, 30 and 65..166), the bulk payloads of Write_Car_Num, Write_Params and
// Write_Params2, the car-number step of the write (condition 202, action 73) and the
// auto-save condition 203.
class ConfigScriptHooks {
public:
    // The decoders write the record through model, so its followers hear of every change.
    static void install(ScriptEngine &engine, const EcuLink &link, ConfigTransfer &transfer,
                        ConfigModel &model);
};
