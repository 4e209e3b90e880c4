/*
 * Drives the assembled main window against a KestroSession built on a temporary folder, so that
 * each test starts from its own settings and no real serial port is needed. A test writes the ini
 * file where it needs one, loads the session, builds the window on it, and then attaches the
 * wiring that joins the two. The checks go through the session on one side and through widgets
 * looked up by object name on the other. Session, window and wiring must be made in that order,
 * because each takes the earlier ones by reference.
 */
#include "session/ConfigChannel.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "session/MainWindowWiring.h"
#include "settings/Language.h"
#include "settings/Settings_Class.h"
#include "shell/StatusPanel.h"
#include "shell/TForm_KestroGAS.h"

#include "TestPaths.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The main window wired to a session whose settings name the built-in simulated ECU.
class TestMainWindowWiring : public QObject {
    Q_OBJECT
private slots:
    void connectsToTheSimulatorAndClosesThePortAtShutdown() {
        QTemporaryDir dir;
        QFile ini(dir.filePath("Demo.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("Port_Name SIM\r\nSearch_Port False\r\nSimulator_ON True\r\n");
        // Closing flushes the text to disk; the session opened below reads the file by its path
        // and could otherwise find it empty.
        ini.close();
        KestroSession session(AppState(dir.path(), "Demo"));
        session.load();
        TForm_KestroGAS window(session);
        new MainWindowWiring(session, window);
        auto *workMode = window.findChild<QWidget *>("Button_WorkMode");
        QVERIFY(workMode);
        // The control must be off before a connection exists, or the later wait for it to become
        // enabled would prove nothing.
        QVERIFY(!workMode->isEnabled());

        window.startUp();
        window.show();
        EcuChannel &ecu = session.ecu();
        // qWaitFor keeps the event loop running, which the timers and the port need; 15000 ms is
        // an upper bound, and the wait ends as soon as the link is up.
        QVERIFY(QTest::qWaitFor([&] { return ecu.connection().EcuConnected(); }, 15000));
        QCOMPARE(window.Panel_ConnectStatus->text(), ecu.connection().identification().modelName());
        QVERIFY(!window.Button_Select_ComPort->isVisible());
        // Once the connect script has read the configuration, the ECU's controls work.
        QVERIFY(QTest::qWaitFor([&] { return workMode->isEnabled(); }, 15000));
        QCOMPARE(session.config().record().Program_Version,
                 ecu.connection().identification().programVersion());

        // The checks follow with no event loop in between, so closing the window has to shut the
        // port and stop both timers before close() returns.
        window.close();
        QVERIFY(!ecu.port().isOpen());
        QVERIFY(!ecu.link().Timer_Sending().isActive());
        QVERIFY(!ecu.link().Timer_Connect().isActive());
    }

    // The car number's editor comes from the wiring, after the tab was built; reached with
    // the keyboard it still explains itself in the tab's help line.
    void carNumberEditorExplainsItselfOnFocus() {
        QTemporaryDir dir;
        KestroSession session(AppState(dir.path(), "Demo"));
        session.load();
        TForm_KestroGAS window(session);
        new MainWindowWiring(session, window);
        window.show();
        window.selectPage(1);
        auto *carNum = window.findChild<QWidget *>("Edit_CFG_Car_Num");
        auto *help = window.findChild<QLabel *>("Label_CFG_Help");
        QVERIFY(carNum && help);
        QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
        // sendEvent delivers at once, so the help text can be compared on the next lines. It also
        // avoids relying on the window system to give this window the focus.
        QCoreApplication::sendEvent(carNum, &focus);
        // Guards the comparison below: a missing text and an untouched empty label would otherwise
        // count as equal.
        QVERIFY(!session.language().text(u"Car_Num_Hint").isEmpty());
        QCOMPARE(help->text(), session.language().text(u"Car_Num_Hint"));
    }

    // Language German in the settings and its file in the start folder: the program starts in
    // German, lists the file and switches back to English at once.
    void startsInTheChosenLanguage() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("Language"));
        // QFile::copy does not create folders, so the Language folder has to exist already.
        QVERIFY(QFile::copy(TestPaths::sourceDir() + "/Language/German.lng",
                            dir.filePath("Language/German.lng")));
        QFile ini(dir.filePath("Demo.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("Language German\r\nSearch_Port False\r\nPort_Name SIM\r\n"
                  "Simulator_ON False\r\n");
        ini.close();
        KestroSession session(AppState(dir.path(), "Demo"));
        session.load();
        TForm_KestroGAS window(session);
        new MainWindowWiring(session, window);
        window.show();

        auto *pages = window.findChild<QTabWidget *>("PageControl_KestroGAS");
        QVERIFY(pages);
        QCOMPARE(pages->tabText(0), QString("F1 Allgemein"));
        auto *combo = window.findChild<QComboBox *>("ComboBox_Language");
        QVERIFY(combo);
        QCOMPARE(combo->currentText(), QString("German"));
        QVERIFY(combo->findText("English") >= 0);

        const int english = combo->findText("English");
        combo->setCurrentIndex(english);
        // setCurrentIndex from code does not emit activated, which Qt keeps for a choice made by
        // the user, so the test emits it itself.
        emit combo->activated(english);
        QCOMPARE(pages->tabText(0), QString("F1 General"));
        QCOMPARE(session.settings().Language, QString("English"));
    }
};

QTEST_MAIN(TestMainWindowWiring)
#include "tst_mainwindowwiring.moc"
