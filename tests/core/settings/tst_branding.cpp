/*
 * Checks the rules that turn settings into what the About page, the captions and the font window
 * show. Most tests build a Settings_Class on one shared ini path, set fields or load a prepared
 * file, and pass it to a helper such as FirmBoxLayout, AboutTexts or FontChoices. Where saving
 * matters, the file is read back through a second Settings_Class or a Key_Store, so that values
 * held in memory cannot hide a missing write. The program name given to the settings decides
 * whether the built-in edition's defaults apply.
 */
#include "config/Key_Store.h"
#include "settings/AboutTexts.h"
#include "settings/Branding.h"
#include "settings/FirmBoxLayout.h"
#include "settings/FontChoices.h"
#include "settings/FontColour.h"
#include "settings/FontGroups.h"
#include "settings/Settings_Class.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <map>

// Branding, the About texts and layout, and the font window's rules.
class BrandingTest : public QObject {
    Q_OBJECT

private:
    // With a margin of 4 on both sides this width leaves the 352 seen in the expected rectangles.
    static constexpr QSize Box{360, 118};
    // One folder serves all tests of the class; cleanup() removes the ini, so no test starts with
    // another's settings.
    QTemporaryDir dir_;

    QString iniPath() const { return dir_.filePath(QStringLiteral("Demo.ini")); }
    void writeIni(const QByteArray &bytes) {
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Each call gives a new object on the same ini. It holds defaults until load() is called,
    // which is why tests that read the file call it explicitly.
    std::unique_ptr<Settings_Class> settings(const QString &name = QStringLiteral("Demo")) {
        return std::make_unique<Settings_Class>(iniPath(), dir_.path(), name);
    }

private slots:
    // QTest calls this after each test function and each data row. Where no ini was written,
    // remove() merely returns false.
    void cleanup() { QFile::remove(iniPath()); }

    void editionByBaseName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("edition");
        QTest::newRow("as named") << "Quindral" << true;
        QTest::newRow("capitals") << "QUINDRAL" << true;
        QTest::newRow("lower case") << "quindral" << true;
        QTest::newRow("other") << "KestroGAS" << false;
        // The whole name has to match, whatever its case; a mere prefix does not make an edition.
        QTest::newRow("longer") << "Quindral2" << false;
    }
    void editionByBaseName() {
        QFETCH(QString, name);
        QFETCH(bool, edition);
        QCOMPARE(Branding::isEdition(name), edition);
        // Without load() these are the defaults, which already differ by program name: the edition
        // shows its box and has a site line, other programs start without both.
        const auto s = settings(name);
        QCOMPARE(s->Tech_Box_Show, edition);
        QCOMPARE(s->Firm_Site_Data.isEmpty(), !edition);
    }

    void captions() {
        QCOMPARE(Branding::taskBarTitle("Shop"), QString("Shop  V2.30"));
        QCOMPARE(Branding::mainCaption("Shop", "Version", "Date"),
                 QString("Shop  Version 2.30  Date 2021.08.27"));
        // The setting label and its value go together: fifteen spaces set them off from the date,
        // and the shorter call above leaves out the whole tail.
        QCOMPARE(Branding::mainCaption("Shop", "Version", "Datum", "By setting", "Bob"),
                 QString("Shop  Version 2.30  Datum 2021.08.27") + QString(15, ' ') +
                     "By setting - Bob");
    }

    void alignmentWords_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("alignment"); // 0: unchanged
        QTest::newRow("left") << "left" << int(Qt::AlignLeft | Qt::AlignVCenter);
        QTest::newRow("RIGHT") << "RIGHT" << int(Qt::AlignRight | Qt::AlignVCenter);
        QTest::newRow("center") << "Center" << int(Qt::AlignCenter);
        QTest::newRow("unknown word centres") << "middle-ish" << int(Qt::AlignCenter);
        // An empty word gives no alignment at all, unlike an unknown one, which centres. The 0
        // stands for that missing result and cannot be mistaken for a real alignment, as those are
        // all non-zero.
        QTest::newRow("empty") << "" << 0;
    }
    void alignmentWords() {
        QFETCH(QString, word);
        QFETCH(int, alignment);
        const auto result = FirmBoxLayout::alignmentOf(word);
        QCOMPARE(result ? int(*result) : 0, alignment);
    }

    void firmBoxWithOnlyASiteLineCentresIt() {
        auto s = settings();
        s->Firm_Site_Data = QStringLiteral("www.shop.example");
        const FirmBoxLayout::Result r = FirmBoxLayout::compute(*s, QString(), Box);
        QVERIFY(!r.text.visible);
        QVERIFY(!r.lines[FirmBoxLayout::Address].visible);
        const FirmBoxLayout::Item &site = r.lines[FirmBoxLayout::Site];
        QVERIFY(site.visible);
        // A lone line is centred by height: (118 - 16) / 2 puts its top at 51. It has no alignment
        // of its own, so the optional stays empty.
        QCOMPARE(site.geometry, QRect(4, (118 - 16) / 2, 352, 16));
        QVERIFY(!site.alignment);
    }

    void firmBoxStacksLinesBelowTheText() {
        auto s = settings();
        s->Firm_Address_Data = QStringLiteral("1 Main St");
        // The fields left unset take the stacked position, and those set by hand replace just
        // their own coordinate: Firm_Phone_Left moves the phone line to x 40 but keeps its row and
        // width.
        s->Firm_Phone_Data = QStringLiteral("555");
        s->Firm_Phone_Left = 40;
        s->Firm_eMail_Data = QStringLiteral("a@b.example");
        s->Firm_eMail_Top = 90;
        s->Firm_eMail_Align = QStringLiteral("Right");
        const FirmBoxLayout::Result r = FirmBoxLayout::compute(*s, QStringLiteral("We fit"), Box);
        // Text height: box height less three reserved lines and 20.
        QCOMPARE(r.text.geometry, QRect(4, 16, 352, 118 - 3 * 16 - 20));
        // The text starts at 16 and is 50 high, so the first line sits at 66 and the next at 82.
        // The third would follow at 98, but Firm_eMail_Top puts it at 90.
        QCOMPARE(r.lines[FirmBoxLayout::Address].geometry, QRect(4, 66, 352, 16));
        QCOMPARE(r.lines[FirmBoxLayout::Phone].geometry, QRect(40, 82, 352, 16));
        QCOMPARE(r.lines[FirmBoxLayout::EMail].geometry, QRect(4, 90, 352, 16));
        QCOMPARE(*r.lines[FirmBoxLayout::EMail].alignment, Qt::AlignRight | Qt::AlignVCenter);
        QVERIFY(!r.lines[FirmBoxLayout::Site].visible);

        // A text placed by hand: the lines start at the top line.
        s->Firm_Text_Top = 70;
        s->Firm_Data_Number = -3; // below 1: the count of lines
        const FirmBoxLayout::Result placed = FirmBoxLayout::compute(*s, QStringLiteral("x"), Box);
        // The text no longer pushes the lines down: the address moves from 66 up to 16, where the
        // text used to begin.
        QCOMPARE(placed.text.geometry.top(), 70);
        QCOMPARE(placed.lines[FirmBoxLayout::Address].geometry.top(), 16);
    }

    // The rows give the order of choice. English takes the distributor's text even when
    // translations exist; another language takes the brand translation first and falls back to the
    // distributor's text. The edition uses its own translated label, and its built-in text where
    // there is none.
    void aboutTextsByLanguageAndEdition_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("ownText");   // language text of Label_About_Technic
        QTest::addColumn<QString>("brandText"); // language text of <program>_Tech_Text_Data
        QTest::addColumn<QString>("fileText");  // Tech_Text_Data of a distributor
        QTest::addColumn<QString>("expected");
        QTest::newRow("english") << "Demo" << true << "Eigen"
                                 << "Marke"
                                 << "Call us"
                                 << "Call us";
        QTest::newRow("brand translation") << "Demo" << false << "Eigen"
                                           << "Marke"
                                           << "Call us"
                                           << "Marke";
        QTest::newRow("no brand translation") << "Demo" << false << "Eigen"
                                              << ""
                                              << "Call us"
                                              << "Call us";
        QTest::newRow("edition in language") << "Quindral" << false << "Eigen"
                                             << "Marke"
                                             << ""
                                             << "Eigen";
        QTest::newRow("edition without translation") << "Quindral" << false << ""
                                                     << ""
                                                     << "" << Branding::EditionTechText;
    }
    void aboutTextsByLanguageAndEdition() {
        QFETCH(QString, program);
        QFETCH(bool, english);
        QFETCH(QString, ownText);
        QFETCH(QString, brandText);
        QFETCH(QString, fileText);
        QFETCH(QString, expected);
        auto s = settings(program);
        // The edition keeps the text it was built with, so a distributor's text is set for other
        // programs alone.
        if (!s->isBuiltInEdition())
            s->Tech_Text_Data = fileText;
        s->Tech_Mail_Data = QStringLiteral("help@shop.example");
        // This map stands in for the language file. A key that is absent and one with an empty
        // text both come back empty, so AboutTexts treats them as no translation.
        const std::map<QString, QString> table = {{"Label_About_Technic", ownText},
                                                  {program + "_Tech_Text_Data", brandText}};
        const AboutTexts texts(*s, english, [&](const QString &key) {
            const auto it = table.find(key);
            return it == table.end() ? QString() : it->second;
        });
        QCOMPARE(texts.supportText(), expected + " : help@shop.example");
    }

    void hotKeyLinesAndDiagrams() {
        QCOMPARE(AboutTexts::hotKeyLine(u'T', "Transmit data in", "JUN-8"),
                 QString("\"T\" - Transmit data in  \"JUN-8\""));
        // The order matters: the picture in the chosen language is tried first and the English one
        // is the fallback.
        QCOMPARE(AboutTexts::diagramCandidates("/lng", "JUN-8", "Deutsch"),
                 QStringList({"/lng/JUN-8_Deu.jpg", "/lng/JUN-8_Eng.jpg"}));
        // A name that contains a path separator yields no candidates, so a diagram name cannot
        // lead out of the language folder.
        QVERIFY(AboutTexts::diagramCandidates("/lng", "../etc", "English").isEmpty());
        QVERIFY(AboutTexts::diagramCandidates("/lng", "a/b", "English").isEmpty());
    }

    void fontColours_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rgb"); // -1: no colour
        QTest::newRow("name") << "clNavy" << 0x000080;
        QTest::newRow("name any case") << "CLRED" << 0xFF0000;
        // Hex and decimal values keep red in the lowest byte. $000080FF is blue 00, green 80, red
        // FF and so becomes FF8000; decimal 255 is pure red for the same reason.
        QTest::newRow("hex BGR") << "$000080FF" << 0xFF8000;
        QTest::newRow("decimal") << "255" << 0xFF0000;
        QTest::newRow("system colour") << "-16777208" << -1;
        QTest::newRow("garbage") << "blue-ish" << -1;
    }
    void fontColours() {
        QFETCH(QString, text);
        QFETCH(int, rgb);
        const auto colour = FontColour::toRgb(text);
        QCOMPARE(colour ? int(*colour) : -1, rgb);
        // Text written from a colour must read back as the same colour, even where the input was a
        // name or a decimal.
        if (colour)
            QCOMPARE(FontColour::toRgb(FontColour::fromRgb(*colour)), colour);
        QCOMPARE(FontColour::fromRgb(0x123456), QString("$00563412"));
    }

    // The offset depends on the control's name: a tab part such as GEN, CLB or ACB puts it in a
    // group, and the prefix tells a caption from a value. Label_GEN_Pump_Press counts as a value
    // in spite of its Label prefix. Names outside these tabs get 0.
    void sizeGroupsByName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("offset");
        QTest::newRow("caption") << "Label_GEN_RPM" << 2;
        QTest::newRow("value") << "Panel_CLB_RPM" << -3;
        QTest::newRow("edit") << "Edit_ACB_SCR_Text" << -3;
        QTest::newRow("pump status") << "Label_GEN_Pump_Press" << -3;
        QTest::newRow("other tab") << "Label_CFG_Car_Num" << 0;
        QTest::newRow("no tab") << "Panel_PortStatus" << 0;
    }
    void sizeGroupsByName() {
        QFETCH(QString, name);
        QFETCH(int, offset);
        // The two offsets differ in size and sign, so swapping the caption and value arguments
        // would show.
        QCOMPARE(FontGroups::sizeOffset(name, 2, -3), offset);
    }

    void indicatorOffsetStaysWithinItsRange() {
        auto s = settings();
        FontChoices fonts(*s);
        // The allowed range is 0 to 20. A step beyond either end leaves the value where it is and
        // does not wrap round.
        s->ICO_Disp_OffSet = 20;
        fonts.stepIndicatorOffset(+1);
        QCOMPARE(s->ICO_Disp_OffSet, 20);
        s->ICO_Disp_OffSet = 0;
        fonts.stepIndicatorOffset(-1);
        QCOMPARE(s->ICO_Disp_OffSet, 0);
        fonts.stepTextSize(-1);
        fonts.stepTextSize(-1);
        QCOMPARE(s->Graph_Text_Size, -2); // no limit of its own
        // Each step is in the file at once.
        const auto read = settings();
        QVERIFY(read->load());
        QCOMPARE(read->Graph_Text_Size, -2);
        QCOMPARE(read->ICO_Disp_OffSet, 0);
    }

    void outOfRangeFontValuesAreHeld() {
        // Values out of range do not make load() fail. 99 is held at the upper end 20 and 5000 at
        // GraphSizeMax, while a size of -4 becomes 10, the same size that restoreDefaults() sets.
        writeIni("ICO_Disp_OffSet 99\r\nFont_Size -4\r\nGraph_Data_Size 5000\r\n");
        const auto s = settings();
        QVERIFY(s->load());
        QCOMPARE(s->ICO_Disp_OffSet, 20);
        QCOMPARE(s->Font_Size, 10);
        QCOMPARE(s->Graph_Data_Size, Settings_Class::GraphSizeMax);
    }

    void defaultKeepsTheCharacterSet() {
        auto s = settings();
        FontChoices fonts(*s);
        // Each value differs from its default, so the comparisons below show what the reset
        // touches: name, size, style and colour go back, and the character set 204 stays.
        fonts.takeFont({"Courier", 204, 14, FontStyle{false, true, false, false}, "clRed"});
        fonts.stepDataSize(+3);
        fonts.restoreDefaults();
        QCOMPARE(s->Language_FontName, QString("Tahoma"));
        QCOMPARE(s->Language_FontChar, 204);
        QCOMPARE(s->Font_Size, 10);
        QCOMPARE(s->Font_Style, FontStyle());
        QCOMPARE(s->Font_Color, QString("clBlack"));
        QCOMPARE(s->Graph_Data_Size, 0);
        Key_Store store;
        QVERIFY(store.Store_Open(iniPath()));
        // The font name is filed under the current language's key, and restoreDefaults() has
        // already written it without a separate save.
        QCOMPARE(store.Store_Find("English_N")->value, QString("Tahoma"));
    }

    // A language change takes that language's font name and character set before anything is
    // written, and keeps size, style and colour.
    void languageChangeTakesItsOwnFont() {
        writeIni("Language English\r\nEnglish_N Arial\r\nEnglish_C 0\r\n"
                 "Deutsch_N Verdana\r\nDeutsch_C 238\r\nFont_Size 13\r\nFont_Color clNavy\r\n");
        auto s = settings();
        QVERIFY(s->load());
        QCOMPARE(s->Language_FontName, QString("Arial"));
        // Changing the field alone does not change the font. One set of font fields serves all
        // languages, so readLanguageFont() must run before the next save, or Arial would be filed
        // under Deutsch_N.
        s->Language = QStringLiteral("Deutsch");
        QVERIFY(s->readLanguageFont());
        QCOMPARE(s->Language_FontName, QString("Verdana"));
        QCOMPARE(s->Language_FontChar, 238);
        QCOMPARE(s->Font_Size, 13);
        QCOMPARE(s->Font_Color, QString("clNavy"));
        QVERIFY(s->writeAtExit());
        Key_Store store;
        QVERIFY(store.Store_Open(iniPath()));
        // The language that was left keeps its own entry; the save must not put Verdana there.
        QCOMPARE(store.Store_Find("English_N")->value, QString("Arial"));
        QCOMPARE(store.Store_Find("Deutsch_N")->value, QString("Verdana"));
        QCOMPARE(store.Store_Find("Deutsch_C")->value, QString("238"));
    }
};

// Layouts and colours are plain values here, so a QCoreApplication is enough and no display is
// needed.
QTEST_GUILESS_MAIN(BrandingTest)
#include "tst_branding.moc"
