/*
 * Runs the assembled program against a simulated ECU and checks the About tab, window caption,
 * logo, diagram and help files, port choice, fonts and message window. Every test builds its own
 * Program, sets up what start-up needs (files, program or port name, ECU data), and then calls
 * start() with the lines of the settings file. Tests that depend on ECU data wait for
 * connectedAndRead() before they look. Results are read back from widgets found by object name,
 * from the session's settings, or from the settings file on disk, so both the live effect and the
 * saved value are covered.
 */
#include "AssembledProgram.h"
#include "EcuSimulator.h"
#include "TestPaths.h"
#include "config/Key_Store.h"
#include "config/PasswordBlock.h"
#include "settings/FontApplier.h"
#include "settings/MessagePoster.h"
#include "settings/Settings_Class.h"
#include "settings/TForm_Font.h"
#include "shell/EditionLogo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The assembled program against a simulated 8-cylinder ECU with run hours of its own.
struct Program : AssembledProgram {
    // The run times show that the About tab prints decimal hours: 125 h 30 min must appear as
    // 125.50 and 3 h 6 min as 3.10. The Language folder is made here because QFile::copy() does
    // not create folders, and tests put files there before start().
    Program() {
        EcuIdentity identity = EcuIdentity::forModel(8);
        identity.firmwareVersion = QStringLiteral("8.30");
        identity.firmwareDate = QStringLiteral("2023.05.06");
        identity.gasMinutes = 125 * 60 + 30;
        identity.petrolMinutes = 3 * 60 + 6;
        ecu().setIdentity(identity);
        QDir(startDir).mkpath(QStringLiteral("Language"));
    }
    // The tests check the path handed to the document opener and not the image, so four bytes are
    // enough. It may be called before start() or while the program runs.
    void picture(const QString &name) const {
        write(QStringLiteral("Language/") + name, QByteArray("\xFF\xD8\xFF\xD9", 4));
    }
    // Qt sends activated() when a user picks an entry, not when code changes the index, so it is
    // emitted by hand; the combo's own index is not moved here. QVERIFY returns from this helper
    // alone: after a failure the calling test is marked as failed but runs on.
    void chooseLanguage(const QString &name) {
        auto *combo = child<QComboBox>("ComboBox_Language");
        QVERIFY(combo);
        const int index = combo->findText(name);
        QVERIFY(index >= 0);
        emit combo->activated(index);
    }
    QStringList opened;
    // Records the paths the window asks to open, in order, instead of opening them. The lambda
    // keeps a pointer to this Program, so the object must stay where it is afterwards.
    void catchOpened() {
        window->setDocumentOpener([this](const QString &path) { opened << path; });
    }
    QFont fontOf(const char *name) const { return child<QWidget>(name)->font(); }
    // A hot key as the user presses it: to the control with the focus.
    void press(Qt::Key key) const {
        QWidget *focus = QApplication::focusWidget();
        // With no focus widget the key goes to the main window, so a shortcut can be tested even
        // where the platform gives the focus to no control.
        QTest::keyClick(focus ? focus : window.get(), key);
    }
    // A key's value in the settings file now.
    QString stored(const char *key) const {
        // A new store is opened on each call, so the answer comes from the disk and not from the
        // program's memory. The two marker texts let a failed comparison tell a missing file from
        // a missing key.
        Key_Store store;
        if (!store.Store_Open(QDir(startDir).filePath(programName + ".ini")))
            return QStringLiteral("<no file>");
        const auto entry = store.Store_Find(QLatin1String(key));
        return entry ? entry->value : QStringLiteral("<no key>");
    }
};

// An installed family other than the platform's default one.
QString anInstalledFamily() {
    // The search keeps the last family that passes the filters and stops early at the first DejaVu
    // one. The result is empty if no family passes.
    const QString standard = QApplication::font().family();
    QString found;
    for (const QString &family : QFontDatabase::families()) {
        // Qt writes a family offered by several foundries as "Family [Foundry]"; such names are
        // passed over because the tests compare plain family names.
        if (family == standard || family.contains(u'[') || !QFontDatabase::hasFamily(family))
            continue;
        if (QFont(family).family() != family)
            continue;
        found = family;
        if (family.startsWith(QLatin1String("DejaVu")))
            break;
    }
    return found;
}

} // namespace

class BrandingAndFontsTest : public QObject {
    Q_OBJECT
private slots:
    void aboutTabShowsTheConnectedEcu() {
        Program p;
        p.start();
        auto *program = p.child<QGroupBox>("GroupBox_About_Program");
        // isHidden() asks about the box itself; isVisible() would also be false just because
        // another tab is in front. The box must stay hidden until an ECU has been read.
        QVERIFY(program && program->isHidden());
        QVERIFY(p.connectedAndRead());
        // Pages count from 0, so 7 is the eighth tab, F8.
        p.window->selectPage(7);
        QVERIFY(program->isVisible());
        QCOMPARE(program->title(), QString("Program  \"JUN-8\""));
        QCOMPARE(p.child<QLineEdit>("Edit_About_Ver")->text(), QString("8.30"));
        QCOMPARE(p.child<QLineEdit>("Edit_About_Date")->text(), QString("2023.05.06"));
        // 125 * 60 + 30 = 7530 minutes, divided by 60, gives 125.50; the petrol time below is 186
        // minutes, which gives 3.10.
        QCOMPARE(p.child<QLineEdit>("Edit_About_Work_Gas")->text(), QString("125.50"));
        QCOMPARE(p.child<QLineEdit>("Edit_About_Work_Petrol")->text(), QString("3.10"));
        QCOMPARE(p.child<QLabel>("Label_About_Letter_T")->text(),
                 QString("\"T\" - Transmit data in  \"JUN-8\""));
        QCOMPARE(p.child<QLabel>("Label_About_Letter_R")->text(),
                 QString("\"R\" - Receive data from  \"JUN-8\""));
        QCOMPARE(p.child<QLabel>("Label_About_F10")->text(), QString("F10 - Exit"));
        // A click on an edit leaves the focus on the page.
        QTest::mouseClick(p.child<QLineEdit>("Edit_About_Ver"), Qt::LeftButton);
        // Focus may move only once events have been handled, so the comparison is retried.
        QTRY_COMPARE(p.window->focusWidget(), p.child<QWidget>("TabSheet_About"));
    }

    void diagramByModelAndLanguage() {
        Program p;
        QVERIFY(QFile::copy(TestPaths::sourceDir() + "/Language/German.lng",
                            QDir(p.startDir).filePath("Language/German.lng")));
        // Just the English picture exists at first, so the German choice below has to fall back to
        // it.
        p.picture("JUN-8_Eng.jpg");
        p.start();
        p.catchOpened();
        QVERIFY(p.connectedAndRead());
        const QString folder = QDir(p.startDir).filePath("Language");
        p.press(Qt::Key_I);
        QCOMPARE(p.opened, QStringList{folder + "/JUN-8_Eng.jpg"});

        p.chooseLanguage("German");
        p.press(Qt::Key_I);
        QCOMPARE(p.opened.last(), folder + "/JUN-8_Eng.jpg"); // no German picture yet
        // The German picture appears while the program is running and the next click finds it: the
        // file is looked up per request, not once at start or at the language change.
        p.picture("JUN-8_Ger.jpg");
        p.child<QPushButton>("Button_About_Diagram")->click();
        QCOMPARE(p.opened.last(), folder + "/JUN-8_Ger.jpg");

        // Help: the About tab's own file in the language.
        p.window->selectPage(7);
        p.child<QPushButton>("Button_About_Help")->click();
        // F8 comes from the tab at index 7 and Ger from the chosen language.
        QCOMPARE(p.opened.last(), QDir(p.startDir).filePath("Help/F8_Ger.pdf"));
    }

    void withoutADiagramTheUserPicksOne() {
        Program p;
        p.start();
        p.catchOpened();
        QVERIFY(p.connectedAndRead());
        p.press(Qt::Key_I);
        // Without a picture nothing may reach the opener; the file dialog comes up instead.
        QVERIFY(p.opened.isEmpty());
        auto *dialog = p.window->findChild<QFileDialog *>("OpenDialog_Diagram");
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        p.picture("mine.jpg");
        const QString mine = QDir(p.startDir).filePath("Language/mine.jpg");
        // The signal stands in for the user's choice, so the test does not depend on how the
        // dialog lists files. The chosen path must reach the opener unchanged.
        emit dialog->fileSelected(mine);
        QCOMPARE(p.opened, QStringList{mine});
        dialog->reject();
    }

    void captionWithAndWithoutTheInstallersName() {
        {
            // The inner block destroys the first program before the second one is built.
            Program p;
            p.start("Title_Text Shop\r\n");
            QCOMPARE(p.window->windowTitle(), QString("Shop  Version 2.30  Date 2021.08.27"));
            QCOMPARE(p.window->windowIconText(), QString("Shop  V2.30"));
        }
        Program p;
        const PasswordBlock left{"k9", "01.02.2026", "Bob", "555", {}};
        // The block has to be in the ECU before the connection, since the caption takes the
        // installer's name, Bob, from what is read there.
        p.ecu().setPassword(left.payload());
        p.start("Title_Text Shop\r\n");
        QVERIFY(p.connectedAndRead());
        // The name follows the normal title after 15 blanks. The title may change a little after
        // the read has ended, hence the retry.
        QTRY_COMPARE(p.window->windowTitle(), QString("Shop  Version 2.30  Date 2021.08.27") +
                                                  QString(15, ' ') + "By setting - Bob");
    }

    void editionInCapitalsIgnoresFirmKeys() {
        Program p;
        // The name must be set before start(). The settings lines below try to override the title,
        // the firm box and the support text, and the checks show that all of them are ignored for
        // this edition.
        p.programName = QStringLiteral("QUINDRAL");
        p.start("Title_Text Shop\r\nFirm_Box_Show False\r\nFirm_Box_Name Other Firm\r\n"
                "Tech_Text_Data Call the shop\r\n");
        QCOMPARE(p.window->windowTitle(), QString("QUINDRAL  Version 2.30  Date 2021.08.27"));
        auto *firm = p.child<QGroupBox>("GroupBox_About_KestroAddress");
        // Shown although Firm_Box_Show is False.
        QVERIFY(!firm->isHidden());
        QCOMPARE(firm->title(), QString("Quindral Autogas Systems"));
        QCOMPARE(p.child<QLabel>("Label_About_Site")->text(), QString("www.quindral.example"));
        QCOMPARE(p.child<QLabel>("Label_About_Site")->alignment(), Qt::AlignCenter);
        QCOMPARE(p.child<QLabel>("Label_About_Technic")->text(),
                 QString("If you have any question or need support, please contact your local "
                         "distributor"));
        // The built-in logo, 21 pixels square, flush with the tab control's right edge.
        QWidget *logo = p.child<QWidget>("Panel_LOGO");
        QVERIFY(logo->isVisible());
        QCOMPARE(logo->size(), QSize(EditionLogo::ShownSize, EditionLogo::ShownSize));
        const QRect tabs = p.window->PageControl_KestroGAS->geometry();
        // QRect::right() is left + width - 1 for both rectangles, so equal values mean flush edges
        // with no correction of one pixel.
        QCOMPARE(logo->geometry().right(), tabs.right());
        QCOMPARE(logo->y(), tabs.top() + 2);
        QVERIFY(!p.child<QLabel>("Image_LOGO")->pixmap().isNull());
    }

    void firmBoxWithOnlyASiteLine() {
        Program p;
        p.start("Firm_Box_Show True\r\nFirm_Box_Name Shop\r\nFirm_Site_Data www.shop.example\r\n"
                "Tech_Box_Show False\r\n");
        auto *firm = p.child<QGroupBox>("GroupBox_About_KestroAddress");
        QVERIFY(!firm->isHidden());
        QVERIFY(p.child<QWidget>("GroupBox_About_Technic")->isHidden());
        // The About tab is not in front here, so isVisible() would be false for its labels in any
        // case. isVisibleTo(firm) tells whether a label would show once the box does.
        QVERIFY(!p.child<QWidget>("Label_About_Text")->isVisibleTo(firm));
        QVERIFY(!p.child<QWidget>("Label_About_Address")->isVisibleTo(firm));
        auto *site = p.child<QLabel>("Label_About_Site");
        QVERIFY(site->isVisibleTo(firm));
        // A lone line is centred vertically with integer division: a box 101 high and a label 16
        // high would give 85 / 2 = 42.
        QCOMPARE(site->geometry().top(), (firm->height() - site->height()) / 2);
        // Without a logo picture the panel is hidden.
        QVERIFY(!p.child<QWidget>("Panel_LOGO")->isVisible());
    }

    void logoAndIconOfADistributor() {
        Program p;
        // Width and height differ, so a swap of the two in the panel size would be noticed.
        QImage logo(40, 60, QImage::Format_RGB32);
        logo.fill(Qt::red);
        // The picture carries the program's name, Demo, like its settings file Demo.ini, and has
        // to exist before start().
        QVERIFY(logo.save(QDir(p.startDir).filePath("Demo.jpg")));
        p.write("Demo.ico", "not an icon at all"); // skipped, never an error
        p.start("Logo_Width 40\r\nLogo_Height 60\r\nLogo_Top 5\r\n");
        QWidget *panel = p.child<QWidget>("Panel_LOGO");
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->size(), QSize(40, 60));
        // Logo_Top counts from the top of the tab control, not from the top of the window.
        QCOMPARE(panel->y(), p.window->PageControl_KestroGAS->geometry().top() + 5);
    }

    void portChoiceTakesEffectAtOnce() {
        Program p;
        p.portName = "ttyKestroNone";
        p.start();
        // The configured port does not exist, so this wait is expected to fail; that proves the
        // later connection comes from the port choice.
        QVERIFY(!p.connectedAndRead(500));
        p.window->selectPage(6);
        p.child<QPushButton>("Button_Setup_Port")->click();
        auto *dialog = p.window->findChild<QDialog *>("Form_Port_Setup");
        QVERIFY(dialog && dialog->isVisible());
        auto *ports = dialog->findChild<QComboBox *>("ComboBox_Port_Name");
        // Checked first because setCurrentText() on a combo that is not editable silently does
        // nothing when the text is not in the list.
        QVERIFY(ports->findText("SIM") >= 0);
        QCOMPARE(ports->currentText(), QString("ttyKestroNone"));
        ports->setCurrentText("SIM");
        // OK alone has to bring up the connection: start() is not called again.
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        QVERIFY(p.connectedAndRead());
        QCOMPARE(p.session->settings().Port_Name, QString("SIM"));
        QCOMPARE(p.child<QLineEdit>("Edit_Port_Name")->text(), QString("SIM"));
    }

    void fontWindowRows() {
        Program p;
        p.start("ICO_Disp_OffSet 20\r\n");
        p.window->selectPage(6);
        p.child<QPushButton>("Button_Setup_Font")->click();
        auto *form = p.window->findChild<TForm_Font *>("Form_FONT");
        QVERIFY(form && form->isVisible());
        QCOMPARE(form->windowTitle(), QString("Font, Size, Style, Color"));
        QCOMPARE(form->Label_FONT_ICO_OffSet_Data->text(), QString("20"));
        form->findChild<QPushButton *>("Button_FONT_ICO_OffSet_P")->click();
        // 20 is the upper limit, so the plus button leaves it there.
        QCOMPARE(form->Label_FONT_ICO_OffSet_Data->text(), QString("20"));
        // 20 clicks bring the value from 20 to 0; the 21st shows that it stops at 0 and does not
        // go negative.
        for (int i = 0; i < 21; ++i)
            form->findChild<QPushButton *>("Button_FONT_ICO_OffSet_M")->click();
        QCOMPARE(form->Label_FONT_ICO_OffSet_Data->text(), QString("0"));
        // No save button was pressed: the row writes its value to the file by itself.
        QCOMPARE(p.stored("ICO_Disp_OffSet"), QString("0"));

        // The General tab's value panels grow with the data size, its captions stay.
        p.window->selectPage(0);
        // Sizes are compared with those before the clicks, so the test does not depend on the
        // platform's default font size.
        const qreal value = p.fontOf("Panel_GEN_RPM").pointSizeF();
        const qreal caption = p.fontOf("Label_GEN_RPM").pointSizeF();
        for (int i = 0; i < 4; ++i)
            form->findChild<QPushButton *>("Button_FONT_Data_Size_P")->click();
        QCOMPARE(form->Label_FONT_Data_Size_Data->text(), QString("4"));
        // Four clicks add four points to the value panel and none to the caption; the text size
        // row below then moves the caption by one.
        QCOMPARE(p.fontOf("Panel_GEN_RPM").pointSizeF(), value + 4);
        QCOMPARE(p.fontOf("Label_GEN_RPM").pointSizeF(), caption);
        form->findChild<QPushButton *>("Button_FONT_Text_Size_P")->click();
        QCOMPARE(p.fontOf("Label_GEN_RPM").pointSizeF(), caption + 1);
        QCOMPARE(p.stored("Graph_Data_Size"), QString("4"));
    }

    void cancellingTheFontDialogChangesNothing() {
        Program p;
        p.start("Font_Size 11\r\n");
        auto *form = p.window->findChild<TForm_Font *>("Form_FONT");
        form->open();
        // With the file gone, a save of any kind would create it again, so its absence after the
        // cancel proves that nothing was written.
        QFile::remove(QDir(p.startDir).filePath("Demo.ini"));
        form->Button_FONT_Setting->click();
        QVERIFY(form->FontDialog_KestroGAS && form->FontDialog_KestroGAS->isVisible());
        form->FontDialog_KestroGAS->reject();
        QCOMPARE(p.session->settings().Font_Size, 11);
        QVERIFY(!QFile::exists(QDir(p.startDir).filePath("Demo.ini")));

        form->Button_FONT_Setting->click();
        // Both family and size differ from the current font. accept() takes the path of the OK
        // button, which applies the font at once and writes the settings file.
        form->FontDialog_KestroGAS->setCurrentFont(QFont(anInstalledFamily(), 15));
        form->FontDialog_KestroGAS->accept();
        QCOMPARE(p.session->settings().Font_Size, 15);
        QCOMPARE(p.fontOf("Panel_KestroGAS").pointSize(), 15);
        QCOMPARE(p.stored("Font_Size"), QString("15"));
        // With Tools_Bar off the force-gas buttons keep their own font.
        const QFont gas = p.fontOf("Button_Gas_Fors3");
        QCOMPARE(gas.pointSize(), FontApplier::ForceGasPointSize);
        QVERIFY(gas.bold());
        QCOMPARE(p.child<QWidget>("Button_Gas_Fors3")->palette().color(QPalette::ButtonText),
                 FontApplier::ForceGasColour);
        QCOMPARE(p.fontOf("Panel_WorkMode").pointSize(), FontApplier::StripPointSize);
        // With it on they take the program font.
        form->CheckBox_FONT_Tools_Bar->setChecked(true);
        QCOMPARE(p.fontOf("Button_Gas_Fors3").pointSize(), 15);
    }

    void languageChangeSwitchesOnlyTheFontName() {
        Program p;
        QVERIFY(QFile::copy(TestPaths::sourceDir() + "/Language/German.lng",
                            QDir(p.startDir).filePath("Language/German.lng")));
        p.start("Font_Size 12\r\nFont_Color clNavy\r\nGerman_N NoSuchFontAnywhere\r\n"
                "German_C 238\r\n");
        // The family in use before the switch. German names a font that is not installed, so the
        // same family is expected afterwards.
        const QString before = p.fontOf("Panel_KestroGAS").family();
        p.chooseLanguage("German");
        const Settings_Class &s = p.session->settings();
        // The language brings its own font name and character set (German_N and German_C), while
        // size and colour are shared and must survive the change.
        QCOMPARE(s.Language_FontName, QString("NoSuchFontAnywhere"));
        QCOMPARE(s.Language_FontChar, 238);
        QCOMPARE(s.Font_Size, 12);
        QCOMPARE(s.Font_Color, QString("clNavy"));
        // A font the system lacks: the platform's default family, the stored name kept.
        QCOMPARE(p.fontOf("Panel_KestroGAS").family(), before);
        QCOMPARE(p.fontOf("Panel_KestroGAS").pointSize(), 12);
        QCOMPARE(p.child<QWidget>("Panel_KestroGAS")->palette().color(QPalette::WindowText),
                 QColor(0, 0, 128));
        // The fallback family must not find its way into the file: the name saved is the one
        // configured, even though it could not be shown.
        QVERIFY(p.session->saveAtExit());
        QCOMPARE(p.stored("German_N"), QString("NoSuchFontAnywhere"));
    }

    void sideWindowsTakeTheFontWhenShown() {
        Program p;
        const QString family = anInstalledFamily();
        // The font is given under the English key because English is the language in use here.
        p.start("English_N " + family.toUtf8() + "\r\nFont_Size 9\r\n");
        p.session->messages().post(7, QStringLiteral("Error_CFG_Receiv"));
        QWidget *message = nullptr;
        // The message window is a top-level window, so it is searched for among the application's
        // windows by object name and not through the main window.
        for (QWidget *w : QApplication::topLevelWidgets())
            message = w->objectName() == "Form_MSG" ? w : message;
        QVERIFY(message);
        QTRY_VERIFY(message->isVisible());
        QCOMPARE(message->font().family(), family);
        QCOMPARE(message->font().pointSize(), 9);
        // The message text keeps its own size and takes the name.
        QWidget *text = message->findChild<QWidget *>("Label_MSG_Text");
        QTRY_VERIFY(text);
        QCOMPARE(text->font().pointSize(), 16);
        QCOMPARE(text->font().family(), family);
        message->close();
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc file is included after the
// class because a class with Q_OBJECT in a .cpp file needs its meta-object code in the same
// translation unit.
QTEST_MAIN(BrandingAndFontsTest)
#include "tst_branding_and_fonts.moc"
