/*
 * Replaces the set of locked parameter codes as a whole and emits changed only when the new set
 * differs.
 */
#include "config/EditorLockSet.h"

#include "config/ParamKindTable.h"

namespace {
QSet<int> allParameterCodes() {
    QSet<int> codes;
    for (int code = 65; code <= 166; ++code) {
        if (ParamKindTable::isParameterCode(code))
            codes.insert(code);
    }
    return codes;
}
} // namespace

void EditorLockSet::lockAllExcept(int code) {
    QSet<int> codes = allParameterCodes();
    // Removing a code that is not in the set does nothing, so everything stays locked then.
    codes.remove(code);
    set(codes);
}

void EditorLockSet::lockAll() {
    set(allParameterCodes());
}

void EditorLockSet::unlockAll() {
    set({});
}

void EditorLockSet::set(QSet<int> locked) {
    if (locked == locked_)
        return;
    locked_ = std::move(locked);
    emit changed();
}
