/*
 * Saves and loads the configuration file that the folder and name in the settings point to, and
 * keeps the car number text in step with it. While connected, a user's choice waits in a pending
 * member and an engine operation is requested, whose handler calls saveNow or loadNow; without a
 * connection they run at once. A save may first raise one of two questions: the file belongs to
 * another car, or its content has changed since this program last read or wrote it.
 * setCarNumberText sets the file name and decides about the first question, so code that accepts a
 * file as its own calls takeAsOwnFile afterwards.
 */
#include "session/ConfigFileService.h"
#include "link/ScriptCodes.h"

#include "config/CarFileName.h"
#include "config/ConfigHistory.h"
#include "config/ConfigModel.h"
#include "config/ConfigTransfer.h"
#include "config/Configuration_Class.h"
#include "config/Key_Store.h"
#include "link/ScriptEngine.h"
#include "settings/Language.h"
#include "settings/MessagePoster.h"
#include "settings/Settings_Class.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

ConfigFileService::ConfigFileService(const Parts &parts, QObject *parent)
    : QObject(parent)
    , parts_(parts)
    , file_(parts.model.recordForWriters(), parts.catalogues)
    , overwrite_({[this] { return overwriteDue(); }, [this] { return currentFilePath(); },
                  [this] {
                      // Taking the file as the car's own clears askBeforeWriting_, so
                      // overwriteDue() is false for this path from here on and the same question
                      // is not raised again.
                      writePathSettings();
                      carNumber_.carNumberEdited = false;
                      takeAsOwnFile();
                  },
                  [this](const QString &path) {
                      // Another file chosen instead goes through setCarNumberText like any other
                      // name, so if that file exists too and is not this car's, the question
                      // becomes due for it as well.
                      if (const auto split = Key_Store::Split_Path(path)) {
                          takeFileChoice(split->folder, split->name);
                          setCarNumberText(Key_Store::Strip_Extension(split->name));
                      }
                  }}) {
    file_.setRemarkLookup([this](const QString &key) { return remark(key); });
    file_.setTextLookup([this](const QString &key) { return parts_.language.textOnce(key); });
    installOperations();
    // The file named by the ECU's own car number is that car's.
    connect(&parts_.transfer, &ConfigTransfer::carNumberDecoded, this,
            &ConfigFileService::takeAsOwnFile);
    // After a read of the car number the car and owner texts come from its file.
    parts_.transfer.host().readCarAndOwner = [this](const QString &path) {
        // Set before the read because the code page belongs to the language, which may have been
        // changed since file_ was last used. The other reads and writes through file_ do the same.
        file_.setCodePage(parts_.language.codePage());
        file_.readCarAndOwner(path);
    };
}

QString ConfigFileService::remark(const QString &key) const {
    return parts_.settings.English_Menu ? Language::builtin(key) : parts_.language.textOnce(key);
}

void ConfigFileService::installOperations() {
    parts_.engine.setOperation(OperationSave, [this] {
        saveNow();
        refreshEcuControls();
    });
    // Action 70: the save at the end of a configuration write.
    parts_.engine.setAction(ScriptAction::SaveConfigFile, [this] { saveNow(); });
    // The error records of a file; the ECU gets them with its second parameter block.
    parts_.engine.setOperation(OperationLoadErrorRecords, [this] {
        // The load stands first in the condition, so the records are read with or without a
        // connection; the connection only decides whether the parameter block is then written.
        if (loadErrorRecordsNow() && parts_.connected && parts_.connected())
            parts_.engine.buildOperation(ScriptOperation::WriteParams2);
    });
    parts_.engine.setOperation(OperationLoad, [this] {
        loadNow();
        refreshEcuControls();
        const bool connected = parts_.connected && parts_.connected();
        const bool activated = parts_.windowActivated && parts_.windowActivated();
        // Started here rather than requested: the engine clears the request after this handler.
        if (activated && parts_.settings.Transmit_Now && connected)
            parts_.engine.buildOperation(ScriptOperation::WriteConfiguration);
    });
}

void ConfigFileService::refreshEcuControls() {
    if (parts_.refreshEcuControls)
        parts_.refreshEcuControls();
}

QString ConfigFileService::currentFilePath() const {
    return QDir(parts_.settings.CFG_File_Path).filePath(parts_.settings.CFG_File_Name);
}

ConfigFileService::DialogStart ConfigFileService::saveDialogStart() const {
    // Hidden for saving and shown again by loadDialogStart, so that the history copies are on view
    // when a file is being picked to load.
    ConfigHistory::setHidden(parts_.settings.CFG_File_Path, true);
    return {parts_.settings.CFG_File_Path, parts_.settings.CFG_File_Name};
}

ConfigFileService::DialogStart ConfigFileService::loadDialogStart() const {
    ConfigHistory::setHidden(parts_.settings.CFG_File_Path, false);
    QString name = parts_.settings.CFG_File_Name;
    // A name that is only the extension stands for no car, so Temp.cfg is tried in its place. If
    // the folder holds no Temp.cfg either, the dialog starts with an empty name.
    if (name == QLatin1String(".cfg"))
        name = QStringLiteral("Temp.cfg");
    const bool exists = QFileInfo(QDir(parts_.settings.CFG_File_Path).filePath(name)).isFile();
    return {parts_.settings.CFG_File_Path, exists ? name : QString()};
}

// Changes the settings in memory only; writePathSettings has to follow where the choice should be
// kept.
void ConfigFileService::takeFileChoice(const QString &folder, const QString &name) {
    parts_.settings.CFG_File_Path = folder;
    parts_.settings.CFG_File_Name = name;
}

void ConfigFileService::saveChosen(const QString &chosenPath) {
    if (const auto split = Key_Store::Split_Path(chosenPath)) {
        // The folder must be set before setCarNumberText, which looks for the file there, and
        // writePathSettings must come after it, because the name may have been cut.
        takeFileChoice(split->folder, split->name);
        // The car number follows the name and cuts it to the file name it allows.
        setCarNumberText(Key_Store::Strip_Extension(split->name));
        writePathSettings();
    }
    if (parts_.connected && parts_.connected())
        parts_.engine.setRequestedOperation(OperationSave);
    else
        saveNow();
}

void ConfigFileService::loadChosen(const QString &chosenPath) {
    // The choice becomes the current file only once it has loaded: a refused file changes
    // nothing, not even the remembered name.
    pendingLoad_.reset();
    // When the path gives no choice, nothing is pending and loadNow falls back on loadPath_, the
    // file of the last successful choice.
    if (const auto choice = ConfigHistory::loadChoice(chosenPath))
        pendingLoad_ = PendingLoad{choice->folder, choice->fileName, choice->loadPath};
    if (parts_.connected && parts_.connected())
        parts_.engine.setRequestedOperation(OperationLoad);
    else
        loadNow();
}

void ConfigFileService::loadErrorRecordsChosen(const QString &chosenPath) {
    pendingErrorLoad_.reset();
    if (const auto choice = ConfigHistory::loadChoice(chosenPath))
        pendingErrorLoad_ = PendingLoad{choice->folder, choice->fileName, choice->loadPath};
    // Unlike loadChosen there is no earlier file to fall back on, so a path without a choice ends
    // here.
    if (!pendingErrorLoad_)
        return;
    // Read between two exchanges, so no read of the ECU's records runs over it.
    if (parts_.connected && parts_.connected())
        parts_.engine.setRequestedOperation(OperationLoadErrorRecords);
    else
        loadErrorRecordsNow();
}

bool ConfigFileService::loadErrorRecordsNow() {
    // The choice is used up whether or not the load succeeds, so a later run of the operation
    // cannot repeat it.
    const std::optional<PendingLoad> choice = std::exchange(pendingErrorLoad_, std::nullopt);
    if (!choice)
        return false;
    Key_Store store(parts_.language.codePage());
    if (!store.Store_Open(choice->loadPath)) {
        post(QStringLiteral("Error_CFG_Load_Failed"),
             choice->loadPath + QStringLiteral("\n") + store.errorString());
        return false;
    }
    // Both checks come before the first change to the record or the settings, so a refused file
    // leaves everything as it was.
    if (!ConfigFile::holdsConfiguration(store)) {
        parts_.messages.post(MessagePoster::TextKey, QStringLiteral("Error_CFG_data_bad"),
                             ErrorColour);
        return false;
    }
    // file_ was built on the model's own record and writes there directly; the edit around the
    // call is what lets the model know of the change.
    parts_.model.edit([&](Configuration_Class &) { file_.readErrorRecords(store); });
    const ConfigFile::SnapshotRead snapshot = ConfigFile::readErrorSnapshot(store);
    takeFileChoice(choice->folder, choice->fileName);
    loadPath_ = choice->loadPath;
    writePathSettings();
    // This call replaces the whole of carNumber_ and may mark the file as one to ask about, so the
    // edited mark is cleared and the file taken as the car's own only afterwards.
    setCarNumberText(Key_Store::Strip_Extension(parts_.settings.CFG_File_Name));
    carNumber_.carNumberEdited = false;
    takeAsOwnFile();
    emit errorRecordsLoaded(snapshot);
    return true;
}

void ConfigFileService::writePathSettings() {
    // When writing fails, the folder and name in memory still hold for this run; only the message
    // tells that they were not stored.
    if (!parts_.settings.write(Settings_Class::CfgPathKeys))
        post(QStringLiteral("Error_CFG_Path_Not_Saved"), parts_.settings.errorString());
}

// The key is turned into text here and posted as plain text, because the detail, such as a path
// and an error, has to be joined to it.
void ConfigFileService::post(const QString &key, const QString &detail) {
    const QString text = parts_.language.textOnce(key);
    parts_.messages.post(MessagePoster::PlainText,
                         detail.isEmpty() ? text : text + QStringLiteral("\n") + detail,
                         ErrorColour);
}

bool ConfigFileService::saveLoaderCopy() {
    Settings_Class &settings = parts_.settings;
    // An empty or missing folder is replaced by Config below the start folder, which is created if
    // needed. writeNow falls back in the same way.
    if (settings.CFG_File_Path.isEmpty() || !QFileInfo(settings.CFG_File_Path).isDir()) {
        settings.set(&Settings_Class::CFG_File_Path,
                     QDir(parts_.startDir).filePath(QStringLiteral("Config")));
        QDir().mkpath(settings.CFG_File_Path);
    }
    const QString path = QDir(settings.CFG_File_Path).filePath(loaderCopyName());
    file_.setCodePage(parts_.language.codePage());
    // Written over the old copy in one step: a failed write leaves the old one in place.
    if (!file_.saveCopy(path)) {
        post(QStringLiteral("Error_CFG_Save_Failed"),
             path + QStringLiteral("\n") + file_.errorString());
        return false;
    }
    QString error;
    // A failed history copy makes the result false although the file itself has been written; in
    // writeNow the same failure is only reported.
    if (!ConfigHistory::makeCopy(path, settings.CFG_File_Path, loaderCopyName(), file_.now(),
                                 &error)) {
        post(QStringLiteral("Error_CFG_History_Failed"), error);
        return false;
    }
    return true;
}

bool ConfigFileService::overwriteDue() const {
    // Only the file the car number was edited to: a file name the ECU's car number gave is
    // that car's own.
    return !askBeforeWriting_.isEmpty() && askBeforeWriting_ == currentFilePath() &&
           QFileInfo::exists(askBeforeWriting_);
}

bool ConfigFileService::saveNow() {
    // A save goes straight to writing only when no question is due and none is open. The state
    // test keeps a second save from slipping past a question still waiting for its answer.
    if (!overwriteDue() && overwrite_.state() == OverwriteQuestion::State::Idle)
        return writeNow();
    overwrite_.whenAllowed([this] { writeNow(); });
    // False means that the write was handed to the overwrite question, so it does not tell whether
    // the file will be written later.
    return false;
}

bool ConfigFileService::writeNow() {
    Settings_Class &settings = parts_.settings;
    QString name = settings.CFG_File_Name;
    // A name that fails the check is rebuilt from its part before the extension. If nothing usable
    // remains, the result is empty and the save stops with a message.
    if (!CarFileName::isSafeFileName(name))
        name = CarFileName::fileNameFor(Key_Store::Strip_Extension(name));
    if (name.isEmpty()) {
        post(QStringLiteral("Error_CFG_file_not_select"), QString());
        return false;
    }
    // Stored before the path is built, since currentFilePath() reads the name from the settings.
    settings.CFG_File_Name = name;
    if (settings.CFG_File_Path.isEmpty() || !QFileInfo(settings.CFG_File_Path).isDir()) {
        settings.CFG_File_Path = QDir(parts_.startDir).filePath(QStringLiteral("Config"));
        QDir().mkpath(settings.CFG_File_Path);
    }
    const QString path = currentFilePath();
    // No lost update: another program's save is not overwritten without asking.
    if (!std::exchange(overwriteAllowed_, false) && changedElsewhere(path)) {
        // The permission is cleared by the test above even when it was not needed, so one
        // confirmation covers one save. Here the save ends unwritten, and overwriteConfirmed
        // starts it again with the permission set.
        emit overwriteQuestion(path);
        return false;
    }
    file_.setCodePage(parts_.language.codePage());
    bool written = false;
    // A save stamps Date_Save into the record.
    parts_.model.edit([&](Configuration_Class &) { written = file_.Save_Config(path); });
    if (!written) {
        post(QStringLiteral("Error_CFG_Save_Failed"),
             path + QStringLiteral("\n") + file_.errorString());
        return false;
    }
    // The file now holds this car's data: later saves need not ask.
    carNumber_.carNumberEdited = false;
    takeAsOwnFile();
    // The digest has to be taken anew after the program's own write; otherwise the next save would
    // take this one for a change made elsewhere.
    rememberContent(path);
    QString error;
    // The configuration is already on disk at this point, so a failed history copy is reported but
    // the save still counts as done.
    if (!ConfigHistory::makeCopy(path, settings.CFG_File_Path, name, file_.now(), &error))
        post(QStringLiteral("Error_CFG_History_Failed"), error);
    emit saved(path);
    return true;
}

bool ConfigFileService::loadNow() {
    const bool connected = parts_.connected && parts_.connected();
    const ConfigFile::Tab tab = activeTab_ ? activeTab_() : ConfigFile::Tab::Configuration;
    const ConfigFile::LoadScope scope = ConfigFile::scopeFor(parts_.settings.Save_Load_Data, tab);
    file_.setCodePage(parts_.language.codePage());
    const std::optional<PendingLoad> choice = std::exchange(pendingLoad_, std::nullopt);
    // Without a pending choice the last loaded path is read again. That path may be a history
    // copy, while the settings hold the name of its original.
    const QString path = choice ? choice->loadPath : loadPath_;
    bool read = false;
    parts_.model.replace(
        [&](Configuration_Class &) { read = file_.Load_Config(path, scope, connected); });
    // The pending choice is gone by now but has not been applied, so after a failed read the
    // settings, loadPath_ and the car number still name the former file.
    if (!read) {
        // A file that is not there reads nothing; one that cannot be read is worth a word.
        if (file_.badData())
            parts_.messages.post(MessagePoster::TextKey, QStringLiteral("Error_CFG_data_bad"),
                                 ErrorColour);
        else if (QFileInfo::exists(path))
            post(QStringLiteral("Error_CFG_Load_Failed"),
                 path + QStringLiteral("\n") + file_.errorString());
        return false;
    }
    rememberContent(path);
    if (choice) {
        takeFileChoice(choice->folder, choice->fileName);
        loadPath_ = choice->loadPath;
        // loadClient turns this off, so opening a client changes the current file for this run
        // without storing the path settings.
        if (choice->writeSettings)
            writePathSettings();
    }
    // The car number editor follows the file (a history copy names its original).
    setCarNumberText(Key_Store::Strip_Extension(parts_.settings.CFG_File_Name));
    carNumber_.carNumberEdited = false;
    // The data came from this file: it is theirs to be saved back.
    takeAsOwnFile();
    emit loaded();
    return true;
}

void ConfigFileService::loadAtStart() {
    file_.setCodePage(parts_.language.codePage());
    // The content is remembered only after a successful read, so a file that could not be read at
    // start is not compared later.
    if (file_.readAtStart(currentFilePath()))
        rememberContent(currentFilePath());
}

namespace {
// A file that cannot be opened gives an empty array, while an empty file still gives a full
// 20-byte digest, so the two are told apart.
QByteArray digestOf(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(&file);
    return hash.result();
}
} // namespace

void ConfigFileService::rememberContent(const QString &path) {
    // The absolute form lets changedElsewhere recognise the same file when its path is written in
    // another way, for instance relative to the working folder.
    knownPath_ = QFileInfo(path).absoluteFilePath();
    knownDigest_ = digestOf(path);
}

// Only the file this program read or wrote last is compared: a file it never read has no
// content of its own to lose.
bool ConfigFileService::changedElsewhere(const QString &path) const {
    if (knownPath_.isEmpty() || QFileInfo(path).absoluteFilePath() != knownPath_ ||
        !QFileInfo::exists(path))
        return false;
    // Content is compared, not the time stamp, so a file rewritten with the same bytes raises no
    // question. One that was readable before and no longer opens gives an empty digest and counts
    // as changed.
    return digestOf(path) != knownDigest_;
}

void ConfigFileService::overwriteConfirmed() {
    // The flag outlasts this call: while connected the save runs later, when the engine reaches
    // the operation, and writeNow uses the flag up then.
    overwriteAllowed_ = true;
    if (parts_.connected && parts_.connected())
        parts_.engine.setRequestedOperation(OperationSave);
    else
        saveNow();
}

bool ConfigFileService::takeOverClient(const QString &fileName) {
    const QString path = QDir(parts_.settings.CFG_File_Path).filePath(fileName);
    file_.setCodePage(parts_.language.codePage());
    bool read = false;
    parts_.model.edit([&](Configuration_Class &) { read = file_.readCarAndOwner(path); });
    // A failed read returns before the settings and the car number text are touched, so the former
    // client stays current.
    if (!read)
        return false;
    rememberContent(path);
    parts_.settings.CFG_File_Name = fileName;
    // takeAsOwnFile is not called here, so a later save over this client's existing file can still
    // raise the overwrite question.
    setCarNumberText(Key_Store::Strip_Extension(fileName));
    return true;
}

void ConfigFileService::restoreClient(const QString &fileName) {
    // The name goes in first because currentFilePath() on the next line is built from it.
    parts_.settings.CFG_File_Name = fileName;
    const QString path = currentFilePath();
    file_.setCodePage(parts_.language.codePage());
    bool read = false;
    parts_.model.replace([&](Configuration_Class &c) {
        // Cleared before the read, so a missing or unreadable file leaves these texts empty
        // instead of keeping those of the client shown before.
        c.clearCarAndOwner();
        read = file_.readCarAndOwner(path);
    });
    if (read)
        rememberContent(path);
    setCarNumberText(Key_Store::Strip_Extension(fileName));
}

void ConfigFileService::loadClient(const QString &fileName) {
    pendingLoad_.reset();
    if (!fileName.isEmpty()) {
        const QString folder = parts_.settings.CFG_File_Path;
        // The last value keeps loadNow from writing the path settings. An empty file name leaves
        // nothing pending, and loadNow then uses loadPath_.
        pendingLoad_ = PendingLoad{folder, fileName, QDir(folder).filePath(fileName), false};
    }
    if (parts_.connected && parts_.connected())
        parts_.engine.setRequestedOperation(OperationLoad);
    else
        loadNow();
}

void ConfigFileService::setCarNumberText(const QString &text) {
    carNumber_ =
        CarNumberRule::apply(text, parts_.model.record().Car_Num, parts_.settings.CFG_File_Path);
    // The rule may shorten or change the typed text, so the name it returns is the one stored, and
    // currentFilePath() below already uses it.
    parts_.settings.CFG_File_Name = carNumber_.cfgFileName;
    parts_.transfer.setFileNameKnown(carNumber_.fileNameKnown);
    // Edited to a file that exists and is not this car's: writing it must be confirmed.
    const QString path = currentFilePath();
    // With A.cfg as the own file, typing B while B.cfg exists puts that path here; typing A again
    // empties it. A name with no file behind it empties it too.
    askBeforeWriting_ =
        carNumber_.state == CarNumberRule::FileState::Exists && path != ownFile_ ? path : QString();
    emit carNumberChanged();
}

void ConfigFileService::showRememberedFile() {
    // setCarNumberText may mark the remembered file as one to ask about; taking it as the own file
    // right after removes that mark.
    setCarNumberText(Key_Store::Strip_Extension(parts_.settings.CFG_File_Name));
    takeAsOwnFile();
}

void ConfigFileService::takeAsOwnFile() {
    // Uses the folder and name as they stand now, so both must be final before the call. A later
    // setCarNumberText compares its path with this one.
    ownFile_ = currentFilePath();
    askBeforeWriting_.clear();
}

void ConfigFileService::forgetFileName() {
    // Only the transfer's mark changes: the settings and the car number text keep their values,
    // and the next setCarNumberText sets the mark anew.
    parts_.transfer.setFileNameKnown(false);
}

void ConfigFileService::refreshFileState() {
    // Works out the state again for the unchanged text, for use when the record's car number or
    // the files on disk have changed. The file name and askBeforeWriting_ are left alone.
    carNumber_.state =
        CarNumberRule::stateFor(carNumber_.text, parts_.model.record().Car_Num, currentFilePath());
    if (carNumber_.state == CarNumberRule::FileState::Current)
        carNumber_.carNumberEdited = false;
    emit carNumberChanged();
}

QString ConfigFileService::fileStateText() const {
    const QString key = CarNumberRule::labelKey(carNumber_.state);
    // A state without a label key gives an empty text and the language is not asked.
    return key.isEmpty() ? QString() : parts_.language.textOnce(key);
}
