#pragma once

#include "clients/ClientEntry.h"
#include "clients/ClientSearchIndex.h"

#include <QString>

#include <optional>

// One folder's rows of the clients index in a single file beside it, with their search index,
// so that a start reads them in one go instead of row by row. Trusted only when it names the
// folder, code page and generation the index holds now and its checksum is right; anything
// else is ignored and the index is read instead. Written whole or not at all.
class ClientSnapshot {
public:
    struct Content {
        QString folder;
        QString codePage;
        QString generation; // the index's stamp it was taken at
        ClientEntries entries;
        ClientSearchIndex search;
    };

    static QString pathFor(const QString &indexPath) {
        return indexPath + QLatin1String(".snapshot");
    }
    static bool write(const QString &path, const Content &content);
    static std::optional<Content> read(const QString &path, const QString &folder,
                                       const QString &codePage, const QString &generation);
};
