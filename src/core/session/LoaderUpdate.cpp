#include "LoaderUpdate.h"

#include <QDir>
#include <QFile>

#include <filesystem>
#include <system_error>

bool LoaderUpdate::apply(const QString &startDir) {
    const QDir dir(startDir);
    const QString waiting = dir.filePath(QStringLiteral("KLoader_tmp.exe"));
    const QString loader = dir.filePath(QStringLiteral("KLoader.exe"));
    if (!QFile::exists(waiting))
        return false;
    // One rename that replaces the old file: there is never a moment without a loader.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(waiting.toStdU16String()),
                            std::filesystem::path(loader.toStdU16String()), error);
    return !error;
}
