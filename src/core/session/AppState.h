#pragma once

#include <QString>

// Values fixed at start for the whole run: the folder the program was started in (every file
// of the program lives there) and the executable's base name (its files are named after it, so
// a copy named Demo uses Demo.ini, Demo.ico and Demo.jpg).
class AppState {
public:
    static constexpr const char *ProgramVersion = "2.30";

    AppState(QString startDir, QString programName);
    // StartDir = the current folder, ProgramName from the name the program was started by.
    static AppState fromProcess(const QString &argv0);

    // The file name without folder and without the text from its last ".".
    static QString programNameFrom(const QString &executablePath);

    QString startDir() const { return startDir_; }
    QString programName() const { return programName_; }

    QString filePath(const QString &name) const;
    QString helpDir() const;
    QString languageDir() const;
    QString settingsFilePath() const;
    QString temperatureTablePath() const;
    QString iconPath() const;
    QString logoPath() const;

private:
    QString startDir_;
    QString programName_;
};
