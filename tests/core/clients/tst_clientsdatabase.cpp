/*
 * Exercises the list of client files, from the rules for matching and sorting up to the database
 * that keeps the list current. A scan walks the folder, keeps the known entry of a file whose size
 * and time have not changed and parses the rest; the results go into an SQLite index with a
 * snapshot beside it, from which the next run starts. Scans end with a signal, so the database
 * tests wait in scanned() before they look at the entries, and flush or settle the index before
 * reading it by path.
 */
#include "clients/ClientFileReader.h"
#include "clients/ClientFolderScan.h"
#include "clients/ClientIndex.h"
#include "clients/ClientRules.h"
#include "clients/ClientSearchIndex.h"
#include "clients/ClientSnapshot.h"
#include "clients/ClientsDatabase.h"
#include "config/Configuration_Class.h"
#include "config/Key_Store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString CodePage = QStringLiteral("WINDOWS-1252");

// A configuration file: one configuration key, then the client texts given.
QByteArray cfg(const QList<std::pair<const char *, QByteArray>> &texts) {
    // A file without a key of the program counts as unreadable(), as the garbage row further down
    // shows, so this line comes first in what cfg builds.
    QByteArray bytes = "RPM_Sensitiv                 90 {}\r\n";
    for (const auto &[key, value] : texts)
        bytes += QByteArray(key).leftJustified(29, ' ') + value + " {}\r\n";
    return bytes;
}

// The checks return from this helper only: a failed write marks the test as failed, but the caller
// still goes on to its next line.
void write(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Builds an entry without a file, so both flags that a successful read would give are set by hand.
// Texts that are not listed stay empty.
ClientEntry entry(const QString &fileName, std::initializer_list<std::pair<int, QString>> texts) {
    ClientEntry e;
    e.fileName = fileName;
    e.readable = e.configuration = true;
    ClientEntry::Texts all;
    for (const auto &[text, value] : texts)
        all[size_t(text)] = value;
    e.setTexts(all);
    return e;
}

QStringList names(const ClientEntries &entries) {
    QStringList list;
    for (const ClientEntry &e : entries)
        list << e.fileName;
    return list;
}

} // namespace

class ClientsDatabaseTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString folder() const { return m_dir->filePath(QStringLiteral("Config")); }
    // Lies beside the scanned folder and not in it, so writing the index does not disturb the
    // folder being scanned or watched.
    QString indexPath() const { return m_dir->filePath(QStringLiteral("Demo_Clients.sqlite")); }
    QString file(const QString &name) const { return QDir(folder()).filePath(name); }

    // With folderName the database asks for its folder through the pointer, so a test can change
    // it between two scans; the string must then outlive the database. Without it, a copy of the
    // path is used.
    std::unique_ptr<ClientsDatabase> database(QString *folderName = nullptr) {
        QString path = folder();
        return std::make_unique<ClientsDatabase>(
            ClientsDatabase::Parts{[path, folderName] { return folderName ? *folderName : path; },
                                   [] { return CodePage; }, indexPath()});
    }
    static bool scanned(ClientsDatabase &db) {
        // Set up before refresh, so that a signal sent early is recorded too.
        QSignalSpy finished(&db, &ClientsDatabase::scanFinished);
        db.refresh();
        // wait() answers true only for a signal that arrives while it waits; the count covers one
        // that was sent during refresh itself.
        return finished.wait(10000) || finished.count() > 0;
    }

private slots:
    void init() {
        // Runs before each test and each data row, so files and index rows of one cannot reach the
        // next.
        m_dir = std::make_unique<QTemporaryDir>();
        QDir().mkpath(folder());
    }
    void cleanup() { m_dir.reset(); }

    void matchesByTextPrefixOrExactCarNumber_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");
        QTest::newRow("model, any case") << "ford" << true;
        QTest::newRow("model, whole") << "FORD FOCUS" << true;
        QTest::newRow("longer than the text") << "Ford Focus 2" << false;
        QTest::newRow("owner") << "smi" << true;
        QTest::newRow("date saved") << "17.05" << true;
        QTest::newRow("injectors") << "rail" << true;
        // The sharp s becomes SS in upper case, so the stored text grows from 6 to 7 letters and
        // still has to match as a whole.
        QTest::newRow("a letter longer in upper case") << "STRASSE" << true;
        QTest::newRow("comments are not searched") << "note" << false;
        QTest::newRow("middle of a text") << "ocus" << false;
        QTest::newRow("car number as typed") << "AB123" << true;
        // The car number is the file name without its ending. Unlike the other texts it must be
        // equal in case and length.
        QTest::newRow("car number in other case") << "ab123" << false;
        QTest::newRow("car number begun") << "AB12" << false;
        // A percent sign would be a wildcard in an SQL LIKE pattern; here it is an ordinary
        // character that no text has in second place.
        QTest::newRow("pattern characters are text") << "F%" << false;
        QTest::newRow("a bracket") << "[" << false;
    }
    void matchesByTextPrefixOrExactCarNumber() {
        QFETCH(QString, typed);
        QFETCH(bool, matches);
        const ClientEntry e = entry("AB123.cfg", {{ClientEntry::Car_Model, "Ford Focus"},
                                                  {ClientEntry::User_Name, "Smith"},
                                                  {ClientEntry::Date_Save, "17.05.2024"},
                                                  {ClientEntry::Car_Jet, "Rail"},
                                                  {ClientEntry::Car_Engine, "Straße"},
                                                  {ClientEntry::Car_Comments, "Note"}});
        // The rule takes both the typed text and its upper-case form, and the caller has to keep
        // the two in step.
        QCOMPARE(ClientRules::matches(e, typed, typed.toUpper()), matches);
    }

    void sortOrderFoldsOnlyAsciiLetters_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("before");
        QTest::newRow("case ignored for a-z") << "abc"
                                              << "ABD" << true;
        // Equal after folding must give false in both directions, because a sort needs a strict
        // order.
        QTest::newRow("same letters") << "abc"
                                      << "ABC" << false;
        QTest::newRow("start of another first") << "Ab"
                                                << "abc" << true;
        QTest::newRow("by code") << "Z"
                                 << "_" << true; // 'Z' 90 < '_' 95
        // Folded, the letter is Z with code 90 and comes before the underscore at 95; unfolded it
        // would be 122 and come after it.
        QTest::newRow("lower z above underscore when folded") << "z"
                                                              << "_" << true;
        // The accented letter has code 233 and is not folded, so it sorts after Z at 90.
        QTest::newRow("accented letters keep their code") << QString::fromUtf8("é") << "Z" << false;
        QTest::newRow("empty first") << ""
                                     << "a" << true;
    }
    void sortOrderFoldsOnlyAsciiLetters() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, before);
        QCOMPARE(ClientRules::sortsBefore(a, b), before);
    }

    void highlightColoursMatchingLabels() {
        Configuration_Class c;
        c.Car_Model = QStringLiteral("Ford Focus");
        c.User_Name = QStringLiteral("forde");
        QCOMPARE(ClientRules::highlightedLabels("FoRd", c, "B2.cfg"),
                 (QStringList{"Label_CFG_Car_Model", "Label_CFG_Owner_Name"}));
        // The car number's label only when the file name is the text in upper case.
        QCOMPARE(ClientRules::highlightedLabels("ab123", c, "AB123.cfg"),
                 QStringList{"Label_CFG_Car_Num"});
        // The typed text in upper case is AB123, which this lower-case file name does not equal.
        // Here it is the upper-case form that counts, while matches() wants the number as typed.
        QVERIFY(ClientRules::highlightedLabels("ab123", c, "ab123.cfg").isEmpty());
    }

    void badFilesAreListedWithEmptyTexts_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("readable");
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("garbage text") << QByteArray("hello world\r\nno keys of ours\r\n") << true;
        // The length is given because the text contains a NUL byte, at which the constructor would
        // otherwise stop.
        QTest::newRow("binary") << QByteArray("RPM_Sensitiv 9\0\1\2Car_Model Ford", 32) << true;
        // One byte over the limit, and the only row in which readable is false.
        QTest::newRow("huge") << QByteArray(ClientFileReader::MaxFileBytes + 1, 'x') << false;
    }
    void badFilesAreListedWithEmptyTexts() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, readable);
        write(file("Bad.cfg"), bytes);
        ClientEntry e;
        e.fileName = QStringLiteral("Bad.cfg");
        ClientFileReader::read(file("Bad.cfg"), CodePage, e);
        QCOMPARE(e.readable, readable);
        // True for all four rows: readable says whether the bytes were taken in, while
        // unreadable() also covers a file that was read but holds no configuration.
        QVERIFY(e.unreadable());
        QVERIFY(e.text(ClientEntry::Car_Model).isEmpty());
    }

    void textsAreReadInTheCodePage() {
        // Byte 0xFC is the u with umlaut in Windows-1252. The comment text is split in two because
        // a b straight after \x1a would be read as part of the escape.
        write(file("A.cfg"), cfg({{"User_Name", "M\xfcller"},
                                  {"Car_Comments", "a\x1d\x1a"
                                                   "b"}}));
        ClientEntry e;
        ClientFileReader::read(file("A.cfg"), CodePage, e);
        QVERIFY(!e.unreadable());
        QCOMPARE(e.text(ClientEntry::User_Name), QString::fromUtf8("Müller"));
        // The umlaut is found through the upper-case form. find answers with a position in the
        // list, here 0.
        QCOMPARE(ClientSearchIndex({e}).find(0, u"müller", u"MÜLLER"), qsizetype(0));
        QCOMPARE(e.text(ClientEntry::Car_Comments), QStringLiteral("a\x1d\x1a"
                                                                   "b"));
    }

    void scanParsesOnlyNewAndChangedFiles() {
        write(file("B.cfg"), cfg({{"Car_Model", "Opel"}}));
        write(file("A.cfg"), cfg({{"Car_Model", "Ford"}}));
        // The ending counts in any case, so this file is listed, while the hidden file and the
        // .txt below are left out.
        write(file("C.CFG"), cfg({{"Car_Model", "Lada"}}));
        write(file(".hidden.cfg"), cfg({{"Car_Model", "Hidden"}}));
        write(file("notes.txt"), "x");
        const auto first = ClientFolderScan::run(folder(), CodePage, {});
        QVERIFY(first.folderFound);
        QCOMPARE(names(first.entries), (QStringList{"A.cfg", "B.cfg", "C.CFG"}));
        QCOMPARE(first.changed.size(), 3);

        // Known entries with the files' stamps are taken as they are, even with other texts:
        // the proof that nothing was parsed again.
        ClientEntries known = first.entries;
        known[0].setTexts({QStringLiteral("From the index")});
        // The new text is longer, so the size differs even when both writes get the same file
        // time.
        write(file("B.cfg"), cfg({{"Car_Model", "Opel Astra"}}));
        QFile::remove(file("C.CFG"));
        const auto second = ClientFolderScan::run(folder(), CodePage, known);
        QCOMPARE(names(second.entries), (QStringList{"A.cfg", "B.cfg"}));
        QCOMPARE(second.entries[0].text(ClientEntry::Car_Model), QStringLiteral("From the index"));
        QCOMPARE(names(second.changed), QStringList{"B.cfg"});
        QCOMPARE(second.entries[1].text(ClientEntry::Car_Model), QStringLiteral("Opel Astra"));
        // Known from before but gone from the folder; it is reported by name so that its row can
        // be removed from the index.
        QCOMPARE(second.removed, QStringList{"C.CFG"});
    }

    void missingFolderIsNotFound() {
        const auto scan = ClientFolderScan::run(file("Nowhere"), CodePage, {});
        // The flag tells a missing folder from an empty one, since both give no entries.
        QVERIFY(!scan.folderFound);
        QVERIFY(scan.entries.isEmpty());
    }

    void indexKeepsRowsPerFolderAndCodePage() {
        ClientIndex index(indexPath());
        // Stored as B then A, to show that reading puts the rows in order of name.
        index.store(folder(), CodePage,
                    {entry("B.cfg", {{ClientEntry::Car_Model, "Opel"}}),
                     entry("A.cfg", {{ClientEntry::Car_Comments, "x\x1d\x1ay"}})},
                    {});
        index.store("/other", CodePage, {entry("Z.cfg", {})}, {});
        index.flush();
        ClientIndex::Read read = ClientIndex::read(indexPath(), folder(), CodePage);
        QVERIFY(read.usable);
        QCOMPARE(names(read.entries), (QStringList{"A.cfg", "B.cfg"}));
        QCOMPARE(read.entries[0].text(ClientEntry::Car_Comments), QStringLiteral("x\x1d\x1ay"));
        // The search positions follow the sorted entries, so the Opel stored first is found at 1.
        QCOMPARE(read.search.find(0, u"opel", u"OPEL"), qsizetype(1));
        QVERIFY(ClientIndex::read(indexPath(), folder(), "WINDOWS-1251").entries.isEmpty());

        // The last argument names the rows to remove; the rows not named stay as they are.
        index.store(folder(), CodePage, {}, {"A.cfg"});
        index.flush();
        QCOMPARE(names(ClientIndex::read(indexPath(), folder(), CodePage).entries),
                 QStringList{"B.cfg"});
    }

    void missingIndexIsEmptyAndUsable() {
        const ClientIndex::Read read = ClientIndex::read(indexPath(), folder(), CodePage);
        // No file yet is the normal first start, so it counts as usable; a file that is not an
        // index, as in the next test, does not.
        QVERIFY(read.usable);
        QVERIFY(read.entries.isEmpty());
    }

    // A file that is no index of ours is not trusted: thrown away and built again.
    void corruptIndexIsRebuilt() {
        write(indexPath(), QByteArray(4096, '\x5a'));
        QVERIFY(!ClientIndex::read(indexPath(), folder(), CodePage).usable);
        write(file("A.cfg"), cfg({{"Car_Model", "Ford"}}));
        auto db = database();
        QVERIFY(scanned(*db));
        QCOMPARE(names(db->entries()), QStringList{"A.cfg"});
        // Brings the stored rows into the file before it is opened again by its path.
        db->index().flush();
        const ClientIndex::Read read = ClientIndex::read(indexPath(), folder(), CodePage);
        QVERIFY(read.usable);
        QCOMPARE(names(read.entries), QStringList{"A.cfg"});
    }

    // The snapshot beside the index is read only while it carries the index's stamp and is
    // whole; otherwise the rows are read one by one, with the same result.
    void snapshotIsTrustedOnlyWhenStampedAndWhole() {
        write(file("A.cfg"), cfg({{"Car_Model", "Ford"}}));
        // Plays one complete run of the program: scan, wait until the index and snapshot have
        // settled, then destroy the database when the lambda ends. The checks inside return from
        // the lambda only.
        const auto settle = [this] {
            auto db = database();
            QVERIFY(scanned(*db));
            QTRY_VERIFY(db->settled());
        };
        settle();
        ClientIndex::Read read = ClientIndex::read(indexPath(), folder(), CodePage);
        QVERIFY(read.fromSnapshot);
        QCOMPARE(names(read.entries), QStringList{"A.cfg"});
        QCOMPARE(read.entries[0].text(ClientEntry::Car_Model), QStringLiteral("Ford"));
        QCOMPARE(read.search.find(0, u"fo", u"FO"), qsizetype(0));

        // Any write to the index leaves the snapshot behind.
        {
            // B.cfg has a row here but no file in the folder, so the scan in the next settle()
            // removes it again. That is why the last check of this test expects A.cfg alone.
            ClientIndex index(indexPath());
            index.store(folder(), CodePage, {entry("B.cfg", {})}, {});
            index.flush();
        }
        read = ClientIndex::read(indexPath(), folder(), CodePage);
        QVERIFY(read.usable);
        QVERIFY(!read.fromSnapshot);
        QCOMPARE(names(read.entries), (QStringList{"A.cfg", "B.cfg"}));

        // A damaged snapshot is not trusted.
        settle();
        const QString snapshot = ClientSnapshot::pathFor(indexPath());
        QFile damaged(snapshot);
        QVERIFY(damaged.open(QIODevice::ReadWrite));
        QVERIFY(damaged.seek(damaged.size() - 3));
        // Replaces one byte and keeps the size, so the damage can only be noticed from the
        // content.
        damaged.write("!");
        damaged.close();
        read = ClientIndex::read(indexPath(), folder(), CodePage);
        QVERIFY(read.usable);
        QVERIFY(!read.fromSnapshot);
        QCOMPARE(names(read.entries), QStringList{"A.cfg"});
    }

    // The second run takes the texts from the index: a file whose size and time did not
    // change is not read again (here its bytes changed behind the stamp's back).
    void warmStartAnswersFromTheIndex() {
        write(file("A.cfg"), cfg({{"Car_Model", "Ford"}}));
        // Taken before the file is rewritten, so that the old time can be put back afterwards.
        const QDateTime stamp = QFileInfo(file("A.cfg")).lastModified();
        {
            // The inner block ends the first run. The database is destroyed, and what it learned
            // is left only in the index on disk.
            auto db = database();
            QVERIFY(scanned(*db));
        }
        // Audi is as long as Ford, so the size stays the same, and with the time put back as well
        // the stamp does not change.
        write(file("A.cfg"), cfg({{"Car_Model", "Audi"}}));
        QFile a(file("A.cfg"));
        QVERIFY(a.open(QIODevice::ReadWrite));
        QVERIFY(a.setFileTime(stamp, QFileDevice::FileModificationTime));
        a.close();
        auto db = database();
        QVERIFY(scanned(*db));
        QCOMPARE(db->entries().size(), 1);
        QCOMPARE(db->entries().at(0).text(ClientEntry::Car_Model), QStringLiteral("Ford"));
        QVERIFY(db->findFirst("fo").has_value());
    }

    void unreadableFilesAreCountedAndNeverStopTheScan() {
        write(file("A.cfg"), cfg({{"Car_Model", "Ford"}}));
        // NUL bytes and an empty file both stay in the list with empty texts. They keep their
        // positions, which is why D.cfg is found at 3.
        write(file("B.cfg"), QByteArray("\0\0\0", 3));
        write(file("C.cfg"), QByteArray());
        write(file("D.cfg"), cfg({{"Car_Model", "Fiat"}}));
        auto db = database();
        QVERIFY(scanned(*db));
        QCOMPARE(db->entries().size(), 4);
        QCOMPARE(db->unreadableCount(), 2);
        QCOMPARE(*db->findFirst("f"), 0);
        QCOMPARE(*db->findAfter("A.cfg", "f"), 3);
        // The search does not wrap round to A.cfg; past the last match there is no answer.
        QVERIFY(!db->findAfter("D.cfg", "f"));
    }

    // A share that goes away gives an empty list; what is known stays for its return.
    void vanishedFolderEmptiesTheListAndKeepsTheIndex() {
        write(file("A.cfg"), cfg({{"Car_Model", "Ford"}}));
        QString name = folder();
        auto db = database(&name);
        QVERIFY(scanned(*db));
        QVERIFY(db->folderFound());
        // The database reads name through the pointer at its next scan and then meets a path that
        // does not exist.
        name = m_dir->filePath(QStringLiteral("Unplugged"));
        QVERIFY(scanned(*db));
        QVERIFY(!db->folderFound());
        QVERIFY(db->entries().isEmpty());
        db->index().flush();
        // The row has to survive: files count as removed only when the folder was found without
        // them, not when the folder itself is missing.
        QCOMPARE(ClientIndex::read(indexPath(), folder(), CodePage).entries.size(), 1);
        name = folder();
        QVERIFY(scanned(*db));
        QCOMPARE(db->entries().size(), 1);
    }

    // While watched, a file saved by another program shows without being asked.
    void watchedFolderFollowsAnotherProgramsSave() {
        write(file("A.cfg"), cfg({{"Car_Model", "Ford"}}));
        auto db = database();
        QVERIFY(scanned(*db));
        db->watch(this);
        // Written aside and renamed, as every save of the program is.
        write(file("B.tmp"), cfg({{"Car_Model", "Opel"}}));
        // The .tmp file is not listed, so it is the rename that makes the second entry appear.
        QVERIFY(QFile::rename(file("B.tmp"), file("B.cfg")));
        // Keeps the event loop turning while it waits, which lets the change notice and the scan
        // that follows do their work.
        QTRY_COMPARE_WITH_TIMEOUT(db->entries().size(), 2, 5000);
        db->unwatch(this);
    }

    // Two programs saving the same car at the same moment: every read in between finds one
    // whole file of one of them, never a torn or mixed one.
    void twoProgramsSavingTheSameCarLeaveOneWholeFile() {
        const QString path = file("SAME.cfg");
        constexpr int Keys = 400;
        constexpr int Saves = 60;
        // Runs in a forked child and must not return into the test. _exit leaves at once, without
        // the destructors and exit handlers of the copied process, and its code tells the parent
        // whether each save worked.
        const auto saver = [&path](char letter) {
            for (int round = 0; round < Saves; ++round) {
                Key_Store store(CodePage);
                // Opens whatever file is there, which may hold the other program's values, so all
                // 400 keys have to be set anew for the result to be of one letter.
                store.Store_Open_Or_New(path);
                for (int k = 0; k < Keys; ++k)
                    store.Store_Set(QStringLiteral("Key_%1").arg(k),
                                    QString(QLatin1Char(letter)).repeated(20));
                if (!store.Store_Save(path))
                    _exit(1);
            }
            _exit(0);
        };
        QList<pid_t> children;
        for (char letter : {'a', 'b'}) {
            const pid_t pid = fork();
            QVERIFY(pid >= 0);
            if (pid == 0)
                saver(letter);
            children << pid;
        }
        int reads = 0;
        int running = int(children.size());
        while (running > 0) {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly)) {
                const QByteArray bytes = f.readAll();
                if (!bytes.isEmpty()) {
                    ++reads;
                    // One line for each key, so a file cut short would have fewer.
                    QCOMPARE(bytes.count('\n'), Keys);
                    // Neither letter occurs in the key names or the braces, so a whole file holds
                    // exactly 400 * 20 = 8000 of one letter.
                    const bool allA = bytes.count('a') == Keys * 20;
                    const bool allB = bytes.count('b') == Keys * 20;
                    QVERIFY2(allA != allB, "a mixed file");
                }
            }
            for (pid_t &pid : children) {
                int status = 0;
                // WNOHANG returns at once while the child still runs, so the file goes on being
                // read between the saves.
                if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid) {
                    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
                    // Zero marks the child as collected. The pid > 0 test above then keeps waitpid
                    // from being called with 0, which would ask for any child of the process
                    // group.
                    pid = 0;
                    --running;
                }
            }
        }
        // Without this, a run that never managed to read the file would pass with nothing checked.
        QVERIFY(reads > 0);
    }

    void typedTextNeverReachesTheIndexAsSql() {
        // The quote would end the string if the text were pasted into a statement. The last check
        // finds the row, so the table is still there.
        write(file("A.cfg"), cfg({{"Car_Model", "x'); DROP TABLE clients; --"}}));
        auto db = database();
        QVERIFY(scanned(*db));
        QVERIFY(db->findFirst("x'); drop").has_value());
        // As a wildcard this would match the entry; as plain text it matches nothing.
        QVERIFY(!db->findFirst("%").has_value());
        db->index().flush();
        QCOMPARE(ClientIndex::read(indexPath(), folder(), CodePage).entries.size(), 1);
    }
};

QTEST_GUILESS_MAIN(ClientsDatabaseTest)
#include "tst_clientsdatabase.moc"
