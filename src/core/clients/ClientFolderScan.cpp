/*
 * Compares a folder with the entries already known and parses just the files that differ. The
 * first pass lists and stamps the files, the second reads those queued by the first, and the
 * result is sorted at the end.
 */
#include "clients/ClientFolderScan.h"

#include "clients/ClientFileReader.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

ClientFolderScan::Result ClientFolderScan::run(const QString &folder, const QString &codePage,
                                               const ClientEntries &known, const Hooks &hooks) {
    Result result;
    const QFileInfo folderInfo(folder);
    if (folder.isEmpty() || !folderInfo.isDir())
        return result;
    result.folderFound = true;

    // Every listed file is struck from this table, so what remains after the listing is gone from
    // the folder.
    QHash<QString, qsizetype> knownAt;
    knownAt.reserve(known.size());
    for (qsizetype i = 0; i < known.size(); ++i)
        knownAt.insert(known.at(i).fileName, i);

    // Listing and stamping every file is one directory read and one stat per file.
    QList<qsizetype> toParse;
    QDirIterator it(folder, {QStringLiteral("*.cfg")}, QDir::Files | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        ClientEntry entry;
        entry.fileName = info.fileName();
        entry.size = info.size();
        entry.modified = info.lastModified().toMSecsSinceEpoch();
        const auto at = knownAt.constFind(entry.fileName);
        if (at != knownAt.cend() && known.at(*at).sameStamp(entry)) {
            result.entries.append(known.at(*at));
            knownAt.erase(at);
            continue;
        }
        if (at != knownAt.cend())
            knownAt.erase(at);
        // Positions are kept rather than references, because the list may move its elements as it
        // grows. Sorting has to wait until the second pass is over for the same reason.
        toParse.append(result.entries.size());
        result.entries.append(std::move(entry));
        if (hooks.cancelled && hooks.cancelled())
            return {};
    }
    for (auto i = knownAt.cbegin(); i != knownAt.cend(); ++i)
        result.removed.append(i.key());

    const QDir dir(folder);
    const int total = int(toParse.size());
    for (int n = 0; n < total; ++n) {
        // Checked before each file, so a cancelled scan stops after the file in hand. It returns
        // an empty result with folderFound false, just as for a missing folder.
        if (hooks.cancelled && hooks.cancelled())
            return {};
        ClientEntry &entry = result.entries[toParse.at(n)];
        ClientFileReader::read(dir.filePath(entry.fileName), codePage, entry);
        result.changed.append(entry);
        // Reports the first file, then every 64th after it, and the last: 130 files give 1, 65,
        // 129 and 130.
        if (hooks.progress && (n % 64 == 0 || n + 1 == total))
            hooks.progress(n + 1, total);
    }
    std::sort(result.entries.begin(), result.entries.end(), lessByName);
    return result;
}
