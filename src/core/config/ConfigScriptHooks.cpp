#include "config/ConfigScriptHooks.h"

#include "config/ConfigTransfer.h"
#include "link/EcuLink.h"
#include "link/ScriptEngine.h"

void ConfigScriptHooks::install(ScriptEngine &engine, const EcuLink &link,
                                ConfigTransfer &transfer) {
    ConfigTransfer *t = &transfer;
    const EcuLink *l = &link;
    ScriptEngine *e = &engine;

    engine.setAction(54, [t, l] { t->decodeCarNumber(l->reply()); });
    engine.setAction(56, [t, l] { t->Decode_Param_Block(l->reply()); });
    engine.setAction(58, [t, l] { t->Decode_Param_Block2(l->reply()); });
    engine.setAction(73, [t] { t->takeCarNumberFromFile(); });

    engine.setListBuilder(66, [t] {
        t->Param_Block_Length();
        return int(t->collectorList().size());
    });
    engine.setListBuilder(68, [t] {
        t->Param_Block2_Length();
        return int(t->collectorList().size());
    });
    // The change script: the list of the parameter the user asked to send.
    engine.setListBuilder(91, [t, e] {
        t->Build_Change_List(e->RequestedOperation());
        return int(t->collectorList().size());
    });

    engine.setPayload(41, [t] { return t->carNumberPayload(); });
    engine.setPayload(42, [t] { return t->Collect_Params(); });
    engine.setPayload(45, [t] { return t->Collect_Params(); });

    engine.setCondition(202, [t] { return t->carNumberDiffersFromFile(); });
    engine.setCondition(203, [t] { return t->autoSaveDue(); });
}
