/*
 * Checks the path of a language choice from the combo box to the settings, the window texts, the
 * hints and the message window. A temporary folder holds the settings file and one language file,
 * and a small window carries the object names by which texts are found. MainWindowTexts ties
 * session, settings and window together and adds the language controls to the settings page by
 * itself. The steps build on each other, so their order matters.
 */
#include "session/KestroSession.h"
#include "settings/Language.h"
#include "settings/LanguageSettings.h"
#include "settings/MainWindowTexts.h"
#include "settings/MessagePoster.h"
#include "settings/Settings_Class.h"
#include "settings/TForm_MSG.h"

#include "TestPaths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

class TestMainWindowTexts : public QObject {
    Q_OBJECT
private slots:
    void languageChoiceReachesWindowsAndSettings() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("Language"));
        QVERIFY(QFile::copy(TestPaths::sourceDir() + "/Language/German.lng",
                            dir.filePath("Language/German.lng")));
        KestroSession session;
        Settings_Class settings(dir.filePath("KestroGAS.ini"), dir.path(), "KestroGAS");
        LanguageSettings::attach(settings, session.language(), dir.path());

        QWidget window;
        window.setObjectName("Form_KestroGAS");
        auto *pages = new QTabWidget(&window);
        pages->setObjectName("PageControl_KestroGAS");
        auto *general = new QWidget;
        general->setObjectName("TabSheet_General");
        pages->addTab(general, "?");
        auto *settingsPage = new QWidget;
        settingsPage->setObjectName("TabSheet_Settings");
        auto *grid = new QGridLayout(settingsPage);
        auto *showHint = new QCheckBox(settingsPage);
        showHint->setObjectName("CheckBox_Show_Hint");
        grid->addWidget(showHint, 0, 0);
        auto *save = new QPushButton(settingsPage);
        save->setObjectName("Button_INI_Save");
        // This key replaces the one that would come from the object name.
        save->setProperty("textKey", "Save");
        grid->addWidget(save, 1, 0);
        pages->addTab(settingsPage, "?");

        // Built after the widgets, whose texts it sets at once, and destroyed before the window,
        // settings and session it was given.
        MainWindowTexts texts(session, settings, &window);
        window.show();
        QCOMPARE(pages->tabText(0), QString("F1 General"));
        QCOMPARE(showHint->text(), QString("Show hint"));

        auto *combo = settingsPage->findChild<QComboBox *>("ComboBox_Language");
        QVERIFY(combo);
        // English needs no file; German comes from the one copied above.
        QCOMPARE(combo->count(), 2);
        const int german = combo->findText("German");
        combo->setCurrentIndex(german);
        // setCurrentIndex() does not send activated(), so the user's choice is emitted by hand.
        emit combo->activated(german);
        QCOMPARE(settings.Language, QString("German"));
        QCOMPARE(pages->tabText(0), QString("F1 Allgemein"));
        // The F number follows the position: this page is second here and gets F2.
        QCOMPARE(pages->tabText(1), QString("F2 Einstellungen"));
        QCOMPARE(save->text(), QString("Speichern"));
        QCOMPARE(showHint->text(), QString("Hinweise zeigen"));

        // setChecked() sends toggled() itself, so no signal has to be emitted here.
        settingsPage->findChild<QCheckBox *>("CheckBox_English_Menu")->setChecked(true);
        QVERIFY(settings.English_Menu);
        QCOMPARE(pages->tabText(0), QString("F1 General"));

        QVERIFY(!save->toolTip().isEmpty());
        // Changing the setting is enough to clear the hints; no call to texts is needed.
        settings.set(&Settings_Class::Show_Hint, false);
        QVERIFY(save->toolTip().isEmpty());

        session.messages().setIntervals(1, 1);
        session.messages().post(MessagePoster::TextKey, "Error_CFG_Transmitt");
        QTRY_VERIFY(texts.messageWindow().isVisible());
        // The English menu is still on, yet messages stay in the chosen language.
        QCOMPARE(texts.messageWindow().findChild<QLabel *>("Label_MSG_Text")->text(),
                 QString("Fehler beim Schreiben der Konfiguration"));
    }
};

QTEST_MAIN(TestMainWindowTexts)
#include "tst_mainwindowtexts.moc"
