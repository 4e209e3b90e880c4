#pragma once

#include <QList>

#include <QDateTime>
#include <QString>

#include <optional>

// Dated copies of every saved configuration file, kept beside it in
// History/<car>/<yyyy.mm>/<dd>_<hh.mm.>cfg, so an earlier setup of a car can be loaded again.
class ConfigHistory {
public:
    static QString folderName() { return QStringLiteral("History"); }

    // Where a save of fileName in cfgFolder at when leaves its copy.
    static QString copyPath(const QString &cfgFolder, const QString &fileName,
                            const QDateTime &when);
    // Copies the saved file there (a copy of the same minute is replaced), written whole or not
    // at all. False with *error set when it cannot be written.
    static bool makeCopy(const QString &savedFile, const QString &cfgFolder,
                         const QString &fileName, const QDateTime &when, QString *error);

    // The copies of fileName's car, newest first, dated by their folder and file names.
    struct Copy {
        QDateTime when;
        QString path;
    };
    static QList<Copy> copiesOf(const QString &cfgFolder, const QString &fileName);

    // The history folder stays out of the Save dialog and shows in the Load dialog. Only
    // Windows has a hidden attribute; elsewhere this does nothing.
    static void setHidden(const QString &cfgFolder, bool hidden);

    // The file a Load choice names. A copy under History names the file it was made from, so
    // the next save goes to that file; the copy itself is what is read.
    struct Choice {
        QString folder;   // CFG_File_Path
        QString fileName; // CFG_File_Name
        QString loadPath; // the file to read
    };
    // Nothing when the path has no folder.
    static std::optional<Choice> loadChoice(const QString &chosenPath);
};
