#pragma once

#include "clients/ClientEntry.h"

#include <QStringList>

#include <functional>

// One look at the clients folder, run in a worker: lists the folder's *.cfg files (letter case
// ignored, hidden files left out), keeps what it already knows of a file whose size and
// modification time did not change, and parses only new and changed files. It touches nothing
// but the folder and returns plain values.
class ClientFolderScan {
public:
    struct Result {
        bool folderFound = false;
        ClientEntries entries; // every file, sorted by file name
        ClientEntries changed; // parsed this time: new or changed files
        QStringList removed;   // known before, gone now
    };
    struct Hooks {
        std::function<bool()> cancelled;
        // Files parsed so far, of how many new or changed ones.
        std::function<void(int done, int total)> progress;
    };

    static Result run(const QString &folder, const QString &codePage, const ClientEntries &known,
                      const Hooks &hooks = {});
    // The order of the list and of the search: by file name.
    static bool lessByName(const ClientEntry &a, const ClientEntry &b) {
        return a.fileName < b.fileName;
    }
};
