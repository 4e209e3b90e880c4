/*
 * Checks Key_Store, which reads text files of "key value {remark}" lines, looks keys up in any
 * letter case and writes the lines back in fixed columns. The tests go from single lines
 * (parseLine, formatLine) to whole files: open, change, save, then compare the bytes on disk.
 * Others cover the encodings a file may have, the backup of a file that was not understood, and a
 * save that fails. A successful Store_Save empties the store, so a test that wants to read on has
 * to open the file again.
 */
#include "FileSizeLimit.h"
#include "config/Key_Store.h"
#include "settings/CodePage.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Each test that writes to disk makes its own QTemporaryDir, whose destructor removes the folder.
// The tests therefore share no files and can run in any order.
class KeyStoreTest : public QObject {
    Q_OBJECT

private:
    // A file that cannot be opened reads as empty bytes, so a missing file shows up as a failed
    // comparison.
    static QByteArray readAll(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The QFile destructor closes the file on return, so the bytes are on disk before a store
    // opens the path.
    static void writeAll(const QString &path, const QByteArray &bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private slots:
    void parseLine_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("hasKey");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("remark");

        QTest::newRow("written line")
            << QStringLiteral("RPM_Sensitiv                 90 {}") << true << "RPM_SENSITIV"
            << "90"
            << "";
        // A line without braces gives a remark of one blank, while an empty pair {} gives an empty
        // remark. The rows below keep the two cases apart.
        QTest::newRow("equals right after key") << QStringLiteral("  abc=12") << true << "ABC"
                                                << "12"
                                                << " ";
        // The first blank or equals sign ends the key, and only that one is taken as separator.
        // Here the blank ends it, so the equals sign stays in the value.
        QTest::newRow("blanks around equals") << QStringLiteral("abc = 12") << true << "ABC"
                                              << "= 12"
                                              << " ";
        QTest::newRow("single digit") << QStringLiteral("abc=7") << true << "ABC"
                                      << "7"
                                      << " ";
        // A key with nothing behind it still counts as an entry, with one blank as its value.
        QTest::newRow("key alone") << QStringLiteral("abc") << true << "ABC"
                                   << " "
                                   << " ";
        QTest::newRow("bracket line") << QStringLiteral("[Section]") << false << ""
                                      << ""
                                      << "";
        QTest::newRow("brace line") << QStringLiteral("  {comment}") << false << ""
                                    << ""
                                    << "";
        QTest::newRow("empty line") << QStringLiteral("   ") << false << ""
                                    << ""
                                    << "";
        QTest::newRow("remark") << QStringLiteral("Language   English {Language of menus}") << true
                                << "LANGUAGE"
                                << "English"
                                << "Language of menus";
        QTest::newRow("no blank before brace") << QStringLiteral("Key 12{x}") << true << "KEY"
                                               << "12"
                                               << "x";
        // The value ends at the first opening brace and the remark at the last closing one, so
        // "a{b} {c}" splits into "a" and "b} {c".
        QTest::newRow("value cut at brace") << QStringLiteral("Key a{b} {c}") << true << "KEY"
                                            << "a"
                                            << "b} {c";
        QTest::newRow("empty value before remark")
            << QStringLiteral("Secret_Key                    {}") << true << "SECRET_KEY"
            << ""
            << "";
        QTest::newRow("leading tab") << QStringLiteral("\tPort_Name COM3") << true << "PORT_NAME"
                                     << "COM3"
                                     << " ";
        // Upper case may be longer than the source text: the sharp s becomes SS, so this key grows
        // by one letter.
        QTest::newRow("letters beyond ASCII")
            << QStringLiteral("Stra\u00DFe_\u00E9t\u00E9 1 {r}") << true << "STRASSE_\u00C9T\u00C9"
            << "1"
            << "r";
    }
    void parseLine() {
        QFETCH(QString, line);
        QFETCH(bool, hasKey);
        const auto parsed = Key_Store::parseLine(line);
        QCOMPARE(parsed.has_value(), hasKey);
        // Lines without a key end here, so the whole-file check below runs only for lines that
        // give an entry.
        if (!hasKey)
            return;
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, remark);
        QCOMPARE(parsed->key, key);
        QCOMPARE(parsed->value, value);
        QCOMPARE(parsed->remark, remark);

        // A whole file reads its lines the same way.
        Key_Store store;
        // The three bytes in front are the UTF-8 mark. They make the store decode the line as
        // UTF-8, which the row with letters beyond ASCII needs. The second line shows that the
        // first one ends where it should.
        store.Store_Open_Bytes("\xEF\xBB\xBF" + line.toUtf8() + "\r\nNext 1\r\n");
        QCOMPARE(store.keys(), QStringList({key, QStringLiteral("NEXT")}));
        const auto entry = store.Store_Find(key.toLower());
        QVERIFY(entry);
        QCOMPARE(entry->value, value);
        QCOMPARE(entry->remark, remark);
    }

    // What a store hands out stays valid after the store has gone.
    void foundTextsOutliveTheStore() {
        QString value;
        QStringList keys;
        {
            Key_Store store;
            // The blank inside "some value" belongs to the value, while the one before the brace
            // is dropped.
            store.Store_Open_Bytes("Some_Key   some value {a remark}\r\n");
            value = store.Store_Find(QStringLiteral("some_key"))->value;
            keys = store.keys();
            store.Store_Close();
        }
        QCOMPARE(value, QStringLiteral("some value"));
        QCOMPARE(keys, QStringList{QStringLiteral("SOME_KEY")});
    }

    void formatLine_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QString>("line");
        // The key column is 29 wide: RPM_Sensitiv has 12 letters and gets 17 blanks, and the value
        // follows directly.
        QTest::newRow("padded") << "RPM_Sensitiv"
                                << "90"
                                << ""
                                << "RPM_Sensitiv" + QString(17, u' ') + "90 {}";
        // A longer key is cut to 29 characters and then gets one blank, since without it key and
        // value would run together. Two long keys that differ only after the 29th character would
        // be written alike.
        QTest::newRow("long key cut") << "A_Key_That_Is_Much_Longer_Than_The_Column"
                                      << "1"
                                      << "r"
                                      << "A_Key_That_Is_Much_Longer_Tha 1 {r}";
        // At exactly 29 characters nothing is cut, but no padding is left either, so the extra
        // blank is needed here too.
        QTest::newRow("exactly 29") << QString(29, u'K') << "v"
                                    << "" << QString(29, u'K') + " v {}";
    }
    void formatLine() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, remark);
        QFETCH(QString, line);
        QCOMPARE(Key_Store::formatLine(key, value, remark), line);
    }

    void typedGetters_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("isInt");
        QTest::addColumn<int>("intValue");
        QTest::addColumn<bool>("isBool");
        QTest::addColumn<bool>("boolValue");
        QTest::newRow("int") << "90" << true << 90 << false << false;
        QTest::newRow("negative") << "-5" << true << -5 << false << false;
        // The whole value has to be a number. Text after the digits, a plus sign, a hex prefix or
        // an inner blank gives no result instead of a partial one.
        QTest::newRow("trailing text") << "90ms" << false << 0 << false << false;
        QTest::newRow("hex") << "$1F" << false << 0 << false << false;
        // 99999999999 is above 2147483647, the largest 32-bit int, and gives no result instead of
        // a wrapped number.
        QTest::newRow("overflow") << "99999999999" << false << 0 << false << false;
        QTest::newRow("blank") << "" << false << 0 << false << false;
        QTest::newRow("minus alone") << "-" << false << 0 << false << false;
        QTest::newRow("plus") << "+5" << false << 0 << false << false;
        QTest::newRow("inner blank") << "1 2" << false << 0 << false << false;
        // Only the words true and false are accepted, in either of the letter cases tried here;
        // "yes" is no bool.
        QTest::newRow("True") << "True" << false << 0 << true << true;
        QTest::newRow("lower false") << "false" << false << 0 << true << false;
        QTest::newRow("yes") << "yes" << false << 0 << false << false;
    }
    void typedGetters() {
        QFETCH(QString, value);
        QFETCH(bool, isInt);
        QFETCH(int, intValue);
        QFETCH(bool, isBool);
        QFETCH(bool, boolValue);
        QTemporaryDir dir;
        const QString path = dir.filePath("t.ini");
        writeAll(path, "Key " + value.toLatin1() + "\r\n");
        Key_Store store;
        QVERIFY(store.Store_Open(path));
        // The file holds "Key", and the two getters ask for "key" and "KEY", so the look-up has to
        // ignore letter case here as well.
        const auto i = store.Store_Get_Int("key");
        QCOMPARE(i.has_value(), isInt);
        if (isInt)
            QCOMPARE(*i, intValue);
        const auto b = store.Store_Get_Bool("KEY");
        QCOMPARE(b.has_value(), isBool);
        if (isBool)
            QCOMPARE(*b, boolValue);
    }

    void roundTripKeepsUnknownKeysInPlace() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Demo.ini");
        // The input mixes line ends, an equals sign, loose blanks and a section line. The save
        // brings all of it into one form, and the section line, which has no key, is gone
        // afterwards.
        writeAll(path, "[old section]\r\nport_name COM3\r\nmy_own_key   hello world {mine}\n"
                       "Reply_Delay=75\r\n");
        Key_Store store;
        QVERIFY(store.Store_Open(path));
        QCOMPARE(store.keys(), QStringList({"PORT_NAME", "MY_OWN_KEY", "REPLY_DELAY"}));
        // Setting an existing key keeps its place but takes over the new spelling: port_name is
        // written as Port_Name. A key that is only read, like my_own_key, is written in upper
        // case.
        store.Store_Set("Port_Name", "ttyUSB1", "");
        store.Store_Set_Int("Reply_Delay", 60);
        store.Store_Set_Bool("Search_Port", true);
        QVERIFY(store.Store_Save(path));
        // The successful save has emptied the store, which is why the file is opened again further
        // down.
        QCOMPARE(store.count(), 0);

        // The blanks fill each key up to 29 characters: 9 + 20, 10 + 19 and 11 + 18. Search_Port
        // is new and therefore comes last.
        const QByteArray expected = "Port_Name" + QByteArray(20, ' ') + "ttyUSB1 {}\r\n" +
                                    "MY_OWN_KEY" + QByteArray(19, ' ') + "hello world {mine}\r\n" +
                                    "Reply_Delay" + QByteArray(18, ' ') + "60 {}\r\n" +
                                    "Search_Port" + QByteArray(18, ' ') + "True {}\r\n";
        QCOMPARE(readAll(path), expected);

        QVERIFY(store.Store_Open(path));
        QCOMPARE(store.Store_Get_Int("reply_delay"), std::optional<int>(60));
        QCOMPARE(store.Store_Find("my_own_key")->remark, QString("mine"));
        // This search goes by value instead of key, and it ignores letter case too.
        QVERIFY(store.Store_Find_Value("TTYUSB1"));
        QVERIFY(store.Store_Delete("Port_Name"));
        QVERIFY(!store.Store_Find("Port_Name"));
    }

    void codePageTextRoundTrip() {
        QTemporaryDir dir;
        const QString path = dir.filePath("t.cfg");
        // Characters 29 and 26 are control characters. They have to pass through the file
        // unchanged and must not end the text early.
        const QString comment = QStringLiteral("Caf\u00e9 \u20ac a") + QChar(29) + QChar(26) + "b";
        QVERIFY(Key_Store::Store_Set_One(path, "Car_Comments", comment));
        const QByteArray bytes = readAll(path);
        // The default code page writes the euro sign as the single byte 0x80. The literal is split
        // before "b" because the compiler would otherwise read that letter as one more hex digit
        // of \x1a.
        QVERIFY(bytes.contains("Caf\xe9 \x80 a\x1d\x1a"
                               "b {}\r\n"));
        QCOMPARE(Key_Store::Store_Get_One(path, "CAR_COMMENTS"), std::optional<QString>(comment));

        // The same bytes read in the Cyrillic code page give Cyrillic letters.
        Key_Store::Store_Set_One(path, "Name", QStringLiteral("\u0416"), {}, "WINDOWS-1251");
        // In this code page the letter is the one byte 0xC6, so the page named for writing has to
        // be named again for reading.
        QVERIFY(readAll(path).contains("Name" + QByteArray(25, ' ') + "\xc6 {}"));
        QCOMPARE(Key_Store::Store_Get_One(path, "name", "WINDOWS-1251"),
                 std::optional<QString>(QStringLiteral("\u0416")));
    }

    void utf8FileWithBomIsReadAndKept() {
        QTemporaryDir dir;
        const QString path = dir.filePath("t.ini");
        writeAll(
            path,
            "\xEF\xBB\xBFLanguage \xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9\r\n");
        Key_Store store;
        QVERIFY(store.Store_Open(path));
        QCOMPARE(store.Store_Find("LANGUAGE")->value, QStringLiteral("Русский"));
        QVERIFY(store.Store_Save(path));
        // The mark is written back, since without it the next reader could not tell that the text
        // is UTF-8.
        QVERIFY(readAll(path).startsWith("\xEF\xBB\xBFLANGUAGE"));
        QCOMPARE(Key_Store::Store_Get_One(path, "Language"),
                 std::optional<QString>(QStringLiteral("Русский")));
    }

    // A file saved as "Unicode" by a Windows editor: every character read, and written back
    // as UTF-8 with a mark, which keeps every character too.
    void utf16FileIsReadAndKeptAsUtf8_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QString text = QStringLiteral("Language Русский\r\nCar_Owner Zoë \u20ac {mine}\r\n");
        QByteArray le("\xFF\xFE");
        QByteArray be("\xFE\xFF");
        // Builds both byte orders by hand from the 16-bit units. U+0420, for example, becomes 20
        // 04 in the little-endian text and 04 20 in the big-endian one.
        for (const QChar c : text) {
            le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
            be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
        }
        QTest::newRow("little endian") << le;
        QTest::newRow("big endian") << be;
    }
    void utf16FileIsReadAndKeptAsUtf8() {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath("t.ini");
        writeAll(path, bytes);
        Key_Store store;
        QVERIFY(store.Store_Open(path));
        QVERIFY(store.understood());
        QCOMPARE(store.keys(), QStringList({"LANGUAGE", "CAR_OWNER"}));
        QCOMPARE(store.Store_Find("Language")->value, QStringLiteral("Русский"));
        QCOMPARE(store.Store_Find("Car_Owner")->value, QStringLiteral("Zoë \u20ac"));
        QCOMPARE(store.Store_Find("Car_Owner")->remark, QStringLiteral("mine"));
        QVERIFY(store.Store_Save(path));
        QVERIFY(readAll(path).startsWith("\xEF\xBB\xBFLANGUAGE"));
        // A file that was understood loses nothing by the change to UTF-8, so no backup is made.
        QVERIFY(!QFile::exists(Key_Store::backupPathFor(path)));
        QCOMPARE(Key_Store::Store_Get_One(path, "Car_Owner"),
                 std::optional<QString>(QStringLiteral("Zoë \u20ac")));
    }

    // Bytes that are no clean text of ours give what they can, and saving keeps them whole as
    // a backup.
    void fileNotUnderstoodIsBackedUpBeforeItIsReplaced_data() {
        QTest::addColumn<QByteArray>("bytes");
        // The length is given because the data contains zero bytes, at which a plain literal would
        // end: 16 bytes of text with its line end and 4 binary ones make 20.
        QTest::newRow("binary") << QByteArray("Port_Name COM1\r\n\x00\x01\x02\xff", 20);
        QTest::newRow("UTF-16 without a mark") << QByteArray("P\0o\0r\0t\0 \0x\0", 12);
        // 0xC3 opens a two-byte sequence, but 0x28 is no continuation byte, so the text breaks the
        // promise of its mark.
        QTest::newRow("broken UTF-8") << QByteArray("\xEF\xBB\xBFKey \xC3\x28\r\n");
        // Two bytes of mark and five of text make 7, so the last 16-bit unit is only half there.
        QTest::newRow("odd UTF-16") << QByteArray("\xFF\xFEK\0e\0y", 7);
    }
    void fileNotUnderstoodIsBackedUpBeforeItIsReplaced() {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath("t.ini");
        writeAll(path, bytes);
        Key_Store store;
        // Opening still succeeds. Only understood() tells that the content was not read cleanly.
        QVERIFY(store.Store_Open(path));
        QVERIFY(!store.understood());
        store.Store_Set("Port_Name", "ttyUSB0");
        QVERIFY(store.Store_Save(path));
        // The backup has to equal the old file byte for byte, not a decoded and rewritten copy of
        // it.
        QCOMPARE(readAll(Key_Store::backupPathFor(path)), bytes);
        QCOMPARE(Key_Store::Store_Get_One(path, "Port_Name"), std::optional<QString>("ttyUSB0"));
    }

    // The index finds every key in any letter case, the first of repeated keys, and follows
    // deletes, while the lines keep their order.
    void indexKeepsOrderAndFirstOfRepeatedKeys() {
        Key_Store store;
        store.Store_Open_Bytes("b 1\r\nA 2\r\nb 3\r\nc 4\r\n");
        QCOMPARE(store.keys(), QStringList({"B", "A", "B", "C"}));
        QCOMPARE(store.Store_Find("B")->value, QString("1"));
        // Store_Find also leaves the position of its hit in lastIndex().
        QCOMPARE(store.lastIndex(), 0);
        // Deleting removes the first b only. The second one moves from position 2 to 1 and is now
        // the one found, and c moves from 3 to 2, so the index has to be renumbered.
        QVERIFY(store.Store_Delete("b"));
        QCOMPARE(store.Store_Find("b")->value, QString("3"));
        QCOMPARE(store.lastIndex(), 1);
        QCOMPARE(store.Store_Find("c")->value, QString("4"));
        QCOMPARE(store.lastIndex(), 2);
        store.Store_Set("New_Key", "5");
        // The same key in other letters replaces the entry, so there are still four keys and the
        // value is 6.
        store.Store_Set("NEW_KEY", "6");
        QCOMPARE(store.keys(), QStringList({"A", "B", "C", "NEW_KEY"}));
        QCOMPARE(store.Store_Find("new_key")->value, QString("6"));
    }

    void lookUpIgnoresLetterCase_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value"); // empty: not found
        QTest::newRow("read, as written") << "Cor_Factor_1_1"
                                          << "7";
        QTest::newRow("read, lower case") << "cor_factor_1_1"
                                          << "7";
        QTest::newRow("read, upper case") << "COR_FACTOR_1_1"
                                          << "7";
        QTest::newRow("set, as set") << "Program_Key"
                                     << "5";
        QTest::newRow("set, mixed case") << "pROGRAM_kEY"
                                         << "5";
        QTest::newRow("set, beyond ASCII") << QString::fromUtf8("kühler_typ") << "9";
        // This key only begins like a stored one. It must not be found, although its shortened
        // form below is a valid prefix.
        QTest::newRow("other key") << "Cor_Factor_1_10"
                                   << "";
    }
    void lookUpIgnoresLetterCase() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        Key_Store store;
        store.Store_Open_Bytes("Cor_Factor_1_1 7\r\n");
        store.Store_Set("Program_Key", "5");
        store.Store_Set(QString::fromUtf8("Kühler_Typ"), "9");
        // A long key first, so the look-up buffer has to shrink for the next one.
        QVERIFY(!store.Store_Find(QString(40, u'x')));
        // A key that is not found becomes an empty Entry, whose value matches the empty text in
        // the table.
        QCOMPARE(store.Store_Find(key).value_or(Key_Store::Entry{}).value, value);
        // Cutting two characters off makes a prefix. Cor_Factor_1_10 becomes Cor_Factor_1_, which
        // does start a stored key, hence the extra condition for Cor_ in the next line.
        const QStringView prefix = QStringView(key).first(key.size() - 2);
        QCOMPARE(store.hasKeyStartingWith(prefix), !value.isEmpty() || key.startsWith("Cor_"));
        QVERIFY(!store.hasKeyStartingWith(u"OffSet_"));
    }

    void codePageHelper() {
        // Byte 0x81 has no character in this code page. It is mapped to U+0081 and back, so it
        // survives a round trip.
        QCOMPARE(CodePage::decode("\x81\xe9", "WINDOWS-1252"), QStringLiteral("\u0081\u00e9"));
        // A character that the page cannot hold is written as a question mark, and the text after
        // it goes on normally.
        QCOMPARE(CodePage::encode(QStringLiteral("\u0081\u00e9\u4e2d!"), "WINDOWS-1252"),
                 QByteArray("\x81\xe9?!"));
        QVERIFY(CodePage::isKnown("WINDOWS-1251"));
        QVERIFY(!CodePage::isKnown("NO-SUCH-PAGE"));
        // An unknown page name still gives a text instead of an empty result.
        QCOMPARE(CodePage::decode("\xe9", "NO-SUCH-PAGE"), QStringLiteral("\u00e9"));
    }

    void missingFile() {
        QTemporaryDir dir;
        Key_Store store;
        // Store_Open reports a missing file as a failure, while Store_Open_Or_New takes it as an
        // empty store.
        QVERIFY(!store.Store_Open(dir.filePath("none.ini")));
        QVERIFY(store.Store_Open_Or_New(dir.filePath("none.ini")));
        QCOMPARE(store.count(), 0);
        QVERIFY(!Key_Store::Store_Get_One(dir.filePath("none.ini"), "A"));
    }

    void failedSaveLeavesOldFileIntact() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Demo.ini");
        const QByteArray old = "Reply_Delay                  60 {}\r\n";
        writeAll(path, old);

        // A disk that fills up during the write: the file size limit makes the write fail.
        Key_Store store;
        QVERIFY(store.Store_Open(path));
        // The extra keys bring the text to be written to over 7000 bytes, against 36 in the old
        // file, so the write is far larger than what it replaces.
        for (int i = 0; i < 200; ++i)
            store.Store_Set_Int(QStringLiteral("Key_%1").arg(i), i);
        bool ok = false;
        {
            // The inner block ends the life of the limit right after the save, before the checks
            // below. That is why ok is declared outside it.
            const FileSizeLimit limit;
            ok = store.Store_Save(path);
        }

        QVERIFY(!ok);
        QVERIFY(!store.errorString().isEmpty());
        QCOMPARE(readAll(path), old);
        // Unlike a successful save, a failed one keeps the entries, the 200 new ones and the old
        // one, so the caller can try again.
        QCOMPARE(store.count(), 201);
        // No half-written or temporary file may stay behind in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"Demo.ini"}));

        // A path that cannot be a file is reported too.
        QVERIFY(!store.Store_Save(dir.path()));
        // Missing folders are not created; the call just reports failure.
        QVERIFY(!Key_Store::Store_Set_One(dir.filePath("no/such/folder/x.ini"), "A", "1"));
    }

    void pathHelpers_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        // Both kinds of separator are split on every platform. The folder comes back without its
        // last separator, and a bare file name gives no result at all.
        QTest::newRow("backslash") << "C:\\Gas\\Config\\AB123.cfg" << true << "C:\\Gas\\Config"
                                   << "AB123.cfg";
        QTest::newRow("slash") << "/home/u/Config/AB123.cfg" << true << "/home/u/Config"
                               << "AB123.cfg";
        QTest::newRow("none") << "AB123.cfg" << false << ""
                              << "";
    }
    void pathHelpers() {
        QFETCH(QString, path);
        QFETCH(bool, found);
        QFETCH(QString, folder);
        QFETCH(QString, name);
        const auto split = Key_Store::Split_Path(path);
        QCOMPARE(split.has_value(), found);
        if (found) {
            QCOMPARE(split->folder, folder);
            QCOMPARE(split->name, name);
        }
    }

    void stripExtension() {
        QCOMPARE(Key_Store::Strip_Extension("AB123.cfg"), QString("AB123"));
        // Only the part after the last dot is removed, so earlier dots stay in the name.
        QCOMPARE(Key_Store::Strip_Extension("a.b.cfg"), QString("a.b"));
        QCOMPARE(Key_Store::Strip_Extension("Demo"), QString("Demo"));
        QCOMPARE(Key_Store::Strip_Extension(""), QString(""));
    }

    void fixedWidthOpen() {
        QTemporaryDir dir;
        const QString path = dir.filePath("AB.cfg");
        writeAll(path, "Car_Model                    Skoda Octavia Combi {x}\r\n");
        Key_Store store;
        // The width of 5 leaves "Skoda" of the longer value. The {x} behind it is cut off as well,
        // so the remark is the single blank of a line without braces.
        QVERIFY(store.Store_Open_Fixed(path, 5));
        const auto entry = store.Store_Find("Car_Model");
        QCOMPARE(entry->value, QString("Skoda"));
        QCOMPARE(entry->remark, QString(" "));
    }
};

QTEST_GUILESS_MAIN(KeyStoreTest)
#include "tst_keystore.moc"
