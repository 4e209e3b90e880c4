/*
 * Registers callbacks with the script engine that join the link's replies, the transfer and the
 * model. Decoding actions run inside a model edit or replacement, list builders fill the
 * transfer's collector and return its entry count, and payloads turn that collector into bytes. A
 * list therefore has to be built before its payload is asked for.
 */
#include "config/ConfigScriptHooks.h"

#include "config/ConfigModel.h"
#include "link/ScriptCodes.h"

#include "config/ConfigTransfer.h"
#include "link/EcuLink.h"
#include "link/ScriptEngine.h"

void ConfigScriptHooks::install(ScriptEngine &engine, const EcuLink &link, ConfigTransfer &transfer,
                                ConfigModel &model) {
    // The callbacks outlive this call and hold plain pointers, so all four objects must live as
    // long as the engine can run them.
    ConfigTransfer *t = &transfer;
    ConfigModel *m = &model;
    const EcuLink *l = &link;
    ScriptEngine *e = &engine;

    // The decoders write the record as a whole, so they run as replacements of the model.
    engine.setAction(ScriptAction::DecodeCarNum, [t, l, m] {
        // The record argument is ignored because the transfer writes through its own reference.
        // The model notices the change only if that reference is to the model's record.
        m->edit([&](Configuration_Class &) { t->decodeCarNumber(l->reply()); });
    });
    engine.setAction(ScriptAction::DecodeParams, [t, l, m] {
        m->replace([&](Configuration_Class &) { t->Decode_Param_Block(l->reply()); });
    });
    engine.setAction(ScriptAction::DecodeParams2, [t, l, m] {
        m->replace([&](Configuration_Class &) { t->Decode_Param_Block2(l->reply()); });
    });
    engine.setAction(ScriptAction::CarNumFromFile, [t, m] {
        m->edit([&](Configuration_Class &) { t->takeCarNumberFromFile(); });
    });

    engine.setListBuilder(ScriptAction::BuildParamList, [t] {
        // The frame length returned here is dropped; the engine gets the number of entries.
        t->Param_Block_Length();
        return int(t->collectorList().size());
    });
    engine.setListBuilder(ScriptAction::BuildParam2List, [t] {
        t->Param_Block2_Length();
        return int(t->collectorList().size());
    });
    // The change script: the list of the parameter the user asked to send.
    engine.setListBuilder(ScriptAction::BuildOperationList, [t, e] {
        t->Build_Change_List(e->RequestedOperation());
        return int(t->collectorList().size());
    });

    engine.setPayload(ScriptAction::WriteCarNum, [t] { return t->carNumberPayload(); });
    // Both bulk writes send whatever list was built last.
    engine.setPayload(ScriptAction::WriteParams, [t] { return t->Collect_Params(); });
    engine.setPayload(ScriptAction::WriteParams2, [t] { return t->Collect_Params(); });

    engine.setCondition(ScriptCondition::CarNumDiffersFromFile,
                        [t] { return t->carNumberDiffersFromFile(); });
    engine.setCondition(ScriptCondition::AutoSaveDue, [t] { return t->autoSaveDue(); });
}
