/*
 * Checks how the text for a key is found: in the built-in English table, in the parsed lines of a
 * language file, and through Language, which combines the two. Most Language tests write small
 * .lng files into a temporary folder, point Language at it with setFolder and setLanguage, and
 * compare the results with fixed texts. A batch between load and release keeps the file as it was
 * read, while lookups outside a batch go back to the file. Two tests read the German file of the
 * source tree and so depend on its wording. The last tests cover the language list and hint
 * wrapping.
 */
#include "settings/HintWrap.h"
#include "settings/Language.h"
#include "settings/LanguageTable.h"
#include "settings/Language_En.h"

#include "TestPaths.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every byte of a literal, NULs included, without its terminating NUL.
template <qsizetype N> QByteArray bytesOf(const char (&text)[N]) {
    // The length is passed because QByteArray would otherwise stop at the first NUL. The garbage
    // row below starts with \x00 and would become an empty array.
    return QByteArray(text, N - 1);
}

// The bytes go out unchanged, as the file is not opened in text mode, so the tests decide between
// CR, LF and both. The file is closed on return, before Language reads it. A failed QVERIFY leaves
// just this helper: the failure is recorded, but the calling test runs on.
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot with the same name, so both must be renamed together. Each test builds its own Language and
// folder, so their order does not matter.
class TestLanguage : public QObject {
    Q_OBJECT
private slots:
    void builtinTableHasAllParts() {
        // The window tables, then the texts of this program's own controls and remarks.
        const QList<int> sizes{700, 18, 8, 15, 20, 23, 12, 4, 6, 108};
        // The list above is indexed by part number, so a new part needs a new size at the same
        // position.
        for (int i = 0; i < Language_En::PartCount; ++i)
            QCOMPARE(int(Language_En::part(i).size()), sizes[i]);
        // 806 is the sum of the first nine sizes: 700 + 18 + 8 + 15 + 20 + 23 + 12 + 4 + 6. A text
        // added to the last part needs a change in the list alone, while one added to a window
        // table changes this number as well.
        QCOMPARE(Language_En::entryCount(), 806 + sizes.last());
    }

    void builtinLookup_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("duplicate key, first wins") << "Button_OSC_Test_Drive"
                                                   << "Test drive";
        QTest::newRow("main table") << "TabSheet_Configuration"
                                    << "Config";
        QTest::newRow("last window table") << "Button_FONT_Setting"
                                           << "Font setting";
        QTest::newRow("quoted") << "Memo_ERR_OK"
                                << "Errors are not present. The ECU works normally.";
        QTest::newRow("program's own text") << "Window_MSG"
                                            << "Message";
        // The built-in table respects letter case: NO_PORT gives an empty text although No_Port
        // exists. Tables parsed from a file ignore case, as the rows of parseLines show.
        QTest::newRow("keys compare exactly") << "NO_PORT"
                                              << "";
        QTest::newRow("capital key") << "No_Port"
                                     << "No port";
        QTest::newRow("unknown") << "Nothing_Like_This"
                                 << "";
    }
    void builtinLookup() {
        // QFETCH finds a column by the variable's name, and its type must be the one given to
        // addColumn.
        QFETCH(QString, key);
        QFETCH(QString, text);
        QCOMPARE(Language::builtin(key), text);
    }

    void parseLines_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("text");
        // The file has the key in capitals and the lookup uses mixed case. Blanks between key and
        // text and at the line's end are dropped.
        QTest::newRow("capital key, blanks trimmed")
            << "Deutsch\r\nLABEL_OBD_ON      OBD ein   \r\n"
            << "Label_OBD_ON" << true << "OBD ein";
        QTest::newRow("tab separates key") << "h\r\nKey\tText\t\r\n"
                                           << "key" << true << "Text";
        // Blanks before the key are skipped and those between key and text are dropped, but the
        // two blanks inside the text stay.
        QTest::newRow("leading blanks") << "h\r\n   \t Key  a  b\r\n"
                                        << "Key" << true << "a  b";
        // A key without text counts as found. Language relies on a different rule and replaces
        // such an empty text with the English one, see lookupFallsBackToEnglish.
        QTest::newRow("key without text") << "h\r\nKey\r\n"
                                          << "Key" << true << "";
        QTest::newRow("key with blanks only") << "h\r\nKey   \t \r\n"
                                              << "Key" << true << "";
        // The first line would match the key if it were parsed, so this row shows that it is
        // skipped whatever it holds.
        QTest::newRow("header line never read") << "Key Header\r\nOther x\r\n"
                                                << "Key" << false << "";
        QTest::newRow("only a header line") << "Key Text"
                                            << "Key" << false << "";
        QTest::newRow("brace comment") << "h\r\n  {Key Text\r\n"
                                       << "Key" << false << "";
        // A brace opens a comment at the start of a line. Within the text it is an ordinary
        // character.
        QTest::newRow("brace inside text") << "h\r\nKey {x} y\r\n"
                                           << "Key" << true << "{x} y";
        QTest::newRow("first occurrence wins") << "h\r\nKey one\r\nKEY two\r\n"
                                               << "Key" << true << "one";
        // If a lone LF did not end a line, the whole content would be the header line and the key
        // would not be found. The next row does the same for a lone CR.
        QTest::newRow("LF line ends") << "h\nA 1\nKey two\n"
                                      << "Key" << true << "two";
        QTest::newRow("CR line ends") << "h\rA 1\rKey two"
                                      << "Key" << true << "two";
        QTest::newRow("empty lines") << "h\r\n\r\n\r\nKey x"
                                     << "Key" << true << "x";
        // The backslash and the n stay two characters, and the quotes are kept as part of the
        // text.
        QTest::newRow("no escapes") << "h\r\nKey a\\nb \"c\""
                                    << "Key" << true << "a\\nb \"c\"";
        QTest::newRow("empty file") << ""
                                    << "Key" << false << "";
    }
    void parseLines() {
        QFETCH(QString, content);
        QFETCH(QString, key);
        QFETCH(bool, found);
        QFETCH(QString, text);
        // An empty text alone cannot tell a key without text from a missing key, so the flag is
        // compared too.
        bool present = false;
        QCOMPARE(LanguageTable::parse(content).text(key, &present), text);
        QCOMPARE(present, found);
    }

    void lookupFallsBackToEnglish_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("translated") << "Button_ERR_Clear"
                                    << "Fehler weg";
        QTest::newRow("translated, any letter case in file") << "Label_OBD_ON"
                                                             << "OBD ein";
        QTest::newRow("absent in file") << "Error_Yes"
                                        << "Yes";
        // The line Error_No in the file has no text, so the English text is used as if the key
        // were absent.
        QTest::newRow("empty in file") << "Error_No"
                                       << "No";
        // The built-in table has Message for this key as well, so this row shows the file's text
        // winning over it.
        QTest::newRow("only in file") << "Window_MSG"
                                      << "Nachricht";
        QTest::newRow("in neither") << "Nothing_Like_This"
                                    << "";
    }
    // Each row is looked up twice, once with textOnce and no batch, then with text inside a batch.
    // Both ways must give the same result.
    void lookupFallsBackToEnglish() {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QTemporaryDir dir;
        writeFile(dir.filePath("Test.lng"), "Test language\r\nButton_ERR_Clear Fehler weg\r\n"
                                            "LABEL_OBD_ON OBD ein\r\nError_No\r\n"
                                            "Window_MSG Nachricht\r\n");
        Language language;
        language.setFolder(dir.path());
        language.setLanguage("Test");
        QCOMPARE(language.textOnce(key), text);
        language.load();
        QCOMPARE(language.text(key), text);
        language.release();
    }

    // The language is named in the call, so setLanguage is not needed and one object can answer in
    // several languages. A key that neither source knows gives an empty text.
    void textInAnotherLanguage() {
        Language language;
        language.setFolder(TestPaths::sourceDir() + "/Language");
        QCOMPARE(language.textIn("German", u"Language_Rem"), QString("Sprache"));
        QCOMPARE(language.textIn("German", u"Error_Message"), QString("Meldung"));
        QCOMPARE(language.textIn("English", u"Language_Rem"), QString("Language"));
        QCOMPARE(language.textIn("German", u"Nothing_Like_This"), QString());
    }

    void englishNeverReadsAFile() {
        QTemporaryDir dir;
        // Both texts differ from the built-in ones, so any use of this file would show. No
        // setLanguage call follows, because a new Language starts as English.
        writeFile(dir.filePath("English.lng"), "h\r\nError_Yes Yeah\r\nWindow_MSG Box\r\n");
        Language language;
        language.setFolder(dir.path());
        language.load();
        QCOMPARE(language.text(u"Error_Yes"), QString("Yes"));
        QCOMPARE(language.text(u"Window_MSG"), QString("Message"));
    }

    void batchReadsTheFileOnce() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Test.lng");
        writeFile(path, "h\r\nError_Yes Ja\r\n");
        Language language;
        language.setFolder(dir.path());
        language.setLanguage("Test");
        language.load();
        // The file changes during the batch. The lookup must still give Ja, from the content read
        // by load, and the new text appears after release.
        writeFile(path, "h\r\nError_Yes Jawohl\r\n");
        QCOMPARE(language.text(u"Error_Yes"), QString("Ja"));
        language.release();
        // Outside a batch every lookup reads the file again.
        QCOMPARE(language.text(u"Error_Yes"), QString("Jawohl"));
    }

    void menuTextsFollowEnglishMenu() {
        QTemporaryDir dir;
        writeFile(dir.filePath("Test.lng"), "h\r\nTabSheet_General Allgemein\r\n");
        Language language;
        language.setFolder(dir.path());
        language.setLanguage("Test");
        QCOMPARE(language.menuText(u"TabSheet_General"), QString("Allgemein"));
        QCOMPARE(language.englishAwareText(u"TabSheet_General"), QString("Allgemein"));
        // The spy is created after setLanguage, so the count covers just the signal from
        // setEnglishMenu.
        QSignalSpy changed(&language, &Language::changed);
        language.setEnglishMenu(true);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(language.menuText(u"TabSheet_General"), QString("General"));
        QCOMPARE(language.englishAwareText(u"TabSheet_General"), QString("General"));
        // The English menu setting affects menuText and englishAwareText. Plain text lookups stay
        // in the chosen language.
        QCOMPARE(language.text(u"TabSheet_General"), QString("Allgemein"));
    }

    void readsTheLanguageCodePage() {
        QTemporaryDir dir;
        // In Windows-1251 the bytes C4 E0 are the two Cyrillic letters expected below. Read as
        // Latin-1 they would be Ä and à.
        writeFile(dir.filePath("Russian.lng"), "h\r\nError_Yes \xC4\xE0\r\n");
        // The file starts with the UTF-8 byte order mark EF BB BF, which must win over the code
        // page that is still set to Windows-1251. A hex escape takes in all hex digits that
        // follow, so the character after \x96 must not be 0 to 9 or a to f, or the literal has to
        // be split.
        writeFile(dir.filePath("Utf.lng"), "\xEF\xBB\xBFh\r\nError_Yes \xC3\x96l\r\n");
        Language language;
        language.setFolder(dir.path());
        language.setLanguage("Russian");
        language.setCodePage("WINDOWS-1251");
        QCOMPARE(language.textOnce(u"Error_Yes"), QString::fromUtf8("Да"));
        language.setLanguage("Utf");
        QCOMPARE(language.textOnce(u"Error_Yes"), QString::fromUtf8("Öl"));
    }

    void shippedGermanFile() {
        Language language;
        language.setFolder(TestPaths::sourceDir() + "/Language");
        QVERIFY(language.languageList().contains("German"));
        language.setLanguage("German");
        language.load();
        QCOMPARE(language.text(u"TabSheet_General"), QString("Allgemein"));
        // The umlaut checks that the file is decoded correctly without a call to setCodePage.
        QCOMPARE(language.text(u"Button_ERR_Clear"), QString::fromUtf8("Fehler löschen"));
        language.release();
    }

    void brokenFilesGiveWhatTheyCan_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("binary garbage")
            << bytesOf("\x00\xff\xfe\x01\r\n\x80\x81\x00\x00 \xff\r\nError_Yes Ja\r\n\x00\x01");
        // C3 28 is a lead byte without its continuation byte, and E2 82 and F0 90 are sequences
        // cut short. The good line between them must still be read.
        QTest::newRow("broken UTF-8 after a BOM")
            << QByteArray("\xEF\xBB\xBFh\r\n\xC3\x28 \xE2\x82\r\nError_Yes Ja\r\n\xF0\x90");
        // With no line end the 5000 bytes are all header line, so the file yields no keys.
        QTest::newRow("no line end at all") << QByteArray(5000, '\x01');
    }
    void brokenFilesGiveWhatTheyCan() {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        writeFile(dir.filePath("Broken.lng"), bytes);
        Language language;
        language.setFolder(dir.path());
        language.setLanguage("Broken");
        // Rows that contain the key expect the file's Ja, the others the built-in Yes.
        const QString expected = bytes.contains("Error_Yes") ? "Ja" : "Yes";
        QCOMPARE(language.textOnce(u"Error_Yes"), expected);
    }

    void languageList() {
        QTemporaryDir dir;
        // The names cover the rules of the list: the suffix matches in any letter case, the name
        // ends at the first dot, so Polish.v2.lng becomes Polish, and German.lng and
        // German.old.lng give one entry. Lng has no suffix and is left out.
        for (const char *name : {"German.lng", "Polish.v2.lng", "Czech.LNG", "readme.txt", "Lng",
                                 "German.old.lng", "English.lng"})
            writeFile(dir.filePath(name), "h\r\n");
        QVERIFY(QDir(dir.path()).mkdir("Folder.lng"));
        // English comes first and appears once although English.lng exists. The others are sorted,
        // and the folder named Folder.lng is not listed.
        QCOMPARE(Language::languageList(dir.path()),
                 QStringList({"English", "Czech", "German", "Polish"}));
        QCOMPARE(Language::languageList(dir.filePath("missing")), QStringList({"English"}));
    }

    void languageListTakesAtMost19Files() {
        QTemporaryDir dir;
        // The names run from L00 to L24, padded with a zero so that they sort by number. The first
        // 19, L00 to L18, are kept, and English in front makes 20.
        for (int i = 0; i < 25; ++i)
            writeFile(dir.filePath(QString("L%1.lng").arg(i, 2, 10, QChar('0'))), "h\r\n");
        const QStringList list = Language::languageList(dir.path());
        QCOMPARE(list.size(), 20);
        QCOMPARE(list.first(), QString("English"));
        QCOMPARE(list.last(), QString("L18"));
    }

    void languageNameStaysInsideTheFolder() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("Language"));
        writeFile(dir.filePath("Secret.lng"), "h\r\nError_Yes Leaked\r\n");
        Language language;
        language.setFolder(dir.filePath("Language"));
        // Secret.lng exists one level above the language folder, so joining folder and name
        // unchecked would find it and give Leaked. The expected result is an empty path and the
        // built-in text.
        language.setLanguage("../Secret");
        QCOMPARE(language.languageFilePath(), QString());
        QCOMPARE(language.textOnce(u"Error_Yes"), QString("Yes"));
    }

    void wrapHint() {
        QString text;
        // The number is padded to one, two or three characters in turn, so the words differ in
        // length and the blanks do not fall at a fixed distance.
        for (int i = 0; text.size() < 100; ++i)
            text += QString("word%1 ").arg(i % 7, i % 3 + 1, 10, QChar('x'));
        text.truncate(100);
        const QString wrapped = HintWrap::wrap(text, 30);
        const QStringList lines = wrapped.split('\n');
        QVERIFY(lines.size() >= 2);
        // The last line is left out because it holds the remainder and may be shorter.
        for (const QString &line : lines.first(lines.size() - 1)) {
            QVERIFY2(line.size() >= 25, qPrintable(line));
            // Each line ends at the first blank at or after its 25th character.
            QCOMPARE(line.indexOf(' ', 24), line.size() - 1);
        }
        // The line break is inserted after the blank and replaces nothing, so removing the breaks
        // must give back the original text.
        QCOMPARE(QString(wrapped).remove('\n'), text);
    }

    void wrapHintEdges_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("wrapped");
        QTest::newRow("short") << "Show hint" << 30 << "Show hint";
        // A word is never split, so 70 characters without a blank stay on one line despite the
        // length of 30.
        QTest::newRow("no blank") << QString(70, 'x') << 30 << QString(70, 'x');
        // Length 0 is taken as 30. The text has 39 characters and breaks after 20 of them, so the
        // length is not a fixed column: the break fits two lines of about equal size, moved on to
        // the next blank.
        QTest::newRow("length below 1 is 30") << "aaaa bbbb cccc dddd eeee ffff gggg hhhh" << 0
                                              << "aaaa bbbb cccc dddd \neeee ffff gggg hhhh";
        QTest::newRow("length 1") << "ab cd" << 1 << "ab \ncd";
        QTest::newRow("empty") << "" << 30 << "";
    }
    void wrapHintEdges() {
        QFETCH(QString, text);
        QFETCH(int, length);
        QFETCH(QString, wrapped);
        QCOMPARE(HintWrap::wrap(text, length), wrapped);
    }
};

// Creates a main function with a QCoreApplication, so no display is needed. The include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestLanguage)
#include "tst_language.moc"
