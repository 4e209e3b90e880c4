/*
 * Drives the configuration save and load commands through the real window and checks what they
 * leave behind in files, settings, record and labels. Clicks, hot keys and typed text go in at the
 * widgets; an opened file dialog is then filled and accepted from code while the event loop stays
 * free. Every test starts from a new temporary directory, session and window built by init(). The
 * save clock is fixed there, because one test has to work out the name of a history copy.
 */
#include "config/ConfigFileCommands.h"
#include "config/ConfigHistory.h"
#include "config/Configuration_Class.h"
#include "config/Key_Store.h"
#include "session/ConfigChannel.h"
#include "session/ConfigFileService.h"
#include "session/KestroSession.h"
#include "settings/Language.h"
#include "settings/Settings_Class.h"
#include "shell/TForm_KestroGAS.h"
#include "shell/TabPage.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Tests reach the widgets by object name through child(), so renaming a control in the window
// breaks them at run time, not at compile time.
class ConfigFileCommandsTest : public QObject {
    Q_OBJECT

private:
    // Each member depends on the one above it: the session works on files below the directory, and
    // the window is built on the session.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<KestroSession> session_;
    std::unique_ptr<TForm_KestroGAS> window_;

    // Searches the window's children recursively. The result is null unless both the object name
    // and the type T match.
    template <typename T> T *child(const QString &name) const {
        return window_->findChild<T *>(name);
    }
    QString cfgDir() const { return dir_->filePath(QStringLiteral("Config")); }
    // Sends the key where a user's key press would land. The window itself is the fallback when no
    // widget has the focus.
    void press(int key) {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : window_.get(), Qt::Key(key));
    }
    // The dialog a command opened: on the right folder, with the configuration filter, not
    // the system's own dialog, and not blocking the event loop.
    QFileDialog *openedDialog(const char *name) {
        auto *dialog = child<QFileDialog>(QLatin1String(name));
        if (!dialog)
            return nullptr;
        // A failing QVERIFY or QCOMPARE executes a plain return, which a function returning a
        // pointer can't contain, so the checks sit in a void lambda. A failure in it is recorded,
        // but the dialog is still handed to the caller.
        [&] {
            QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
            QCOMPARE(dialog->nameFilters(), QStringList{"configuration files (*.cfg)"});
            QCOMPARE(dialog->directory().absolutePath(), cfgDir());
        }();
        return dialog;
    }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        session_ = std::make_unique<KestroSession>(AppState(dir_->path(), "Demo"));
        session_->settings().Full_Screen = false;
        QDir().mkpath(cfgDir());
        window_ = std::make_unique<TForm_KestroGAS>(*session_);
        new ConfigFileCommands(*session_, *window_);
        // With the clock stopped at 2024-05-17 14:30, the hot key test can pass the same moment to
        // ConfigHistory::copyPath() and get the name of the copy that saveNow() made.
        session_->configFiles().file().setClock(
            [] { return QDateTime(QDate(2024, 5, 17), QTime(14, 30)); });
    }
    void cleanup() {
        // Window first, then session, then directory: the reverse of init(), so nothing outlives
        // what it refers to.
        window_.reset();
        session_.reset();
        dir_.reset();
    }

    void controlsExistWithTheirNames() {
        for (const char *name : {"Button_CFG_Save", "Button_CFG_Load"})
            QCOMPARE(child<QPushButton>(QLatin1String(name))->parentWidget(), window_->page(1));
        for (const char *name : {"Button_CLB_Save", "Button_CLB_Load"})
            QCOMPARE(child<QPushButton>(QLatin1String(name))->parentWidget(), window_->page(2));
        QVERIFY(child<QLineEdit>("Edit_CFG_Car_Num"));
        QVERIFY(child<QLabel>("Label_CFG_Car_File"));
        QVERIFY(child<QLabel>("Label_CFG_Car_Date_Save"));
        // The editor starts on the remembered file.
        QCOMPARE(child<QLineEdit>("Edit_CFG_Car_Num")->text(), QStringLiteral("Demo"));
    }

    void saveDialogNamesTheFileAndTheCar() {
        // 130 marks the record, so finding it in the saved file proves that the current values
        // were written.
        session_->config().model().set(&Configuration_Class::RPM_Sensitiv, 130);
        child<QPushButton>("Button_CFG_Save")->click();
        QFileDialog *dialog = openedDialog("SaveDialog_Configuration");
        QVERIFY(dialog);
        // Non-modal and window-modal both pass; an application-modal dialog fails.
        QVERIFY(!dialog->isModal() || dialog->windowModality() == Qt::WindowModal);
        dialog->selectFile(QDir(cfgDir()).filePath("LongCarName.cfg"));
        // accept() is protected in QFileDialog, so it is called through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");

        // The chosen name is cut to eight characters, "LongCarName" to "LongCarN", and the file,
        // the edit field and the remembered file name all follow the cut form.
        const QString saved = QDir(cfgDir()).filePath("LongCarN.cfg");
        QCOMPARE(Key_Store::Store_Get_One(saved, "RPM_Sensitiv"), QStringLiteral("130"));
        QCOMPARE(child<QLineEdit>("Edit_CFG_Car_Num")->text(), QStringLiteral("LongCarN"));
        QCOMPARE(session_->settings().CFG_File_Name, QStringLiteral("LongCarN.cfg"));
        auto *state = child<QLabel>("Label_CFG_Car_File");
        QVERIFY(!state->isHidden());
        QCOMPARE(state->text(), session_->language().text(u"Error_ExistWrite"));
        QVERIFY(child<QLabel>("Label_CFG_Car_Date_Save")
                    ->text()
                    .endsWith(" : " + session_->config().record().Date_Save));
    }

    void hotKeysOpenTheDialogsAndAHistoryCopyLoads() {
        session_->configFiles().setCarNumberText("AB123");
        session_->config().model().set(&Configuration_Class::RPM_Sensitiv, 150);
        QVERIFY(session_->configFiles().saveNow());
        // Value and car number are both changed after the save, so the later checks for 150 and
        // "AB123" can succeed only if the load restores them.
        session_->config().model().set(&Configuration_Class::RPM_Sensitiv, 10);
        session_->configFiles().setCarNumberText("XY9");

        window_->showFromSettings();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        window_->selectPage(2);
        window_->setFocus();
        press(Qt::Key_L);
        QFileDialog *dialog = openedDialog("OpenDialog_Configuration");
        QVERIFY(dialog);
        // The file picked is the dated copy, yet after loading the settings name AB123.cfg in the
        // Config folder, so the next save does not go to the copy.
        const QString copy = ConfigHistory::copyPath(cfgDir(), "AB123.cfg",
                                                     QDateTime(QDate(2024, 5, 17), QTime(14, 30)));
        dialog->selectFile(copy);
        QMetaObject::invokeMethod(dialog, "accept");
        QCOMPARE(session_->config().record().RPM_Sensitiv, 150);
        QCOMPARE(session_->settings().CFG_File_Name, QStringLiteral("AB123.cfg"));
        QCOMPARE(session_->settings().CFG_File_Path, cfgDir());
        QCOMPARE(child<QLineEdit>("Edit_CFG_Car_Num")->text(), QStringLiteral("AB123"));

        // The closed dialog goes away while the event loop runs. Waiting for that keeps the two
        // dialogs apart before the second hot key.
        QTRY_VERIFY(!child<QFileDialog>("OpenDialog_Configuration"));
        window_->selectPage(1);
        window_->setFocus();
        press(Qt::Key_S);
        QVERIFY(openedDialog("SaveDialog_Configuration"));
    }

    // The write script names the car after the file (action 73): the label says "current".
    void carNumberTakenFromTheFileRefreshesTheLabel() {
        auto *state = child<QLabel>("Label_CFG_Car_File");
        QCOMPARE(state->text(), session_->language().text(u"Error_NewWrite"));
        // Only the record changes here and the edit field is left alone, so the label has to react
        // to the record as well as to typing.
        session_->config().transfer().takeCarNumberFromFile();
        QCOMPARE(session_->config().record().Car_Num, QStringLiteral("Demo"));
        QCOMPARE(state->text(), session_->language().text(u"Error_CurrentWrite"));
    }

    void typedCarNumberIsCutAndLabelled() {
        auto *edit = child<QLineEdit>("Edit_CFG_Car_Num");
        edit->clear();
        QTest::keyClicks(edit, "../LongName");
        // Two limits act separately: the field keeps eight typed characters, "../LongN", while the
        // file name gets an underscore for each of the two dots and the slash, so it holds no path
        // separator.
        QCOMPARE(edit->text(), QStringLiteral("../LongN"));
        QCOMPARE(session_->settings().CFG_File_Name, QStringLiteral("___LongN.cfg"));
        auto *state = child<QLabel>("Label_CFG_Car_File");
        QVERIFY(!state->isHidden());
        QCOMPARE(state->text(), session_->language().text(u"Error_NewWrite"));
        QVERIFY(state->styleSheet().contains("#0000ff"));
        edit->clear();
        // clear() emits no textEdited signal. Typing a letter and deleting it leaves the field
        // empty through key strokes, as a user would.
        QTest::keyClick(edit, Qt::Key_A);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QVERIFY(state->isHidden());
    }
};

QTEST_MAIN(ConfigFileCommandsTest)
#include "tst_configfilecommands.moc"
