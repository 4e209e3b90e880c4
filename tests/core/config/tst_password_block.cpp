/*
 * Runs password and service-time data out through their encoders, into a simulated ECU and back
 * through their decoders, then checks the text file in which passwords are remembered. Passwords
 * are written with command 56 and read with 50, service times with 57 and 51; writeTo and replyOf
 * carry both. The file tests work on the stored text itself as well as through PasswordMemory,
 * because what lies on disk matters as much as the answers. Each test builds its own simulator or
 * temporary folder, so none depends on what another left behind.
 */
#include "EcuSimulator.h"
#include "config/Configuration_Class.h"
#include "config/PasswordBlock.h"
#include "config/PasswordMemory.h"
#include "config/ServiceTime.h"
#include "link/Frame.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Pads on the right with 0xFF up to length, which is how unused bytes of the password block look.
// Callers pass a length no shorter than the bytes: "abc" padded to 8 gains five fillers, while a
// 56-character note padded to 56 gains none.
QByteArray filled(QByteArray bytes, int length) {
    bytes.append(QByteArray(length - bytes.size(), char(0xFF)));
    return bytes;
}

// The reply the simulated ECU gives to a read of command.
QByteArray replyOf(EcuSimulator &sim, int command) {
    // The request body is the command byte twice, so a read of 50 carries 0x32 0x32.
    const QByteArray request =
        Frame::make(Frame::EcuAddress, std::uint8_t(command), QByteArray(2, char(command)));
    // The simulator may answer in several pieces; they are joined in order because the decoders
    // expect one continuous reply.
    QByteArray reply;
    for (const EcuSimulator::Reply &r : sim.receive(request))
        reply += r.bytes;
    return reply;
}

// A bulk write as the link sends it: the frame, after its length announcement.
void writeTo(EcuSimulator &sim, int command, const QByteArray &payload) {
    // The announced length is the payload plus three. A 64-byte password block gives 67, sent high
    // byte first as 0x00 0x43.
    const int length = int(payload.size()) + 3;
    sim.receive(Frame::make(Frame::EcuAddress, 35,
                            QByteArray().append(char(length >> 8)).append(char(length & 0xFF))));
    // Must follow the announcement on the same simulator, since the two frames together make up
    // one write.
    sim.receive(Frame::make(Frame::EcuAddress, std::uint8_t(command), payload));
}

} // namespace

// Qt Test runs the private slots in order of declaration. A slot whose name ends in _data fills
// the table for the slot of the same name, which then runs once per row.
class TestPasswordBlock : public QObject {
    Q_OBJECT
private slots:
    // The number of slashes tells which field follows: one before the name, two before the phone,
    // three before the comments. An empty field leaves out its slashes too, so "phone only" gives
    // the date, two slashes and 555.
    void noteRoundTrip_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("comments");
        QTest::addColumn<QString>("note");
        QTest::newRow("nothing") << ""
                                 << ""
                                 << ""
                                 << "15.12.2026";
        QTest::newRow("name only") << "A"
                                   << ""
                                   << ""
                                   << "15.12.2026/A";
        QTest::newRow("phone only") << ""
                                    << "555"
                                    << ""
                                    << "15.12.2026//555";
        QTest::newRow("comments only") << ""
                                       << ""
                                       << "c"
                                       << "15.12.2026///c";
        // Comments come last in the note, so a slash inside them does not end anything and "x/y"
        // survives the round trip.
        QTest::newRow("name and comments") << "Ann"
                                           << ""
                                           << "x/y"
                                           << "15.12.2026/Ann///x/y";
        QTest::newRow("all") << "Ann"
                             << "555"
                             << "one\r\ntwo"
                             << "15.12.2026/Ann//555///one\r\ntwo";
        // The fullest note that fits: 20 + 10 + 10 characters and 1 + 2 + 3 slashes make the 46
        // shared ones, and with the ten of the date they fill the 56-byte note area exactly,
        // leaving no filler.
        QTest::newRow("46 shared") << QString(20, u'n') << QString(10, u'p') << QString(10, u'c')
                                   << "15.12.2026/" + QString(20, u'n') + "//" + QString(10, u'p') +
                                          "///" + QString(10, u'c');
    }
    void noteRoundTrip() {
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(QString, comments);
        QFETCH(QString, note);
        // The initialisers go in the order password, date, name, phone, comments.
        PasswordBlock block{QStringLiteral("abc"), QStringLiteral("15.12.2026"), name, phone,
                            comments};
        QVERIFY(block.isEncodable());
        QCOMPARE(block.noteText(), note);
        const QByteArray bytes = block.payload();
        // The layout is fixed: 8 bytes of password, then 56 bytes of note, both in Latin-1 and
        // padded with 0xFF.
        QCOMPARE(bytes.size(), 64);
        QCOMPARE(bytes.left(8), filled("abc", 8));
        QCOMPARE(bytes.mid(8), filled(note.toLatin1(), 56));
        // Decoding must give back the whole block, which also shows that the fillers do not end up
        // in the texts.
        QCOMPARE(PasswordBlock::fromBlock(bytes), block);
    }

    // Each row breaks one rule of the block. The password has 8 bytes, so nine characters are one
    // too many, and 0xFF cannot be part of it because it would look like padding.
    void badInputIsRefused_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("comments");
        QTest::newRow("nine characters") << "123456789"
                                         << ""
                                         << ""
                                         << "";
        QTest::newRow("filler character") << QString(QChar(0xFF)) << ""
                                          << ""
                                          << "";
        // Slashes separate the fields of the note, so one inside a name or phone could not be told
        // from a separator.
        QTest::newRow("slash in name") << "pw"
                                       << "a/b"
                                       << ""
                                       << "";
        QTest::newRow("slash in phone") << "pw"
                                        << ""
                                        << "1/2"
                                        << "";
        // One character more than the largest note accepted above: 20 + 10 + 11 plus six slashes
        // is 47, and with the date 57 bytes for an area of 56.
        QTest::newRow("47 shared")
            << "pw" << QString(20, u'n') << QString(10, u'p') << QString(11, u'c');
    }
    void badInputIsRefused() {
        QFETCH(QString, password);
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(QString, comments);
        // The date comes from today() in every row, so the rows differ in the other four fields
        // alone.
        const PasswordBlock block{password, PasswordBlock::today(), name, phone, comments};
        QVERIFY(!block.isEncodable());
    }

    // Bytes that are not text are dropped and the characters around them close up. A 0xFF in the
    // middle of a field is dropped as well and does not end it, so 5, 0xFF, 5 reads as "55".
    void garbledBlockShowsWhatItCan() {
        // The literals are split after each escape because the next character is itself a hex
        // digit; written together, \x01 and c would be read as one number.
        QByteArray bytes = filled("ab\x01"
                                  "c",
                                  8);
        bytes += filled(QByteArray("15.12.2026/Jo\x02"
                                   "e//5\xFF"
                                   "5"),
                        56);
        const PasswordBlock block = PasswordBlock::fromBlock(bytes);
        QCOMPARE(block.password, QStringLiteral("abc"));
        QCOMPARE(block.name, QStringLiteral("Joe"));
        QCOMPARE(block.phone, QStringLiteral("55"));
        // A short or empty reply decodes to nothing without reading past its end.
        QCOMPARE(PasswordBlock::fromReply(QByteArray("\x1d\x32")), PasswordBlock{});
    }

    void simulatorStoresWhatIsWritten() {
        EcuSimulator sim;
        // Before anything is written the ECU's block must decode to an empty password, so the
        // match at the end of the test can come only from the write.
        QCOMPARE(PasswordBlock::fromReply(replyOf(sim, 50)).password, QString());
        const PasswordBlock block{QStringLiteral("abc"), QStringLiteral("15.12.2026"),
                                  QStringLiteral("A"), QString(), QString()};
        writeTo(sim, 56, block.payload());
        QCOMPARE(sim.password(), block.payload());
        // Spelled out by hand so that the padding is checked without the help of filled().
        QCOMPARE(sim.password().left(8), QByteArray("abc\xFF\xFF\xFF\xFF\xFF"));
        QCOMPARE(PasswordBlock::fromReply(replyOf(sim, 50)), block);
    }

    // Zero hours and the largest interval mark the ends of the range. 32000 hours are 1920000
    // minutes, which no longer fit in 16 bits, so the remaining time has to be kept wider than the
    // hours.
    void serviceTimeRoundTrip_data() {
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("speed");
        QTest::addColumn<bool>("block");
        QTest::newRow("100 h") << 100 << 40 << false;
        QTest::newRow("nothing set") << 0 << 60 << false;
        QTest::newRow("blocked") << 10 << 5 << true;
        QTest::newRow("largest") << 32000 << 200 << true;
        // Here the low byte of the hours and the speed are both 0xFF, the value that means filler
        // in the password block; in this payload it must be kept as a number.
        QTest::newRow("low byte 255") << 255 << 255 << false;
    }
    void serviceTimeRoundTrip() {
        QFETCH(int, hours);
        QFETCH(int, speed);
        QFETCH(bool, block);
        EcuSimulator sim;
        Configuration_Class sent;
        sent.ST_Set = hours;
        sent.ST_Speed = speed;
        sent.ST_Block_Gas = block;
        // Starts the interval before the payload is built. The simulator must then show the full
        // time as remaining, in minutes: 100 hours become 6000.
        ServiceTime::set(sent);
        writeTo(sim, 57, ServiceTime::payload(sent));
        QCOMPARE(int(sim.serviceTime().setHours), hours);
        QCOMPARE(int(sim.serviceTime().remainingMinutes), hours * 60);
        QCOMPARE(sim.serviceTime().blockGas, block);

        // A fresh record, so the values compared below can come only from the decoded reply.
        Configuration_Class read;
        QVERIFY(ServiceTime::decode(replyOf(sim, 51), read));
        QCOMPARE(read.ST_Set, hours);
        QCOMPARE(read.ST_Speed, speed);
        QCOMPARE(read.ST_Remains, hours * 60);
        QCOMPARE(read.ST_Block_Gas, block);
        // Ten zero bytes are not a service-time reply, and decode has to say so by returning
        // false.
        QVERIFY(!ServiceTime::decode(QByteArray(10, '\0'), read));
    }

    void mileageCoupling() {
        Configuration_Class c;
        c.ST_Set = 200;
        c.ST_Speed = 40;
        // Mileage is hours times speed, 200 * 40 = 8000, and hoursForMileage goes the other way,
        // 10000 / 50 = 200. With speed 0 there is nothing to divide by, so the answer is -1.
        QCOMPARE(ServiceTime::mileage(c), 8000);
        QCOMPARE(ServiceTime::hoursForMileage(10000, 50), 200);
        QCOMPARE(ServiceTime::hoursForMileage(10000, 0), -1);
        // No minutes left of a 200-hour interval counts as expired. After clear the same record
        // must not count as expired, and its gas block must be off.
        c.ST_Remains = 0;
        QVERIFY(ServiceTime::expired(c));
        ServiceTime::clear(c);
        QVERIFY(!ServiceTime::expired(c));
        QVERIFY(!c.ST_Block_Gas);
    }

    // The speed and mileage editors set the hours; without a speed the hours stay.
    void mileageEditsSetTheHours_data() {
        QTest::addColumn<int>("mileage");
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("hours");
        QTest::newRow("10000 km at 50") << 10000 << 50 << 200;
        // The division drops the fraction: 10030 / 40 is 250.75 and gives 250, and in the next row
        // 30 / 40 gives 0.
        QTest::newRow("rounded down") << 10030 << 40 << 250;
        QTest::newRow("less than an hour") << 30 << 40 << 0;
        QTest::newRow("speed 0 keeps the hours") << 10000 << 0 << 7;
        // 6400000 / 5 would be 1280000 hours, so the result is held at 32000.
        QTest::newRow("beyond the largest interval") << 6400000 << 5 << 32000;
    }
    void mileageEditsSetTheHours() {
        QFETCH(int, mileage);
        QFETCH(int, speed);
        QFETCH(int, hours);
        Configuration_Class c;
        // A starting value that no other row expects; finding 7 afterwards shows that the hours
        // were left alone.
        c.ST_Set = 7;
        ServiceTime::applyMileage(c, mileage, speed);
        QCOMPARE(c.ST_Set, hours);
        QCOMPARE(c.ST_Speed, speed);
        // The largest interval at the highest speed still shows its true mileage.
        c.ST_Set = ServiceTime::MaxHours;
        c.ST_Speed = ServiceTime::MaxSpeed;
        QVERIFY(ServiceTime::mileage(c) <= ServiceTime::MaxMileage);
        // Remaining minutes are shown as decimal hours, so 90 reads 1.50 and not 1:30.
        QCOMPARE(ServiceTime::remainsText(90), QStringLiteral("1.50"));
    }

    // Fills a file with one foreign entry and three older forms, adds two new passwords, and
    // expects five to be recognised while the file's text gives none of them away. The checks
    // themselves change the file, so the text is read after them.
    void rememberedPasswordsHoldNoSecret() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Passwords.txt"));
        {
            // The inner block closes the file, and so flushes it, before PasswordMemory opens the
            // same path.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Another PC's entry, and the forms of older files: salted per entry, an unsalted
            // hash (the store cut it to the key width) and a plain password.
            file.write("OTHERKEY                      2020.01.01 10:00:00 {kept}\r\n");
            file.write(PasswordMemory::entrySaltedKey(QStringLiteral("salted"),
                                                      QByteArray("\x01\x02\x03\x04\x05\x06"))
                           .toLatin1() +
                       " 2023.01.01 10:00:00 {per entry}\r\n");
            file.write(PasswordMemory::legacyHash(QStringLiteral("hashed")).left(29).toLatin1() +
                       " 2021.01.01 10:00:00 {old hash}\r\n");
            file.write("plain                         2022.01.01 10:00:00 {old entry}\r\n");
        }
        PasswordMemory memory(path);
        QVERIFY(!memory.isRemembered(QStringLiteral("nope")));
        QVERIFY(memory.remember(QStringLiteral("secret1"), QStringLiteral("note")));
        QVERIFY(memory.remember(QStringLiteral("secret2"), QStringLiteral("note")));
        // The last three are known from their old forms alone. A successful check also rewrites
        // such an entry, which the text read further down relies on.
        for (const char *password : {"secret1", "secret2", "salted", "hashed", "plain"})
            QVERIFY2(memory.isRemembered(QLatin1String(password)), password);
        // Used old-form entries were rewritten; still remembered afterwards.
        QVERIFY(memory.isRemembered(QStringLiteral("plain")));
        QVERIFY(memory.isRemembered(QStringLiteral("salted")));
        QVERIFY(!memory.isRemembered(QStringLiteral("secret3")));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // An entry that matched no password stays in the file, and rewritten entries keep the note
        // in braces.
        QVERIFY(text.contains("OTHERKEY"));
        QVERIFY(text.contains("{old entry}"));
        QVERIFY(text.contains("{per entry}"));
        for (const char *secret : {"secret1", "secret2", "salted", "hashed", "plain"}) {
            QVERIFY2(!text.toLower().contains(secret), secret);
            // Compares the first 20 characters of the hash, fewer than the 29 that an old entry
            // held.
            QVERIFY(!text.toLower().contains(
                PasswordMemory::legacyHash(QLatin1String(secret)).left(20).toLatin1()));
        }
        // One salt for the whole file, so a check is one derivation whatever the file holds;
        // each key fits the file's key width whole.
        int passwords = 0;
        int salts = 0;
        for (const QByteArray &line : text.split('\n')) {
            if (line.startsWith("PF16$")) {
                ++passwords;
                // The space after the key stands at index 29, so the key including its PF16$
                // prefix takes up exactly 29 characters.
                QCOMPARE(line.indexOf(' '), 29);
            }
            salts += line.startsWith("PS$") ? 1 : 0;
            QVERIFY(!line.startsWith("PB"));
        }
        // Two remembered passwords and three rewritten ones; the OTHERKEY line is not counted, as
        // its prefix is different.
        QCOMPARE(passwords, 5);
        QCOMPARE(salts, 1);
    }

    // A damaged salt entry cannot check the keys made with it; the next remember starts anew.
    void damagedSaltStartsAnew() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Passwords.txt"));
        PasswordMemory memory(path);
        QVERIFY(memory.remember(QStringLiteral("first"), QString()));
        QFile file(path);
        // ReadWrite keeps the present contents, which are needed for the edit.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray text = file.readAll();
        const qsizetype salt = text.indexOf("PS$");
        QVERIFY(salt >= 0);
        text[salt + 3] = '1'; // not a base32 letter
        // Shrinking the file also moves the position back to 0, so the write starts at the
        // beginning instead of after the old length.
        file.resize(0);
        file.write(text);
        // Closing flushes the damaged text to disk, where memory has to find it.
        file.close();

        // This is the same object that stored the password a moment ago, so it must go by the file
        // as it is now and not by a salt kept from before.
        QVERIFY(!memory.isRemembered(QStringLiteral("first")));
        QVERIFY(memory.remember(QStringLiteral("second"), QString()));
        QVERIFY(memory.isRemembered(QStringLiteral("second")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The new salt takes the place of the damaged one; a second salt line would leave it open
        // which one a key belongs to.
        QCOMPARE(file.readAll().count("PS$"), 1);
    }

    void unreadableFileIsNotOverwritten() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Passwords.txt"));
        QVERIFY(QDir().mkpath(path)); // a folder where the file should be
        PasswordMemory memory(path);
        // A folder cannot be opened as a file, so the check answers no. remember must then fail
        // too and leave the folder in place, since writing without having read would lose existing
        // entries.
        QVERIFY(!memory.isRemembered(QStringLiteral("abc")));
        QVERIFY(!memory.remember(QStringLiteral("abc"), QString()));
        QVERIFY(QFileInfo(path).isDir());
    }
};

// Runs the tests without a GUI application. The moc output is included below because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPasswordBlock)
#include "tst_password_block.moc"
