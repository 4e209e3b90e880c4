/*
 * Tests the main window by itself, on a session in a temporary folder and with no ECU attached.
 * Before each test init builds folder, session and window anew, and cleanup takes them down in
 * reverse, so no settings or files pass from one test to the next. The tests send keys and clicks
 * to the window and then check its pages and buttons, the settings object and the files in the
 * folder. Where a connected ECU is needed, EnableEcuControls stands in for it. Tests that depend
 * on keyboard focus show the window first.
 */
#include "session/KestroSession.h"
#include "session/WindowScaling.h"
#include "settings/Settings_Class.h"
#include "shell/StatusPanel.h"
#include "shell/TForm_KestroGAS.h"
#include "shell/TabPage.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class MainWindowTest : public QObject {
    Q_OBJECT

private:
    // The order is one of dependence: the window holds a reference to the session, and the session
    // works in the folder. Members are destroyed from the last to the first, which suits this too.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<KestroSession> session_;
    std::unique_ptr<TForm_KestroGAS> window_;

    // Sends the key to the widget that has the focus, as a real keyboard would, so a text field
    // gets its chance to keep it. With no focus the window itself receives the key.
    void pressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : window_.get(), Qt::Key(key), modifiers);
    }
    template <typename T> T *child(const char *name) const {
        return window_->findChild<T *>(QLatin1String(name));
    }
    // The name follows from the "Demo" given to AppState in init. The file does not exist until a
    // test writes or saves it.
    QString iniPath() const { return dir_->filePath("Demo.ini"); }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        session_ = std::make_unique<KestroSession>(AppState(dir_->path(), "Demo"));
        // Set before the window is made, so that tests start at the design size unless they ask
        // for full screen themselves.
        session_->settings().Full_Screen = false;
        window_ = std::make_unique<TForm_KestroGAS>(*session_);
    }
    void cleanup() {
        // The window must go first, as it still refers to the session; the folder goes last.
        window_.reset();
        session_.reset();
        dir_.reset();
    }

    void pagesPanelsAndTimers() {
        const QStringList sheets = {"TabSheet_General",         "TabSheet_Configuration",
                                    "TabSheet_Calibration",     "TabSheet_Oscilloscope",
                                    "TabSheet_AutoCalibration", "TabSheet_Errors",
                                    "TabSheet_Settings",        "TabSheet_About"};
        auto *tabs = child<QTabWidget>("PageControl_KestroGAS");
        QVERIFY(tabs);
        QCOMPARE(tabs->parentWidget(), child<QWidget>("Panel_KestroGAS"));
        // Checked before the loop, so that widget(i) is not null for any of the eight names.
        QCOMPARE(tabs->count(), 8);
        // The order matters as much as the names: these indices are the page numbers that
        // selectPage, the function keys and Page_Number use.
        for (int i = 0; i < sheets.size(); ++i)
            QCOMPARE(tabs->widget(i)->objectName(), sheets.at(i));
        QCOMPARE(tabs->tabText(3), QString("Oscilloscope"));

        QCOMPARE(child<StatusPanel>("Panel_PortStatus")->text(), QString("Port close"));
        QCOMPARE(child<StatusPanel>("Panel_ConnectStatus")->text(), QString("Not connect"));
        QCOMPARE(child<StatusPanel>("Panel_ConnectStatus_PerCent")->text(), QString("100%"));
        for (const char *name : {"Panel_ErrorStatus", "Panel_WorkMode", "Panel_ProtokolStatus",
                                 "Panel_LOGO", "Image_LOGO"})
            QVERIFY2(child<QWidget>(name), name);
        QCOMPARE(child<QPushButton>("Button_Gas_Fors8")->text(), QString("8"));
        QCOMPARE(child<QPushButton>("Button_Gas_Fors_All")->text(), QString("*"));
        QCOMPARE(child<QPushButton>("Button_WorkMode")->text(), QString("&Mode"));
        QCOMPARE(child<QPushButton>("Button_Step_by_Step")->text(), QString("Step by step"));
        QCOMPARE(child<QPushButton>("Button_Select_ComPort")->text(), QString("I"));

        // The timers must exist with their intervals but stand still, as nothing has been shown or
        // connected yet.
        const std::pair<const char *, int> timers[] = {
            {"Timer_Error", 2000}, {"Timer_ACB_View", 2000},   {"Timer_KnikPoint", 200},
            {"Timer_Resize", 10},  {"Timer_Led_Automat", 500}, {"Timer_OSC_Record", 2000}};
        for (const auto &[name, interval] : timers) {
            auto *timer = window_->findChild<QTimer *>(QLatin1String(name));
            QVERIFY2(timer, name);
            QCOMPARE(timer->interval(), interval);
            QVERIFY2(!timer->isActive(), name);
        }
    }

    void functionKeysSelectPages() {
        window_->showFromSettings();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        QSignalSpy changed(window_.get(), &TForm_KestroGAS::tabChanged);
        // Key codes of the function keys are consecutive, so F1 + 7 is F8 for the last page.
        // Counting down from 7 makes every press a real change, which gives eight signals.
        for (int page = 7; page >= 0; --page) {
            pressKey(Qt::Key_F1 + page);
            QCOMPARE(window_->currentPage(), page);
        }
        QCOMPARE(changed.count(), 8);
        // The page already shown runs the tab change again.
        pressKey(Qt::Key_F1);
        QCOMPARE(changed.count(), 9);

        // The car and owner fields keep every key.
        auto *carNumber = new QLineEdit(window_->page(1));
        carNumber->setObjectName("Edit_CFG_Car_Num");
        window_->selectPage(1);
        carNumber->setFocus();
        // F3 would open page 2; staying on page 1 shows that the field kept the key.
        pressKey(Qt::Key_F3);
        QCOMPARE(window_->currentPage(), 1);
        // Other text fields take letters but let the function keys through.
        window_->selectPage(6);
        auto *portName = child<QLineEdit>("Edit_Port_Name");
        portName->setFocus();
        // On this page S is also the key that saves the settings. The letters must land in the
        // field, and no file may appear.
        pressKey(Qt::Key_D);
        pressKey(Qt::Key_S);
        QCOMPARE(portName->text(), session_->settings().Port_Name + "ds");
        QVERIFY(!QFile::exists(iniPath()));
        pressKey(Qt::Key_F2);
        QCOMPARE(window_->currentPage(), 1);

        // The tab control disabled: no keys.
        window_->PageControl_KestroGAS->setEnabled(false);
        window_->setFocus();
        // F4 would open page 3, and the focus is on the window, so only the disabled tab control
        // can hold the key back.
        pressKey(Qt::Key_F4);
        QCOMPARE(window_->currentPage(), 1);
    }

    void letterKeysClickTheirButtons() {
        window_->showFromSettings();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        // Takes the focus away from any text field, which would swallow the letters.
        window_->setFocus();
        window_->selectPage(6);
        pressKey(Qt::Key_S);
        QVERIFY(QFile::exists(iniPath()));
        // Loading makes sense only once a file has been saved, so the button becomes enabled with
        // the first save.
        QVERIFY(child<QPushButton>("Button_INI_Load")->isEnabled());

        // Force-gas buttons need a connected ECU.
        auto *cylinder1 = child<QPushButton>("Button_Gas_Fors1");
        // Z belongs to button 1, but the button is disabled so far and must not change.
        pressKey(Qt::Key_Z);
        QVERIFY(!cylinder1->isChecked());
        window_->EnableEcuControls(true);
        // Created after the refused key press. The count of 1 also shows that one press makes one
        // click.
        QSignalSpy clicked(cylinder1, &QPushButton::clicked);
        pressKey(Qt::Key_Z);
        QVERIFY(cylinder1->isChecked());
        QCOMPARE(clicked.count(), 1);
        // The key for button 8 is the < character, sent with Shift.
        pressKey(Qt::Key_Less, Qt::ShiftModifier);
        QVERIFY(child<QPushButton>("Button_Gas_Fors8")->isChecked());

        // A page's button is found by its name.
        auto *receive = window_->page(1)->findChild<QPushButton *>("Button_CFG_Receiv");
        QVERIFY(receive);
        QSignalSpy receiveClicked(receive, &QPushButton::clicked);
        window_->selectPage(1);
        pressKey(Qt::Key_R);
        QCOMPARE(receiveClicked.count(), 1);
        // With the controls disabled again, R must not reach the button, so the count below stays
        // at 1.
        window_->EnableEcuControls(false);
        QVERIFY(!receive->isEnabled());
        pressKey(Qt::Key_R);
        QCOMPARE(receiveClicked.count(), 1);
    }

    void ecuControlsFollowFeatureLevels() {
        auto *dis = new QPushButton(window_->page(1));
        dis->setObjectName("Button_CFG_DIS");
        dis->setCheckable(true);
        auto *rc = new QPushButton(window_->page(1));
        rc->setObjectName("Button_CFG_RC");
        rc->setCheckable(true);
        // Grants level 27 and no other. The first button then becomes enabled and the second does
        // not, so the two must ask for different levels.
        window_->setFeatureLevelCheck([](int level) { return level == 27; });
        QSignalSpy enabled(window_.get(), &TForm_KestroGAS::ecuControlsEnabled);
        window_->EnableEcuControls(true);
        QVERIFY(child<QPushButton>("Button_WorkMode")->isEnabled());
        QVERIFY(dis->isEnabled());
        QVERIFY(!rc->isEnabled());
        // Pressed before the controls go off: a button left down would still look active once the
        // ECU is gone.
        dis->setChecked(true);
        window_->EnableEcuControls(false);
        QVERIFY(!dis->isEnabled());
        QVERIFY(!dis->isChecked());
        QVERIFY(!child<QPushButton>("Button_Gas_Fors_All")->isEnabled());
        // One signal for switching on and one for switching off.
        QCOMPARE(enabled.count(), 2);
    }

    void maximiseAndRestoreSizes() {
        window_->showFromSettings();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        QCOMPARE(window_->size(), TForm_KestroGAS::DesignSize);
        QVERIFY(!session_->settings().Full_Screen);

        window_->setFocus();
        pressKey(Qt::Key_F);
        // Maximising goes through the window system and comes later, so this and the setting are
        // waited for.
        QTRY_VERIFY(window_->isMaximized());
        QTRY_VERIFY(session_->settings().Full_Screen);
        QVERIFY(window_->size().height() > TForm_KestroGAS::DesignSize.height());
        // The panel keeps the proportions of the design and so may be smaller than the window. The
        // expected size is worked out from the size the window really got.
        QCOMPARE(window_->panelSize(),
                 WindowScaling::scaledPanel(TForm_KestroGAS::DesignSize, window_->size()));
        QVERIFY(window_->scaleFactor() > 1.0);

        pressKey(Qt::Key_F);
        QTRY_VERIFY(!session_->settings().Full_Screen);
        // Restoring must bring back the exact design size and a factor of exactly 1.0, with
        // nothing left over from the scaling.
        QTRY_COMPARE(window_->size(), TForm_KestroGAS::DesignSize);
        QCOMPARE(window_->panelSize(), TForm_KestroGAS::DesignSize);
        QCOMPARE(window_->scaleFactor(), 1.0);
    }

    void startsMaximisedOnThePageOfTheSettings() {
        // Both settings are changed before showFromSettings, which is where the window reads them.
        session_->settings().Full_Screen = true;
        session_->settings().Page_Number = 6;
        window_->showFromSettings();
        QTRY_VERIFY(window_->isMaximized());
        QCOMPARE(window_->currentPage(), 6);
    }

    // A position far off every screen (here the largest a file can give) opens the window on
    // the primary screen; resizing it then works without overflow.
    void positionOffEveryScreenOpensOnThePrimaryScreen() {
        QFile ini(iniPath());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The two positions are the largest and the smallest 32-bit integer, so adding a width to
        // the first would overflow.
        ini.write("Full_Screen False\r\nPosition_Left 2147483647\r\n"
                  "Position_Top -2147483648\r\n");
        ini.close();
        QVERIFY(session_->settings().load());
        // load() itself limits the value, so the window never has to calculate with the extreme
        // one.
        QCOMPARE(session_->settings().Position_Left, Settings_Class::PositionLimit);
        window_->showFromSettings();
        const QRect primary = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(window_->pos(), primary.topLeft());
        // A resize makes the window work with its position again; the top left corner must stay on
        // the primary screen.
        window_->resize(window_->size() + QSize(10, 10));
        QVERIFY(primary.contains(window_->geometry().topLeft()));
    }

    void replyDelayColour() {
        auto *upDown = child<QSpinBox>("UpDown_Reply_Delay");
        auto *edit = child<QLineEdit>("Edit_Reply_Delay");
        QVERIFY(upDown && edit);
        // Read before any change, because the normal colour depends on the style in use.
        const QColor normal = edit->palette().color(QPalette::Base);
        // The limit lies between 60 and 61: 61 is stored but marked, and 60 brings the normal
        // colour back.
        upDown->setValue(61);
        QCOMPARE(session_->settings().Reply_Delay, 61);
        QCOMPARE(edit->palette().color(QPalette::Base), QColor(255, 176, 176));
        upDown->setValue(60);
        QCOMPARE(edit->palette().color(QPalette::Base), normal);
        QCOMPARE(upDown->maximum(), 999);
        QCOMPARE(upDown->singleStep(), 5);
    }

    // Follows two settings through save, default and load. Search_Port starts off and
    // GEN_Averaging on, and one click reverses each.
    void settingsTabDefaultAndSave() {
        Settings_Class &settings = session_->settings();
        auto *search = child<QAbstractButton>("CheckBox_Search_Port");
        search->click();
        QVERIFY(settings.Search_Port);
        auto *averaging = child<QAbstractButton>("CheckBox_GEN_Averaging");
        averaging->click();
        QVERIFY(!settings.GEN_Averaging);
        QVERIFY(!child<QSpinBox>("UpDown_GEN_Averaging")->isEnabled());
        // Still disabled, as no settings file has been written yet.
        QVERIFY(!child<QPushButton>("Button_INI_Load")->isEnabled());
        child<QPushButton>("Button_INI_Save")->click();
        QVERIFY(child<QPushButton>("Button_INI_Load")->isEnabled());
        // Default changes the settings and the boxes but leaves the saved file alone, which is why
        // the load below can bring Search_Port back.
        child<QPushButton>("Button_INI_Default")->click();
        QVERIFY(!settings.Search_Port);
        QVERIFY(!search->isChecked());
        QVERIFY(averaging->isChecked());
        child<QPushButton>("Button_INI_Load")->click();
        QVERIFY(settings.Search_Port);
        QVERIFY(search->isChecked());
    }

    void shutdownSavesAndSwapsTheLoader() {
        // An empty file is enough, since only its name and presence are checked.
        QFile tmp(dir_->filePath("KLoader_tmp.exe"));
        QVERIFY(tmp.open(QIODevice::WriteOnly));
        tmp.close();
        window_->showFromSettings();
        window_->selectPage(3);
        QSignalSpy shuttingDown(window_.get(), &TForm_KestroGAS::shuttingDown);
        // Started by hand so that there is a running timer for the shutdown to stop.
        window_->Timer_Error.start();
        window_->setFocus();
        pressKey(Qt::Key_F10);
        QCOMPARE(shuttingDown.count(), 1);
        QVERIFY(!window_->Timer_Error.isActive());
        QVERIFY(!window_->isVisible());
        QVERIFY(QFile::exists(dir_->filePath("KLoader.exe")));
        // The QFile object still holds the old name, so this asks whether the temporary file is
        // gone and not merely copied.
        QVERIFY(!tmp.exists());
        // A second settings object reads the file from disk, so the page number must really have
        // been saved and not just be held in the session.
        Settings_Class reread(iniPath(), dir_->path(), "Demo");
        QVERIFY(reread.load());
        QCOMPARE(reread.Page_Number, 3);
        // Closing again does not run the shutdown twice.
        window_->close();
        QCOMPARE(shuttingDown.count(), 1);
    }
};

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
