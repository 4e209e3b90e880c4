/*
 * Answers the simulator's questions about parameter codes by forwarding to ParamLists and
 * ParamKindTable; only the version check is worked out here, from the code's hundreds and its last
 * two digits.
 */
#include "SimParameterTable.h"

#include "config/ParamKindTable.h"
#include "config/ParamLists.h"

namespace {

bool inFamily(int versionCode) {
    const int family = versionCode / 100;
    return family == 4 || family == 6 || family == 8;
}

} // namespace

// With level 20, 420 and 635 pass, 419 fails on its minor part and 520 on its family.
bool SimParameterTable::hasFeatureLevel(int versionCode, int level) {
    return inFamily(versionCode) && versionCode % 100 >= level;
}

// The lists and kinds are the program's own, so both sides agree on every code.
QList<int> SimParameterTable::blockList(int versionCode, const QString &firmwareDate) {
    return ParamLists::Param_Block_List(versionCode, firmwareDate);
}

QList<int> SimParameterTable::block2List(int versionCode) {
    return ParamLists::Param_Block2_List(versionCode);
}

bool SimParameterTable::isParameterCode(int code) {
    return ParamKindTable::isParameterCode(code);
}

SimParameterTable::Kind SimParameterTable::kind(int code) {
    return ParamKindTable::kindOf(code) == ParamKindTable::Kind::Pair ? Kind::BytePair : Kind::Word;
}
