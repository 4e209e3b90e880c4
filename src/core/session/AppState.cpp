/*
 * Fixes the start folder and program name once and builds the paths of the program's files from
 * them. A later change of the current folder does not move these paths, as the folder was stored
 * as text.
 */
#include "AppState.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

AppState::AppState(QString startDir, QString programName)
    : startDir_(std::move(startDir))
    , programName_(std::move(programName)) {}

AppState AppState::fromProcess(const QString &argv0) {
    // The name it was started by, not the resolved file: a link named Demo is the Demo copy.
    QString executable = argv0;
    // applicationFilePath() needs an application object, so without one an empty argv0 leaves the
    // program name empty.
    if (executable.isEmpty() && QCoreApplication::instance())
        executable = QCoreApplication::applicationFilePath();
    return AppState(QDir::currentPath(), programNameFrom(executable));
}

QString AppState::programNameFrom(const QString &executablePath) {
    QString name = executablePath;
    // Both separators count, whatever the platform. Without one, lastIndexOf gives -1 and mid(0)
    // keeps the whole text; "bin/Demo.exe" becomes "Demo".
    const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    name = name.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

QString AppState::filePath(const QString &name) const {
    return QDir(startDir_).filePath(name);
}

QString AppState::helpDir() const {
    return filePath(QStringLiteral("Help"));
}

QString AppState::languageDir() const {
    return filePath(QStringLiteral("Language"));
}

QString AppState::settingsFilePath() const {
    return filePath(programName_ + QStringLiteral(".ini"));
}

QString AppState::temperatureTablePath() const {
    return filePath(programName_ + QStringLiteral(".dat"));
}

QString AppState::iconPath() const {
    return filePath(programName_ + QStringLiteral(".ico"));
}

QString AppState::logoPath() const {
    return filePath(programName_ + QStringLiteral(".jpg"));
}
