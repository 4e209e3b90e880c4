/*
 * Keeps dated copies of saved car files in a folder tree below the configuration folder, lists
 * them, and maps a chosen copy back to the car it belongs to. The date and time of a copy exist
 * only in its path, so writing, listing and choosing all depend on the same layout: car, then
 * month, then a file named by day and time. Nothing is cached; the listing reads the disk on each
 * call.
 */
#include "config/ConfigHistory.h"

#include "config/CarFileName.h"
#include "config/Key_Store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <algorithm>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

bool isSeparator(QChar c) {
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// Position of the separator before a path component named History, or -1.
qsizetype historyComponent(const QString &folder) {
    const QString name = ConfigHistory::folderName();
    for (qsizetype at = 0; at < folder.size(); ++at) {
        if (!isSeparator(folder.at(at)) || QStringView(folder).mid(at + 1, name.size()) != name)
            continue;
        // The name must end at a separator or at the end of the folder, so a longer name that
        // merely starts with it is passed over. The comparison is case-sensitive and the outermost
        // match wins.
        const qsizetype end = at + 1 + name.size();
        if (end == folder.size() || isSeparator(folder.at(end)))
            return at;
    }
    return -1;
}

} // namespace

// The name goes down to the minute: day 05 at 14:07 gives 05_14.07.cfg. A second copy of the same
// car within that minute gets the same path and replaces the first.
QString ConfigHistory::copyPath(const QString &cfgFolder, const QString &fileName,
                                const QDateTime &when) {
    const QString base = Key_Store::Strip_Extension(fileName);
    return QDir(cfgFolder).filePath(folderName() + QLatin1Char('/') + base + QLatin1Char('/') +
                                    when.toString(QStringLiteral("yyyy.MM")) + QLatin1Char('/') +
                                    when.toString(QStringLiteral("dd_hh.mm.")) +
                                    QStringLiteral("cfg"));
}

QList<ConfigHistory::Copy> ConfigHistory::copiesOf(const QString &cfgFolder,
                                                   const QString &fileName) {
    const QDir car(QDir(cfgFolder).filePath(folderName() + QLatin1Char('/') +
                                            Key_Store::Strip_Extension(fileName)));
    QList<Copy> copies;
    for (const QString &month : car.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir folder(car.filePath(month));
        for (const QString &name : folder.entryList({QStringLiteral("*.cfg")}, QDir::Files)) {
            // Month folder and file name are parsed together, and the format must mirror copyPath.
            // Files that do not fit it are left out of the list.
            const QDateTime when = QDateTime::fromString(month + QLatin1Char('/') + name,
                                                         QStringLiteral("yyyy.MM/dd_hh.mm.'cfg'"));
            if (when.isValid())
                copies << Copy{when, folder.filePath(name)};
        }
    }
    std::sort(copies.begin(), copies.end(),
              [](const Copy &a, const Copy &b) { return a.when > b.when; });
    return copies;
}

bool ConfigHistory::makeCopy(const QString &savedFile, const QString &cfgFolder,
                             const QString &fileName, const QDateTime &when, QString *error) {
    const QString target = copyPath(cfgFolder, fileName, when);
    // The folder is made visible before anything is written into it and is not hidden again here;
    // that is left to the caller. On failure *error is written, so error must not be null.
    setHidden(cfgFolder, false);
    QFile source(savedFile);
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
        *error =
            QStringLiteral("Cannot create the folder %1").arg(QFileInfo(target).absolutePath());
        return false;
    }
    if (!source.open(QIODevice::ReadOnly)) {
        *error = source.errorString();
        return false;
    }
    const QByteArray bytes = source.readAll();
    QSaveFile copy(target);
    // QSaveFile writes to a temporary file, and commit is reached only after a full write, so an
    // earlier copy at this path survives a failed attempt.
    if (!copy.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        copy.write(bytes) != bytes.size() || !copy.commit()) {
        *error = copy.errorString();
        copy.cancelWriting();
        return false;
    }
    return true;
}

void ConfigHistory::setHidden(const QString &cfgFolder, bool hidden) {
#ifdef Q_OS_WIN
    const QString path = QDir::toNativeSeparators(QDir(cfgFolder).filePath(folderName()));
    // A folder that does not exist yet is skipped. The call sets the whole attribute set, so other
    // settable attributes of the folder are dropped either way.
    if (QFileInfo(path).isDir())
        SetFileAttributesW(reinterpret_cast<const wchar_t *>(path.utf16()),
                           hidden ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL);
#else
    Q_UNUSED(cfgFolder);
    Q_UNUSED(hidden);
#endif
}

std::optional<ConfigHistory::Choice> ConfigHistory::loadChoice(const QString &chosenPath) {
    const auto split = Key_Store::Split_Path(chosenPath);
    if (!split)
        return std::nullopt;
    Choice choice{split->folder, split->name, split->folder + QLatin1Char('/') + split->name};
    const qsizetype at = historyComponent(split->folder);
    if (at < 0)
        return choice;
    // From here the folder is the one holding the history tree, while the full path set above
    // still points to the chosen copy, so the copy's contents go with the car's own folder and
    // name.
    choice.folder = split->folder.left(at);
    const QString below = split->folder.mid(at + 1 + folderName().size() + 1);
    qsizetype end = 0;
    while (end < below.size() && !isSeparator(below.at(end)))
        ++end;
    // A copy sits two folders down; anything else under History is taken as it is.
    if (end < below.size() && end > 0)
        choice.fileName = CarFileName::fileNameFor(below.left(end));
    return choice;
}
