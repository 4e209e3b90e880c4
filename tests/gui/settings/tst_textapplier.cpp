/*
 * Checks how texts and hints get onto the widgets of a main window and a side window, and how they
 * change with the language while the windows are open. TextApplier finds a text by the widget's
 * object name or by its text key property, while LanguageSelector fills the combo box and passes
 * the choice to Language. A change in Language then reaches the windows through the applier. The
 * tests look at the widgets alone, with the program's real language files.
 */
#include "settings/Language.h"
#include "settings/LanguageSelector.h"
#include "settings/TextApplier.h"

#include "TestPaths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// A small stand-in for the main window: the eight pages and a few controls.
struct MainWindow {
    // Owns all the widgets below through Qt's parent chain, so the raw pointers are valid as long
    // as this member lives.
    QWidget window;
    QTabWidget *pages = nullptr;
    QPushButton *clearErrors = nullptr;
    QPushButton *forceGas = nullptr;
    QPushButton *receive = nullptr;
    QLabel *value = nullptr;
    QGroupBox *languageBox = nullptr;
    QComboBox *combo = nullptr;
    QCheckBox *englishMenu = nullptr;
    QLabel *englishMenuLabel = nullptr;

    MainWindow() {
        window.setObjectName("Form_KestroGAS");
        pages = new QTabWidget(&window);
        pages->setObjectName(TextApplier::MainPages);
        // The order counts: the applier numbers the tabs by position, so index 0 becomes F1 and
        // index 7 becomes F8. The "?" captions show whether a text was really replaced.
        for (const char *name :
             {"TabSheet_General", "TabSheet_Configuration", "TabSheet_Calibration",
              "TabSheet_Oscilloscope", "TabSheet_AutoCalibration", "TabSheet_Errors",
              "TabSheet_Settings", "TabSheet_About"}) {
            auto *page = new QWidget;
            page->setObjectName(name);
            pages->addTab(page, "?");
        }
        // Sits directly on the window and not on a page, like the control strip of the real
        // program; its hint therefore counts as navigation.
        forceGas = new QPushButton("1", &window);
        forceGas->setObjectName("Button_Gas_Fors1");
        clearErrors = new QPushButton("?", pages->widget(5));
        clearErrors->setObjectName("Button_ERR_Clear");
        receive = new QPushButton("?", pages->widget(1));
        receive->setObjectName("Button_CFG_Receiv");
        // The text is looked up under Receiv instead of a key made from the object name.
        receive->setProperty(TextApplier::TextKeyProperty, "Receiv");
        value = new QLabel("1234", pages->widget(0));
        value->setObjectName("Panel_GEN_RPM");
        languageBox = new QGroupBox(pages->widget(6));
        languageBox->setObjectName("GroupBox_Language");
        combo = new QComboBox(languageBox);
        combo->setObjectName("ComboBox_Language");
        englishMenu = new QCheckBox(languageBox);
        englishMenu->setObjectName("CheckBox_English_Menu");
        englishMenuLabel = new QLabel(languageBox);
        englishMenuLabel->setObjectName("Label_English_Menu");
    }

    // Does what a user's pick does: it moves the index and then sends activated(), which
    // setCurrentIndex() leaves out. A failed QVERIFY leaves just this helper, not the calling
    // test.
    void choose(const QString &language) {
        const int index = combo->findText(language);
        QVERIFY(index >= 0);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
};

} // namespace

class TestTextApplier : public QObject {
    Q_OBJECT
private slots:
    void init() {
        language = std::make_unique<Language>();
        language->setFolder(TestPaths::sourceDir() + "/Language");
        applier = std::make_unique<TextApplier>(*language);
        main = std::make_unique<MainWindow>();
        // The selector is given the settings page and has to find its combo box and check box
        // there by name, so the window must be complete by now.
        selector = std::make_unique<LanguageSelector>(*language, main->pages->widget(6));
        applier->addMainWindow(&main->window);
        main->window.show();
    }
    // The selector and the applier go before the window, and the language, on which both were
    // built, goes last.
    void cleanup() {
        selector.reset();
        applier.reset();
        main.reset();
        language.reset();
    }

    void englishTexts() {
        QCOMPARE(main->pages->tabText(0), QString("F1 General"));
        QCOMPARE(main->pages->tabText(1), QString("F2 Config"));
        QCOMPARE(main->pages->tabText(7), QString("F8 About"));
        QCOMPARE(main->clearErrors->text(), QString("Clear errors"));
        QCOMPARE(main->receive->text(), QString("Receive"));
        QCOMPARE(main->languageBox->title(), QString("Language"));
        QCOMPARE(main->value->text(), QString("1234")); // no key: left alone
        // With English chosen an English menu would change nothing, so the check box and its label
        // are hidden.
        QVERIFY(main->englishMenu->isHidden());
        QVERIFY(main->englishMenuLabel->isHidden());
        QCOMPARE(main->combo->currentText(), QString("English"));
    }

    void liveLanguageSwitch() {
        main->choose("German");
        QCOMPARE(language->language(), QString("German"));
        QCOMPARE(main->pages->tabText(0), QString("F1 Allgemein"));
        QCOMPARE(main->clearErrors->text(), QString::fromUtf8("Fehler löschen"));
        QCOMPARE(main->receive->text(), QString("Lesen"));
        QVERIFY(!main->englishMenu->isHidden());
        QCOMPARE(main->englishMenuLabel->text(), QString::fromUtf8("Englisches Menü"));
        QCOMPARE(main->combo->currentText(), QString("German"));

        main->choose("English");
        QCOMPARE(main->pages->tabText(0), QString("F1 General"));
        QCOMPARE(main->clearErrors->text(), QString("Clear errors"));
    }

    void englishMenuKeepsNavigationInEnglish() {
        main->choose("German");
        main->englishMenu->setChecked(true);
        QVERIFY(language->englishMenu());
        // Tab captions are navigation and turn English, while a button on a page keeps its German
        // text.
        QCOMPARE(main->pages->tabText(0), QString("F1 General"));
        QCOMPARE(main->pages->tabText(4), QString("F5 Autocalibr."));
        QCOMPARE(main->clearErrors->text(), QString::fromUtf8("Fehler löschen"));
        // Hints of the control strip are navigation too; the other pages' hints are not.
        QCOMPARE(main->forceGas->toolTip(), QString("Force gas on cylinder 1"));
        // The line breaks depend on the hint length, so they are removed before comparing. The
        // blank before a break is kept, which leaves the words separated.
        QCOMPARE(QString(main->clearErrors->toolTip()).remove('\n'),
                 QString::fromUtf8("Die im Steuergerät gespeicherten Fehler löschen"));
        // Choosing a language again starts without the English menu.
        main->choose("German");
        QVERIFY(!main->englishMenu->isChecked());
        QCOMPARE(main->pages->tabText(0), QString("F1 Allgemein"));
    }

    void hintsAreWrappedAndSwitchable() {
        // Set before the language is chosen, because the texts are applied on that change. The
        // German hint has 47 characters, so a length of 20 forces at least one break.
        language->setHintLength(20);
        main->choose("German");
        const QString hint = main->clearErrors->toolTip();
        QVERIFY(hint.contains('\n'));
        QCOMPARE(QString(hint).remove('\n'),
                 QString::fromUtf8("Die im Steuergerät gespeicherten Fehler löschen"));
        applier->setShowHint(false);
        QVERIFY(main->clearErrors->toolTip().isEmpty());
        applier->setShowHint(true);
        // Switching hints back on must give the same wrapped text, not the unwrapped one.
        QCOMPARE(main->clearErrors->toolTip(), hint);
    }

    void pageWithOwnHelpLineHasNoTooltips() {
        main->pages->widget(5)->setProperty(TextApplier::OwnHelpLineProperty, true);
        // The window was already set up in init(), so the new property takes effect with another
        // pass.
        applier->applyMainWindow(&main->window);
        QVERIFY(main->clearErrors->toolTip().isEmpty());
        // The hint is still kept with the widget, so the page's own help line can show it without
        // a tooltip.
        QCOMPARE(TextApplier::hintOf(main->clearErrors),
                 QString("Clear the errors \nstored in the ECU"));
        // Switching hints on must not bring tooltips back to such a page.
        applier->setShowHint(true);
        QVERIFY(main->clearErrors->toolTip().isEmpty());
    }

    void sideWindowOnShow() {
        QWidget fontWindow;
        fontWindow.setObjectName("Form_FONT");
        auto *setting = new QPushButton(&fontWindow);
        setting->setObjectName("Button_FONT_Setting");
        // The window is registered while hidden and gets no text yet, not even at the language
        // change below. Its texts come with show().
        applier->addSideWindow(&fontWindow);
        main->choose("German");
        QVERIFY(setting->text().isEmpty()); // hidden windows wait for their show
        fontWindow.show();
        QCOMPARE(fontWindow.windowTitle(), QString::fromUtf8("Schrift, Größe, Stil, Farbe"));
        QCOMPARE(setting->text(), QString("Schrift einstellen"));
        // A visible side window follows at once. Its title counts as navigation and turns English;
        // the button inside stays German.
        main->englishMenu->setChecked(true);
        QCOMPARE(fontWindow.windowTitle(), QString("Font, Size, Style, Color"));
        QCOMPARE(setting->text(), QString("Schrift einstellen"));
    }

private:
    // Rebuilt by init() for each test, so a language or hint length set in one test does not reach
    // the next.
    std::unique_ptr<Language> language;
    std::unique_ptr<TextApplier> applier;
    std::unique_ptr<MainWindow> main;
    std::unique_ptr<LanguageSelector> selector;
};

QTEST_MAIN(TestTextApplier)
#include "tst_textapplier.moc"
