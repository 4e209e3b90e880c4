#pragma once

#include "config/CarNumberRule.h"
#include "config/ConfigFile.h"
#include "link/ScriptCodes.h"
#include "session/OverwriteQuestion.h"

#include <QObject>

#include <functional>
#include <optional>

class Catalogues;
class ConfigModel;
class ConfigTransfer;
class Configuration_Class;
class Language;
class MessagePoster;
class ScriptEngine;
class Settings_Class;

// The Save and Load commands of the Configuration and Calibration tabs and the car number
// that names the file: which folder and name the dialogs start on, what a choice sets, and
// when the file is written or read (at once, or between two exchanges while connected).
// A failed save leaves the old file and its history as they were and says so in the message
// window. A save over another car's file waits for the overwrite question's answer.
class ConfigFileService : public QObject {
    Q_OBJECT
public:
    static constexpr int OperationLoad = ScriptOperation::LoadConfigFile;
    static constexpr int OperationSave = ScriptOperation::SaveConfigFile;
    static constexpr int OperationLoadErrorRecords = ScriptOperation::LoadErrorFile;
    static constexpr quint32 ErrorColour = 0xFF0000;

    struct Parts {
        ConfigModel &model;
        Catalogues &catalogues;
        ConfigTransfer &transfer;
        Settings_Class &settings;
        Language &language;
        MessagePoster &messages;
        ScriptEngine &engine;
        QString startDir;
        std::function<bool()> connected;
        std::function<bool()> windowActivated;
        // EnableEcuControls with the connected state, after a file operation of the engine.
        std::function<void()> refreshEcuControls;
    };

    explicit ConfigFileService(const Parts &parts, QObject *parent = nullptr);

    ConfigFile &file() { return file_; }
    // The tab a load is made from (Configuration unless told).
    void setActiveTab(std::function<ConfigFile::Tab()> tab) { activeTab_ = std::move(tab); }

    struct DialogStart {
        QString folder;
        QString fileName; // empty: no preset
    };
    // Button_CFG_Save / Button_CLB_Save before the dialog (hides the history folder).
    DialogStart saveDialogStart() const;
    // A confirmed Save dialog: takes folder and name from the choice, then saves.
    void saveChosen(const QString &chosenPath);
    // Button_CFG_Load / Button_CLB_Load before the dialog (shows the history folder).
    DialogStart loadDialogStart() const;
    // A confirmed Load dialog: the History rule, then the load.
    void loadChosen(const QString &chosenPath);

    // The Errors tab's Load dialog chose a file: only its error-record settings (OBD_ON
    // excepted) and its error snapshot are read, at once or, while connected, between two
    // exchanges, and then the second parameter block goes to the ECU. A file without
    // configuration data changes nothing and says so.
    void loadErrorRecordsChosen(const QString &chosenPath);
    // Reads the file last chosen that way; false when it could not be read.
    bool loadErrorRecordsNow();

    // Save_Config to CFG_File_Path / CFG_File_Name and its history copy; false when the file
    // could not be written (a message is posted) or waits for the overwrite question (it is
    // written once the answer allows).
    bool saveNow();
    // Before a firmware load: the configuration and map into CFG_File_Path/Temp.cfg and its
    // history copy. False (a message is posted, the old Temp.cfg kept) when either fails.
    bool saveLoaderCopy();
    static QString loaderCopyName() { return QStringLiteral("Temp.cfg"); }
    // Load_Config from the file last chosen; false when it could not be read.
    bool loadNow();
    // The start-up read of the remembered file, identification included.
    void loadAtStart();

    QString currentFilePath() const;
    QString loadPath() const { return loadPath_; }

    // The client search takes a file's car and owner texts over (the rest of the configuration
    // stays) and makes it the current file; false (nothing changed) when it cannot be read.
    bool takeOverClient(const QString &fileName);
    // Find released without a client: the file chosen before comes back with its texts, and
    // the whole record is announced as replaced so the tab refills.
    void restoreClient(const QString &fileName);
    // The clients window's Load: the folder's file becomes the current one as a Load dialog's
    // choice would, without writing the settings file; an empty name loads Load_Path again.
    void loadClient(const QString &fileName);

    // A save over a file that another program changed since this one read or wrote it waits
    // for overwriteConfirmed(); overwriteQuestion() asks.
    void overwriteConfirmed();

    // Edit_CFG_Car_Num changed.
    void setCarNumberText(const QString &text);
    // The editor starts on the remembered file's car number; that file is the one the record
    // was read from at start, so saving to it asks nothing.
    void showRememberedFile();
    // The file-state label again (the ECU's car number or the folder's files changed); the
    // file name stays as it is.
    void refreshFileState();
    QString carNumberText() const { return carNumber_.text; }
    // The connection ended: the next car's data must not be saved under this car's name
    // before a read names its file.
    void forgetFileName();
    // Asked before a save writes another car's file, and before auto-calibration Start / Stop.
    OverwriteQuestion &overwrite() { return overwrite_; }
    CarNumberRule::FileState fileState() const { return carNumber_.state; }
    bool carNumberEdited() const { return carNumber_.carNumberEdited; }
    // The label's text ("" when hidden) and colour.
    QString fileStateText() const;

signals:
    void carNumberChanged();
    void saved(const QString &path);
    // The record was replaced by a file: editors refill, the map redraws.
    void loaded();
    // The error-record settings were read from a file; the snapshot it held comes along.
    void errorRecordsLoaded(const ConfigFile::SnapshotRead &snapshot);
    // The file to save was changed by another program since it was read here: overwrite?
    void overwriteQuestion(const QString &path);

private:
    void installOperations();
    bool writeNow();
    bool overwriteDue() const;
    // The current file holds this data (saved there, read from there, or named by the ECU).
    void takeAsOwnFile();
    void refreshEcuControls();
    void takeFileChoice(const QString &folder, const QString &name);
    void writePathSettings();
    void post(const QString &key, const QString &detail);
    QString remark(const QString &key) const;

    Parts parts_;
    ConfigFile file_;
    std::function<ConfigFile::Tab()> activeTab_;
    QString loadPath_;
    // A Load dialog's choice, taken over once its file has loaded.
    struct PendingLoad {
        QString folder;
        QString fileName;
        QString loadPath;
        bool writeSettings = true;
    };
    // The content of the file last read or written here, to see another program's save.
    void rememberContent(const QString &path);
    bool changedElsewhere(const QString &path) const;
    std::optional<PendingLoad> pendingLoad_;
    std::optional<PendingLoad> pendingErrorLoad_;
    CarNumberRule::Outcome carNumber_;
    // The file the data in memory belongs to, and the other car's file the car number was
    // edited to, until a save there is confirmed.
    QString ownFile_;
    QString askBeforeWriting_;
    OverwriteQuestion overwrite_;
    QString knownPath_;
    QByteArray knownDigest_;
    bool overwriteAllowed_ = false;
};
