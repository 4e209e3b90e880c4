/*
 * Exercises the service that saves and loads configuration files, using real files in a temporary
 * folder and no ECU. Each test builds its own Rig, changes the record or settings, calls the
 * service and then inspects the files, the record and the posted message. While the connected flag
 * is false, commands act at once; while it is true, saveChosen and loadChosen only leave a request
 * with the script engine, and the test calls buildOperation to carry it out. A save to another
 * car's existing file is held back until OverwriteQuestion has been answered.
 */
#include "FakeSerialPort.h"
#include "FileSizeLimit.h"

#include "config/Catalogues.h"
#include "config/ConfigHistory.h"
#include "config/ConfigModel.h"
#include "config/ConfigTransfer.h"
#include "config/Configuration_Class.h"
#include "config/Key_Store.h"
#include "link/CommandSet.h"
#include "link/EcuLink.h"
#include "link/LiveData.h"
#include "link/ScriptEngine.h"
#include "session/ConfigFileService.h"
#include "session/OverwriteQuestion.h"
#include "settings/Language.h"
#include "settings/MessagePoster.h"
#include "settings/Settings_Class.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// The history paths in these tests follow from this time: 17 May 2024 at 14:30 gives
// 2024.05/17_14.30.cfg.
const QDateTime SaveTime(QDate(2024, 5, 17), QTime(14, 30));

// Returns an empty array when the file can't be opened, so two missing files compare as equal; a
// comparison means something only if one side is known to have content.
QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file commands over a record, the settings in a temporary start folder and a script
// engine on a fake port; connected and the window's state are plain flags.
struct Rig {
    // Declaration order matters in this struct: settings and service take their paths from start,
    // transfer and link need the objects above them, and service is built last from nearly all the
    // others.
    QTemporaryDir start;
    ConfigModel model;
    Configuration_Class &record = model.recordForWriters();
    Catalogues catalogues;
    ConfigTransfer transfer{record, catalogues};
    Settings_Class settings{start.filePath(QStringLiteral("Demo.ini")), start.path(),
                            QStringLiteral("Demo")};
    Language language;
    MessagePoster messages{language};
    FakeSerialPort port;
    EcuLink link{&port};
    CommandSet commands;
    ScriptEngine engine{link, commands};
    bool connected = false;
    bool activated = true;
    int controlRefreshes = 0;
    // The service gets the flags through lambdas, so a test can change connected or activated
    // after construction and the next call sees the new value.
    ConfigFileService service{{model, catalogues, transfer, settings, language, messages, engine,
                               start.path(), [this] { return connected; },
                               [this] { return activated; }, [this] { ++controlRefreshes; }}};

    // The fixed clock makes history names predictable. The folder has to exist because a save to a
    // missing one falls back to the start folder's Config.
    Rig() {
        service.file().setClock([] { return SaveTime; });
        settings.CFG_File_Path = cfgDir();
        QDir().mkpath(cfgDir());
    }
    QString cfgDir() const { return start.filePath(QStringLiteral("Config")); }
    QString cfg(const QString &name) const { return cfgDir() + QLatin1Char('/') + name; }
    // Opens the next pending message by hand, in place of the timer, and returns its text, or an
    // empty string when nothing waits. The message stays current afterwards, so its colour can be
    // read from messages.current().
    QString postedText() {
        if (!messages.hasPending())
            return {};
        messages.onOpenTimer();
        return messages.current().text;
    }
};

} // namespace

class ConfigFileServiceTest : public QObject {
    Q_OBJECT

private slots:
    void saveWritesFileHistoryAndSettings() {
        Rig rig;
        rig.record.RPM_Sensitiv = 140;
        rig.service.saveChosen(rig.cfg(QStringLiteral("AB123.cfg")));
        QCOMPARE(Key_Store::Store_Get_One(rig.cfg(QStringLiteral("AB123.cfg")),
                                          QStringLiteral("RPM_Sensitiv")),
                 QStringLiteral("140"));
        // The copy goes under the file's name without extension, then year and month, then day and
        // time. The 140 found above shows that the saved file isn't empty, so equal contents are a
        // real match.
        const QString copy = rig.cfg(QStringLiteral("History/AB123/2024.05/17_14.30.cfg"));
        QCOMPARE(readAll(copy), readAll(rig.cfg(QStringLiteral("AB123.cfg"))));
        QCOMPARE(
            Key_Store::Store_Get_One(rig.settings.settingsPath(), QStringLiteral("CFG_File_Name")),
            QStringLiteral("AB123.cfg"));
        QCOMPARE(
            Key_Store::Store_Get_One(rig.settings.settingsPath(), QStringLiteral("CFG_File_Path")),
            rig.cfgDir());
        QVERIFY(rig.transfer.File_Name_Known());
        QVERIFY(!rig.messages.hasPending());
    }

    void longCarNameIsCutToEightCharacters() {
        Rig rig;
        // The name has eleven characters before the extension; the first eight, LongCarN, are kept
        // and .cfg is put back.
        rig.service.saveChosen(rig.cfg(QStringLiteral("LongCarName.cfg")));
        QCOMPARE(rig.settings.CFG_File_Name, QStringLiteral("LongCarN.cfg"));
        QCOMPARE(rig.service.carNumberText(), QStringLiteral("LongCarN"));
        QVERIFY(QFile::exists(rig.cfg(QStringLiteral("LongCarN.cfg"))));
        QVERIFY(!QFile::exists(rig.cfg(QStringLiteral("LongCarName.cfg"))));
    }

    void carNumberNeverWritesOutsideTheFolder_data() {
        QTest::addColumn<QString>("carNumber");
        QTest::newRow("parent") << "../x";
        QTest::newRow("two up") << "../../";
        QTest::newRow("backslashes") << "..\\..\\x";
        QTest::newRow("dot") << ".";
    }
    void carNumberNeverWritesOutsideTheFolder() {
        QFETCH(QString, carNumber);
        Rig rig;
        rig.service.setCarNumberText(carNumber);
        QVERIFY(rig.service.saveNow());
        // Lists files only, not folders. A settings file would show up here too, so the check also
        // depends on saveNow leaving Demo.ini unwritten.
        const QStringList inStart = QDir(rig.start.path()).entryList(QDir::Files);
        QCOMPARE(inStart, QStringList()); // nothing beside the configuration folder
        QCOMPARE(QDir(rig.cfgDir()).entryList(QDir::Files).size(), 1);
        QVERIFY(QFile::exists(rig.service.currentFilePath()));
        QCOMPARE(QFileInfo(rig.service.currentFilePath()).absolutePath(), rig.cfgDir());
    }

    void missingFolderFallsBackToConfigInStartDir() {
        Rig rig;
        // Neither gone nor away is created, so the save must switch to Config and also put that
        // path in the settings.
        rig.settings.CFG_File_Path = rig.start.filePath(QStringLiteral("gone/away"));
        rig.service.setCarNumberText(QStringLiteral("CAR1"));
        QVERIFY(rig.service.saveNow());
        QCOMPARE(rig.settings.CFG_File_Path, rig.cfgDir());
        QVERIFY(QFile::exists(rig.cfg(QStringLiteral("CAR1.cfg"))));
    }

    void failedSaveKeepsOldFileAndSaysSo_data() {
        QTest::addColumn<bool>("readOnlyFolder");
        QTest::newRow("disk full") << false;
        QTest::newRow("read-only folder") << true;
    }
    void failedSaveKeepsOldFileAndSaysSo() {
        QFETCH(bool, readOnlyFolder);
        Rig rig;
        rig.service.setCarNumberText(QStringLiteral("AB123"));
        QVERIFY(rig.service.saveNow());
        const QString path = rig.cfg(QStringLiteral("AB123.cfg"));
        const QByteArray old = readAll(path);
        const QString copy = rig.cfg(QStringLiteral("History/AB123/2024.05/17_14.30.cfg"));
        // An hour later the history name would be 17_15.30.cfg, so a copy made by the failed save
        // can't hide behind the 14:30 one. The new sensitivity makes the record differ from the
        // old file.
        rig.service.file().setClock([] { return SaveTime.addSecs(3600); });
        rig.record.RPM_Sensitiv = 1990;

        // What the failed save reported: not saved, and a red message naming the file.
        const auto failedAsExpected = [&] {
            // The order of the operands counts: saveNow posts the message, postedText makes it
            // current, and only then is its colour available.
            return !rig.service.saveNow() && rig.postedText().contains(path) &&
                   rig.messages.current().colour == ConfigFileService::ErrorColour;
        };
        bool reported = false;
        if (readOnlyFolder && geteuid() != 0) {
            QFile::setPermissions(rig.cfgDir(), QFile::ReadOwner | QFile::ExeOwner);
            reported = failedAsExpected();
            // Write permission returns before the checks, which may leave the function early; the
            // temporary folder can't be cleaned up without it.
            QFile::setPermissions(rig.cfgDir(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        } else if (readOnlyFolder) {
            // Root writes anywhere: the save runs in a child that gives up root, for which the
            // folder is read-only.
            QFile::setPermissions(rig.start.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                        QFile::ExeOwner | QFile::ReadOther |
                                                        QFile::ExeOther);
            // The start folder has been opened to other users first, so that the child can reach
            // Config at all. The child works on its own copy of the rig in memory, so only its
            // exit status tells the parent what happened.
            const pid_t child = fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                // The group has to change first, because a process that has given up root may no
                // longer change its group.
                const bool dropped = setgid(65534) == 0 && setuid(65534) == 0;
                // _exit ends the child without running destructors; otherwise the child's rig
                // would try to remove the temporary folder the parent still needs.
                _exit(dropped && failedAsExpected() ? 0 : 1);
            }
            int status = 0;
            waitpid(child, &status, 0);
            reported = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        } else {
            // The limit object lives until the end of this block, so it covers the save and the
            // message but not the checks below.
            const FileSizeLimit limit;
            reported = failedAsExpected();
        }
        QVERIFY(reported);
        QCOMPARE(readAll(path), old);
        QCOMPARE(readAll(copy), old);
        QVERIFY(!QFile::exists(rig.cfg(QStringLiteral("History/AB123/2024.05/17_15.30.cfg"))));
        // An exact list also catches a half-written or temporary file left beside the old one.
        QCOMPARE(QDir(rig.cfgDir()).entryList(QDir::Files), QStringList{"AB123.cfg"});
    }

    void loadingAHistoryCopyRestoresItForTheOriginal() {
        Rig rig;
        rig.record.RPM_Sensitiv = 110;
        rig.service.saveChosen(rig.cfg(QStringLiteral("AB123.cfg")));
        rig.record.RPM_Sensitiv = 220;
        // A day later the second save gets its own copy, 18_14.30.cfg, and the first copy keeps
        // 110. Saving Other.cfg then changes the remembered name, so its return to AB123.cfg can
        // be put down to the load.
        rig.service.file().setClock([] { return SaveTime.addDays(1); });
        rig.service.saveChosen(rig.cfg(QStringLiteral("AB123.cfg")));
        rig.service.saveChosen(rig.cfg(QStringLiteral("Other.cfg")));

        const QString copy = rig.cfg(QStringLiteral("History/AB123/2024.05/17_14.30.cfg"));
        rig.service.loadChosen(copy);
        QCOMPARE(rig.record.RPM_Sensitiv, 110);
        QCOMPARE(rig.settings.CFG_File_Name, QStringLiteral("AB123.cfg"));
        QCOMPARE(rig.settings.CFG_File_Path, rig.cfgDir());
        // loadPath reports the copy that was read, while the settings name the original, which is
        // where the next save goes.
        QCOMPARE(rig.service.loadPath(), copy);
        QCOMPARE(
            Key_Store::Store_Get_One(rig.settings.settingsPath(), QStringLiteral("CFG_File_Name")),
            QStringLiteral("AB123.cfg"));

        QVERIFY(rig.service.saveNow());
        QCOMPARE(Key_Store::Store_Get_One(rig.cfg(QStringLiteral("AB123.cfg")),
                                          QStringLiteral("RPM_Sensitiv")),
                 QStringLiteral("110"));
    }

    // A file with no configuration key is refused with the bad-data message: the record, the
    // car number, the remembered file name (in memory and in the settings file) and the file
    // stay as they were, whether loaded at once or by the engine while connected.
    void garbageFileIsRefused_data() {
        QTest::addColumn<bool>("connected");
        QTest::newRow("offline") << false;
        QTest::newRow("connected") << true;
    }
    void garbageFileIsRefused() {
        QFETCH(bool, connected);
        Rig rig;
        rig.record.RPM_Sensitiv = 110;
        rig.record.Car_Num = QStringLiteral("AB123");
        rig.service.saveChosen(rig.cfg(QStringLiteral("AB123.cfg")));
        rig.service.loadChosen(rig.cfg(QStringLiteral("AB123.cfg")));
        const Configuration_Class before = rig.record;
        const QString carNumber = rig.service.carNumberText();
        const QString stateText = rig.service.fileStateText();
        const QString garbage = rig.cfg(QStringLiteral("garbage.cfg"));
        QFile file(garbage);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("this is no configuration\r\nat all\r\n");
        file.close();
        QSignalSpy loaded(&rig.service, &ConfigFileService::loaded);
        QSignalSpy carNumberChanged(&rig.service, &ConfigFileService::carNumberChanged);

        rig.connected = connected;
        rig.service.loadChosen(garbage);
        // While connected, loadChosen has only left a request, so the load has to be run here
        // before the results are checked.
        if (connected)
            rig.engine.buildOperation(ConfigFileService::OperationLoad);
        QVERIFY(rig.record == before);
        QCOMPARE(loaded.count(), 0);
        QCOMPARE(carNumberChanged.count(), 0);
        QCOMPARE(rig.postedText(), rig.language.text(u"Error_CFG_data_bad"));
        QCOMPARE(readAll(garbage), QByteArray("this is no configuration\r\nat all\r\n"));
        QCOMPARE(rig.settings.CFG_File_Name, QStringLiteral("AB123.cfg"));
        QCOMPARE(rig.settings.CFG_File_Path, rig.cfgDir());
        QCOMPARE(rig.service.loadPath(), rig.cfg(QStringLiteral("AB123.cfg")));
        QCOMPARE(rig.service.currentFilePath(), rig.cfg(QStringLiteral("AB123.cfg")));
        QCOMPARE(rig.service.carNumberText(), carNumber);
        QCOMPARE(rig.service.fileStateText(), stateText);
        QCOMPARE(
            Key_Store::Store_Get_One(rig.settings.settingsPath(), QStringLiteral("CFG_File_Name")),
            QStringLiteral("AB123.cfg"));

        // The same file still loads afterwards.
        rig.record.RPM_Sensitiv = 1;
        // The sensitivity has just been set to 1, so 110 can come only from the file.
        rig.service.loadChosen(rig.cfg(QStringLiteral("AB123.cfg")));
        if (connected)
            rig.engine.buildOperation(ConfigFileService::OperationLoad);
        QCOMPARE(rig.record.RPM_Sensitiv, 110);
    }

    // The Errors tab's Load: a whole file was saved while an error was current; only its
    // error records and its snapshot come back, and a file without configuration changes
    // nothing.
    void errorRecordLoadTakesOnlyTheRecords() {
        Rig rig;
        rig.record.OBD_ON = true;
        rig.record.RPM_Sensitiv = 110;
        rig.record.OBD_Gas_Pulse = 25;
        rig.record.OBD_Kind[5].Delay = 300;
        LiveData reply;
        reply.rpm = 905;
        reply.supplyVolt = 1212;
        // The source must be in place before the saves, because they ask it for the snapshot they
        // store. The lambda refers to reply, which has to outlive those calls.
        rig.service.file().setErrorSnapshotSource(
            [&reply] { return ConfigFile::snapshotOf(reply, 0x0044, 0x05); });
        rig.service.saveChosen(rig.cfg(QStringLiteral("AB123.cfg")));
        rig.service.saveChosen(rig.cfg(QStringLiteral("Other.cfg")));

        // All four fields move away from what was saved. After the load, 25 and 300 must be back,
        // while OBD_ON and the sensitivity keep false and 60.
        rig.record.OBD_ON = false;
        rig.record.RPM_Sensitiv = 60;
        rig.record.OBD_Gas_Pulse = 10;
        rig.record.OBD_Kind[5].Delay = 0;
        QList<ConfigFile::SnapshotRead> loaded;
        connect(&rig.service, &ConfigFileService::errorRecordsLoaded, this,
                [&loaded](const ConfigFile::SnapshotRead &snapshot) { loaded << snapshot; });
        rig.service.loadErrorRecordsChosen(rig.cfg(QStringLiteral("AB123.cfg")));
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(rig.record.OBD_Gas_Pulse, 25);
        QCOMPARE(rig.record.OBD_Kind[5].Delay, 300);
        QVERIFY(!rig.record.OBD_ON);
        QCOMPARE(rig.record.RPM_Sensitiv, 60);
        const ConfigFile::SnapshotRead &snapshot = loaded.first();
        QCOMPARE(snapshot[ConfigFile::SnapshotErrorWord], std::optional<int>(0x44));
        QCOMPARE(snapshot[ConfigFile::SnapshotInjectors], std::optional<int>(5));
        QCOMPARE(snapshot[6], std::optional<int>(905));
        QCOMPARE(rig.settings.CFG_File_Name, QStringLiteral("AB123.cfg"));

        const QString garbage = rig.cfg(QStringLiteral("garbage.cfg"));
        QFile file(garbage);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("this is no configuration\r\nat all\r\n");
        file.close();
        const Configuration_Class before = rig.record;
        rig.service.loadErrorRecordsChosen(garbage);
        // Still one from the good file: a refused file sends no signal.
        QCOMPARE(loaded.count(), 1);
        QVERIFY(rig.record == before);
        QCOMPARE(rig.postedText(), rig.language.text(u"Error_CFG_data_bad"));
        QCOMPARE(rig.settings.CFG_File_Name, QStringLiteral("AB123.cfg"));
    }

    void connectedCommandsWaitForTheEngine() {
        Rig rig;
        rig.connected = true;
        const QString path = rig.cfg(QStringLiteral("AB123.cfg"));
        // With the link up nothing is written yet; the file appears only when the engine builds
        // the save operation, which also refreshes the controls once.
        rig.service.saveChosen(path);
        QVERIFY(!QFile::exists(path));
        QCOMPARE(rig.engine.RequestedOperation(), ConfigFileService::OperationSave);
        rig.engine.buildOperation(ConfigFileService::OperationSave);
        QVERIFY(QFile::exists(path));
        QCOMPARE(rig.controlRefreshes, 1);

        rig.record.RPM_Sensitiv = 1;
        rig.service.loadChosen(path);
        QCOMPARE(rig.record.RPM_Sensitiv, 1);
        QCOMPARE(rig.engine.RequestedOperation(), ConfigFileService::OperationLoad);
        rig.engine.buildOperation(ConfigFileService::OperationLoad);
        // The file was saved from an untouched record, so loading it replaces the 1 with the
        // default.
        QCOMPARE(rig.record.RPM_Sensitiv, Configuration_Class().RPM_Sensitiv);
    }

    void loadThenTransmitNow_data() {
        QTest::addColumn<bool>("transmitNow");
        QTest::addColumn<bool>("activated");
        QTest::addColumn<bool>("written");
        QTest::newRow("on") << true << true << true;
        QTest::newRow("setting off") << false << true << false;
        QTest::newRow("window not yet activated") << true << false << false;
    }
    void loadThenTransmitNow() {
        QFETCH(bool, transmitNow);
        QFETCH(bool, activated);
        QFETCH(bool, written);
        Rig rig;
        rig.service.saveChosen(rig.cfg(QStringLiteral("AB123.cfg")));
        rig.connected = true;
        rig.activated = activated;
        rig.settings.Transmit_Now = transmitNow;
        bool writeStarted = false;
        // Operation 2 is replaced by a flag, so the test sees whether the load starts a write
        // without one being carried out. It needs both the setting and an activated window.
        rig.engine.setOperation(2, [&] { writeStarted = true; });
        rig.service.loadChosen(rig.cfg(QStringLiteral("AB123.cfg")));
        rig.engine.buildOperation(ConfigFileService::OperationLoad);
        QCOMPARE(writeStarted, written);
    }

    void loadDialogPresetsOnlyAnExistingFile() {
        Rig rig;
        rig.settings.CFG_File_Name = QStringLiteral("AB123.cfg");
        // A remembered name isn't enough: until saveNow creates AB123.cfg, the dialog starts with
        // no name.
        QCOMPARE(rig.service.loadDialogStart().fileName, QString());
        rig.service.saveNow();
        QCOMPARE(rig.service.loadDialogStart().fileName, QStringLiteral("AB123.cfg"));
        QCOMPARE(rig.service.loadDialogStart().folder, rig.cfgDir());
        // With an empty car number only the extension is left, and the dialog then offers
        // Temp.cfg, which exists by the time it is asked for.
        rig.settings.CFG_File_Name = QStringLiteral(".cfg");
        QFile temp(rig.cfg(QStringLiteral("Temp.cfg")));
        QVERIFY(temp.open(QIODevice::WriteOnly));
        temp.close();
        QCOMPARE(rig.service.loadDialogStart().fileName, QStringLiteral("Temp.cfg"));
    }

    void fileStateFollowsTheCarNumber() {
        Rig rig;
        rig.record.Car_Num = QStringLiteral("AB123");
        rig.service.setCarNumberText(QString());
        QCOMPARE(rig.service.fileStateText(), QString());
        QVERIFY(!rig.transfer.File_Name_Known());
        // XY9 differs from the record's AB123 and has no file, which makes it New.
        rig.service.setCarNumberText(QStringLiteral("XY9"));
        QCOMPARE(rig.service.fileState(), CarNumberRule::FileState::New);
        QCOMPARE(rig.service.fileStateText(), Language::builtin(u"Error_NewWrite"));
        QVERIFY(rig.service.carNumberEdited());
        // Case is ignored when this is compared with the record's AB123, so the number counts as
        // unedited even though no file exists; the file name still keeps the typing.
        rig.service.setCarNumberText(QStringLiteral("ab123"));
        QCOMPARE(rig.service.fileState(), CarNumberRule::FileState::Current);
        QVERIFY(!rig.service.carNumberEdited());
        QCOMPARE(rig.settings.CFG_File_Name, QStringLiteral("ab123.cfg"));
    }

    // The car number edited to another car's file: the save waits for the question.
    void overwriteAsksBeforeReplacingAnotherCarsFile_data() {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("otherName"); // after No; empty: the dialog was cancelled
        QTest::addColumn<QString>("writtenTo");
        QTest::newRow("yes") << true << QString() << "OTHER.cfg";
        QTest::newRow("no, no other name") << false << QString() << QString();
        QTest::newRow("no, a new name") << false << "NEW1.cfg"
                                        << "NEW1.cfg";
        QTest::newRow("no, yet another car's file, then yes") << false << "THIRD.cfg"
                                                              << "THIRD.cfg";
    }
    void overwriteAsksBeforeReplacingAnotherCarsFile() {
        QFETCH(bool, yes);
        QFETCH(QString, otherName);
        QFETCH(QString, writtenTo);
        Rig rig;
        rig.record.Car_Num = QStringLiteral("AB123");
        // This text has no Date_Save key, which is how the loop at the end tells a file written by
        // the service from one left alone.
        const QByteArray other = "RPM_Sensitiv 77 {}\r\n";
        for (const char *name : {"OTHER.cfg", "THIRD.cfg"}) {
            QFile file(rig.cfg(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(other);
        }
        OverwriteQuestion &question = rig.service.overwrite();
        QSignalSpy asked(&question, &OverwriteQuestion::questionWanted);
        QSignalSpy nameWanted(&question, &OverwriteQuestion::otherNameWanted);
        rig.service.setCarNumberText(QStringLiteral("OTHER"));
        // saveNow returns false as soon as it has asked, without waiting; the write follows later
        // from answer or otherNameChosen.
        QVERIFY(!rig.service.saveNow());
        // A second save (the auto-save after a write) waits for the same answer.
        QVERIFY(!rig.service.saveNow());
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.at(0).at(0).toString(), rig.cfg(QStringLiteral("OTHER.cfg")));
        QCOMPARE(readAll(rig.cfg(QStringLiteral("OTHER.cfg"))), other);

        question.answer(yes);
        if (!yes) {
            QCOMPARE(nameWanted.size(), 1);
            // An empty string stands for a cancelled dialog and ends the question without a write.
            // NEW1.cfg doesn't exist and is written at once, but THIRD.cfg belongs to another car,
            // so it brings a second question.
            question.otherNameChosen(otherName.isEmpty() ? QString() : rig.cfg(otherName));
            if (otherName == QLatin1String("THIRD.cfg")) {
                QCOMPARE(asked.size(), 2);
                question.answer(true);
            }
        }
        QCOMPARE(question.state(), OverwriteQuestion::State::Idle);
        for (const char *name : {"OTHER.cfg", "THIRD.cfg", "NEW1.cfg"}) {
            const QString path = rig.cfg(QLatin1String(name));
            if (writtenTo == QLatin1String(name))
                QVERIFY(readAll(path).contains("Date_Save"));
            else if (QFile::exists(path))
                QCOMPARE(readAll(path), other);
        }
        if (writtenTo.isEmpty()) {
            // Still the other car's file: the next save asks again.
            QVERIFY(!rig.service.saveNow());
            QCOMPARE(asked.size(), 2);
        } else {
            QCOMPARE(rig.settings.CFG_File_Name, writtenTo);
            // The chosen file now belongs to this car, so saving it again asks nothing.
            QVERIFY(rig.service.saveNow());
        }
    }

    // A new car's own file, once saved, is written again without a question.
    void ownNewFileIsNotAskedAbout() {
        Rig rig;
        rig.record.Car_Num = QStringLiteral("AB123");
        QSignalSpy asked(&rig.service.overwrite(), &OverwriteQuestion::questionWanted);
        rig.service.setCarNumberText(QStringLiteral("NEW2"));
        QVERIFY(rig.service.saveNow());
        // NEW2.cfg exists by now, yet the save goes through because the first one made it this
        // car's own.
        QVERIFY(rig.service.saveNow());
        rig.service.setCarNumberText(QStringLiteral("ab123"));
        // ab123 matches AB123 apart from case, so even a file the service didn't create is taken
        // as the car's own.
        QFile file(rig.cfg(QStringLiteral("ab123.cfg")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(rig.service.saveNow());
        QVERIFY(asked.isEmpty());
    }
};

QTEST_GUILESS_MAIN(ConfigFileServiceTest)
#include "tst_configfileservice.moc"
