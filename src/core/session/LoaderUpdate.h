#pragma once

#include <QString>

// A newer copy of the separate loader program, left as KLoader_tmp.exe by an update, replaces
// KLoader.exe when the program exits.
class LoaderUpdate {
public:
    // True when a waiting copy was moved into place; false when there was none or it failed.
    static bool apply(const QString &startDir);
};
