/*
 * Checks how Settings_Class reads, limits and writes its ini file. The tests write raw bytes, load
 * them into a new object and compare its fields, or save and compare the bytes of the file. They
 * share one temporary folder and one ini path, which cleanup clears between tests. Saving comes in
 * two forms, writeUserSave while the program runs and writeAtExit, and they differ in the keys
 * they write.
 */
#include "config/Key_Store.h"
#include "settings/Settings_Class.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class SettingsTest : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, so the folder is shared by all tests and removed at the
    // end.
    QTemporaryDir dir_;

    QString iniPath() const { return dir_.filePath(QStringLiteral("Demo.ini")); }
    void writeIni(const QByteArray &bytes) {
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A file that cannot be opened reads as empty, because QVERIFY cannot be used in a function
    // that returns a value.
    QByteArray readIni() const {
        QFile file(iniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    // Qt Test calls this after each test function and each data row. Without it
    // defaultsWithoutFile could find the file of another test and load would succeed.
    void cleanup() { QFile::remove(iniPath()); }

    void defaultsWithoutFile() {
        Settings_Class settings(iniPath(), dir_.path(), QStringLiteral("Demo"));
        // False means that no file was read. The fields are still usable and hold the defaults
        // checked below.
        QVERIFY(!settings.load());
        QVERIFY(!settings.fileFound());
        QCOMPARE(settings.Reply_Delay, 60);
        QCOMPARE(settings.Language, QString("English"));
        QVERIFY(settings.Full_Screen);
        QCOMPARE(settings.Page_Number, 0);
        QVERIFY(!settings.Search_Port);
        QVERIFY(!settings.Simulator_ON);
        // The title and the file names are built from the third constructor argument, and the
        // Config folder lies under the second.
        QCOMPARE(settings.Title_Text, QString("Demo"));
        QCOMPARE(settings.CFG_File_Name, QString("Demo.cfg"));
        QCOMPARE(settings.CFG_File_Path, dir_.filePath("Config"));
        QCOMPARE(settings.OSC_File_Name, QString("Demo.osc"));
        QCOMPARE(settings.Hint_Length, 30);
        QCOMPARE(settings.GEN_Averaging_Num, 20);
        QVERIFY(!settings.replyDelayChanged());
    }

    void lowerCaseKeysReadTheSame() {
        // The keys are in small letters, and values such as TRUE or fsBOLD are in mixed case. The
        // remark {x} is not part of the number 75.
        writeIni("port_name ttyS3\r\nsearch_port true\r\nreply_delay 75 {x}\r\n"
                 "full_screen false\r\npage_number 6\r\nlanguage Deutsch\r\n"
                 "deutsch_n Arial\r\ndeutsch_c 204\r\nsimulator_on TRUE\r\n"
                 "font_style fsitalic fsBOLD\r\nosc_view_rpm True\r\n");
        Settings_Class settings(iniPath(), dir_.path(), QStringLiteral("Demo"));
        // The signal is sent during load, so the spy must exist before the call.
        QSignalSpy loaded(&settings, &Settings_Class::loaded);
        QVERIFY(settings.load());
        QCOMPARE(loaded.count(), 1);
        QVERIFY(settings.fileFound());
        QCOMPARE(settings.Port_Name, QString("ttyS3"));
        QVERIFY(settings.Search_Port);
        QCOMPARE(settings.Reply_Delay, 75);
        // The file changed the delay from the default 60 to 75. Without a file the same call gives
        // false.
        QVERIFY(settings.replyDelayChanged());
        QVERIFY(!settings.Full_Screen);
        QCOMPARE(settings.Page_Number, 6);
        QCOMPARE(settings.Language, QString("Deutsch"));
        // The font keys start with the language name, so Language Deutsch makes deutsch_n and
        // deutsch_c the ones that are read.
        QCOMPARE(settings.Language_FontName, QString("Arial"));
        QCOMPARE(settings.Language_FontChar, 204);
        QVERIFY(settings.Simulator_ON);
        QVERIFY(settings.Font_Style.italic && settings.Font_Style.bold);
        QVERIFY(settings.OSC_View_RPM);
    }

    void outOfRangeValuesClamped_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("expected");
        // A number outside the range moves to the nearest limit: 0 becomes 1, and 5000 in the next
        // row becomes 999.
        QTest::newRow("reply delay 0") << QByteArray("Reply_Delay 0") << "Reply_Delay" << 1;
        QTest::newRow("reply delay big") << QByteArray("Reply_Delay 5000") << "Reply_Delay" << 999;
        // Text that is not a number gives the default 60 rather than a limit.
        QTest::newRow("reply delay text") << QByteArray("Reply_Delay fast") << "Reply_Delay" << 60;
        QTest::newRow("compensation")
            << QByteArray("Delay_Compensation -3") << "Delay_Compensation" << 1;
        QTest::newRow("averaging")
            << QByteArray("GEN_Averaging_Num 1000") << "GEN_Averaging_Num" << 100;
        // Hint_Length is an exception: values below 1 give the default 30, not the lower limit.
        QTest::newRow("hint 0") << QByteArray("Hint_Length 0") << "Hint_Length" << 30;
        QTest::newRow("hint negative") << QByteArray("Hint_Length -4") << "Hint_Length" << 30;
        QTest::newRow("hint ok") << QByteArray("Hint_Length 12") << "Hint_Length" << 12;
        QTest::newRow("page") << QByteArray("Page_Number 12") << "Page_Number" << 7;
        QTest::newRow("ico offset") << QByteArray("ICO_Disp_OffSet 99") << "ICO_Disp_OffSet" << 20;
        QTest::newRow("huge left")
            << QByteArray("Position_Left 2147483647") << "Position_Left" << 32767;
        // The range of the position is symmetric, so the lower limit is -32767 and not -32768.
        QTest::newRow("huge negative top")
            << QByteArray("Position_Top -2147483648") << "Position_Top" << -32767;
        QTest::newRow("huge logo") << QByteArray("Logo_Width 2147483647") << "Logo_Width" << 32767;
        QTest::newRow("negative logo") << QByteArray("Logo_Height -5") << "Logo_Height" << 0;
    }
    void outOfRangeValuesClamped() {
        QFETCH(QByteArray, line);
        QFETCH(QString, field);
        QFETCH(int, expected);
        writeIni(line + "\r\n");
        Settings_Class settings(iniPath(), dir_.path(), QStringLiteral("Demo"));
        QVERIFY(settings.load());
        // Links the field names in the rows to the members. A row with a name that is missing here
        // makes values.at throw, so a new field needs an entry.
        const std::map<QString, int> values{{"Reply_Delay", settings.Reply_Delay},
                                            {"Delay_Compensation", settings.Delay_Compensation},
                                            {"GEN_Averaging_Num", settings.GEN_Averaging_Num},
                                            {"Hint_Length", settings.Hint_Length},
                                            {"Page_Number", settings.Page_Number},
                                            {"ICO_Disp_OffSet", settings.ICO_Disp_OffSet},
                                            {"Position_Left", settings.Position_Left},
                                            {"Position_Top", settings.Position_Top},
                                            {"Logo_Width", settings.Logo_Width},
                                            {"Logo_Height", settings.Logo_Height}};
        QCOMPARE(values.at(field), expected);
    }

    // The same file is loaded under two program names. The first takes the title and firm texts
    // from the file, and the second is recognised by its name and keeps its built-in ones.
    void editionIgnoresAboutKeys() {
        writeIni("Title_Text My Title\r\nFirm_Box_Show False\r\nFirm_Box_Name Shop\r\n");
        Settings_Class own(iniPath(), dir_.path(), QStringLiteral("Demo"));
        own.load();
        QCOMPARE(own.Title_Text, QString("My Title"));
        QVERIFY(!own.Firm_Box_Show);
        QCOMPARE(own.Firm_Box_Name, QString("Shop"));
        // The edition keeps its own texts, whatever the file says.
        Settings_Class edition(iniPath(), dir_.path(), QStringLiteral("QUINDRAL"));
        edition.load();
        QCOMPARE(edition.Title_Text, QString("QUINDRAL"));
        QVERIFY(edition.Firm_Box_Show);
        QCOMPARE(edition.Firm_Box_Name, QString("Quindral Autogas Systems"));
    }

    void saveKeepsUnknownKeysAndWritesTheLanguagePass() {
        writeIni("title_text Shop\r\nreply_delay 80\r\nSecret_Key abc {old}\r\n");
        Settings_Class settings(iniPath(), dir_.path(), QStringLiteral("Demo"));
        QVERIFY(settings.load());
        // Set after load, so the save has to use the new language both for the remarks and for the
        // name of the font key, Deutsch_N below.
        settings.Language = QStringLiteral("Deutsch");
        settings.English_Menu = true;
        QStringList remarkLanguages;
        // The lookup gets a language and a key. An empty answer leaves the remark empty, which is
        // why most lines below end in {}.
        settings.setRemarkLookup([&](const QString &language, const QString &key) {
            remarkLanguages << language;
            return language == "Deutsch" && key == "Language_Rem" ? QStringLiteral("Sprache")
                                                                  : QString();
        });
        QSignalSpy aboutToWrite(&settings, &Settings_Class::aboutToWrite);
        QVERIFY(settings.writeUserSave());
        QCOMPARE(aboutToWrite.count(), 1);
        // English remarks are asked for too, although the chosen language is Deutsch.
        QVERIFY(remarkLanguages.contains("English"));

        const QByteArray text = readIni();
        // The three lines keep the order they had in the file. Reply_Delay is rewritten with its
        // own spelling, while the other two come out in capitals with their values, and {old}
        // survives. Values start after 29 characters: 10 for TITLE_TEXT plus 19 blanks, 11 for
        // Reply_Delay plus 18.
        QVERIFY(text.startsWith("TITLE_TEXT" + QByteArray(19, ' ') +
                                "Shop { }\r\n"
                                "Reply_Delay" +
                                QByteArray(18, ' ') +
                                "80 {}\r\n"
                                "SECRET_KEY" +
                                QByteArray(19, ' ') + "abc {old}\r\n"));
        QVERIFY(text.contains("\r\nLanguage" + QByteArray(21, ' ') + "Deutsch {Sprache}\r\n"));
        QVERIFY(text.contains("\r\nCFG_File_Name" + QByteArray(16, ' ') + "Demo.cfg {}\r\n"));
        QVERIFY(text.contains("\r\nDeutsch_N" + QByteArray(20, ' ') + "Tahoma {}\r\n"));
        QVERIFY(text.contains("\r\nOSC_View_Grid"));

        // A second object reads the saved file, which shows that the written lines can be parsed
        // again and the values survive.
        Settings_Class again(iniPath(), dir_.path(), QStringLiteral("Demo"));
        QVERIFY(again.load());
        QCOMPARE(again.Language, QString("Deutsch"));
        QVERIFY(again.English_Menu);
        QCOMPARE(again.Reply_Delay, 80);
    }

    void exitBlanksSecretKey() {
        writeIni("Secret_Key 1234\r\n");
        Settings_Class settings(iniPath(), dir_.path(), QStringLiteral("Demo"));
        settings.load();
        QVERIFY(settings.writeAtExit());
        Key_Store store;
        QVERIFY(store.Store_Open(iniPath()));
        // The line must stay in the file with an empty value. A removed key would leave Store_Find
        // without an entry to look at.
        QCOMPARE(store.Store_Find("Secret_Key")->value, QString());
        // The key may stand on the first line, where no line end comes before it, so both
        // positions are accepted.
        QVERIFY(readIni().contains("\r\nSecret_Key" + QByteArray(19, ' ') + " {}\r\n") ||
                readIni().startsWith("Secret_Key" + QByteArray(19, ' ') + " {}\r\n"));
        QVERIFY(!readIni().contains("1234"));
    }

    void sectionsOfOtherPartsAreReadAndWritten() {
        Settings_Class settings(iniPath(), dir_.path(), QStringLiteral("Demo"));
        int steps = 0;
        // A section consists of a key group and three functions, for the defaults, for reading and
        // for writing. They work on the local variable steps, which takes the place of another
        // part's settings.
        settings.addSection({Settings_Class::AutoCalibrationKeys, [&] { steps = 5; },
                             [&](Key_Store &store) {
                                 // A key that is missing or unreadable gives no value, and steps
                                 // then keeps what it had.
                                 if (auto v = store.Store_Get_Int("ACB_Pause_Step_1"))
                                     steps = *v;
                             },
                             [&](Key_Store &store, const auto &) {
                                 store.Store_Set_Int("ACB_Pause_Step_1", steps);
                             }});
        // addSection runs the defaults function at once, so the value is valid before any load.
        QCOMPARE(steps, 5);
        steps = 9;
        QVERIFY(settings.writeUserSave());
        // The user save leaves this key group out. The save at exit below includes it.
        QVERIFY(!readIni().contains("ACB_Pause_Step_1"));
        QVERIFY(settings.writeAtExit());
        QVERIFY(readIni().contains("ACB_Pause_Step_1" + QByteArray(13, ' ') + "9 {}"));
        // Setting the defaults calls the section's function too and changes memory alone. The file
        // still holds 9, which load brings back.
        settings.setUserDefaults();
        QCOMPARE(steps, 5);
        settings.load();
        QCOMPARE(steps, 9);
    }

    // Restoring the defaults resets the delay and the full screen setting but must not touch the
    // port, the language or the password check.
    void userDefaultsKeepPortAndLanguage() {
        Settings_Class settings(iniPath(), dir_.path(), QStringLiteral("Demo"));
        settings.Port_Name = "ttyS9";
        settings.Language = "Deutsch";
        settings.CheckPassword = true;
        settings.Reply_Delay = 200;
        settings.Full_Screen = false;
        settings.setUserDefaults();
        QCOMPARE(settings.Port_Name, QString("ttyS9"));
        QCOMPARE(settings.Language, QString("Deutsch"));
        QVERIFY(settings.CheckPassword);
        QCOMPARE(settings.Reply_Delay, 60);
        QVERIFY(settings.Full_Screen);
    }

    void failedWriteIsReported() {
        // The parent folders do not exist, and the save does not create them, so the write fails.
        // The failure is reported by the return value and errorString, not by an exception.
        Settings_Class settings(dir_.filePath("missing/folder/Demo.ini"), dir_.path(), "Demo");
        QVERIFY(!settings.writeAtExit());
        QVERIFY(!settings.errorString().isEmpty());
        QVERIFY(!settings.fileFound());
    }
};

QTEST_GUILESS_MAIN(SettingsTest)
#include "tst_settings.moc"
