/*
 * Tests how the record becomes bytes and bytes become the record again, without a link: full
 * writes, change lists, parameter replies and car numbers with the file names made from them.
 * Fixture answers the transfer's host callbacks itself and notes what was asked for.
 * Param_Block_Length() or Build_Change_List() has to run before Collect_Params(), since they
 * choose the parameters it will encode. The last slots follow an edit through ConfigTransmitNow,
 * from the delay and the editor locks to one change request and the release of the locks.
 */
#include "config/CarFileName.h"
#include "config/Catalogues.h"
#include "config/ConfigTransfer.h"
#include "link/TemperatureTable.h"
#include "config/ConfigTransmitNow.h"
#include "config/Configuration_Class.h"
#include "config/EditorLockSet.h"
#include "config/ParamLists.h"
#include "link/CommandSet.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A transfer with its record, catalogues and a remembered file name the test can see.
struct Fixture {
    Configuration_Class config;
    Catalogues catalogues;
    ConfigTransfer transfer{config, catalogues};
    // The tests do not depend on the values in the table, just on one being there.
    TemperatureTable temperatures = TemperatureTable::fromBytes(QByteArray(2048, '\x01'));
    QString fileName;
    QString folder;
    QStringList carFilesRead;
    int serviceFlags = 0;

    explicit Fixture(int versionCode = 420) {
        transfer.codec().setTemperatureTable(&temperatures);
        config.Version_Code = versionCode;
        config.Program_Date = QStringLiteral("2015.01.01");
        auto &host = transfer.host();
        host.cfgFileName = [this] { return fileName; };
        host.setCfgFileName = [this](const QString &name) { fileName = name; };
        host.cfgFilePath = [this] { return folder; };
        // Parses nothing: it notes the path and leaves a mark in Car_Model that shows the callback
        // was used.
        host.readCarAndOwner = [this](const QString &path) {
            carFilesRead << path;
            config.Car_Model = QStringLiteral("from file");
        };
        // Hands the flags over and clears them in one step, so a pending action is sent once.
        host.takeServiceFlags = [this] { return std::exchange(serviceFlags, 0); };
    }
};

// Builds an 11-byte reply: two leading bytes, the number in 8 bytes and the checksum. Short
// numbers are filled up with 255 and longer ones are cut.
QByteArray carNumberReply(const QByteArray &chars) {
    QByteArray reply;
    reply.append(char(29)).append(char(52)).append(chars.leftJustified(8, char(255), true));
    reply.append(char(0)); // checksum: not looked at by the decoder
    return reply;
}
} // namespace

class TestConfigTransfer : public QObject {
    Q_OBJECT
private slots:
    // A temperature cannot be encoded without the table, so the ECU keeps its own value.
    void temperatureParametersStayOutWithoutATable() {
        Fixture f(420);
        f.transfer.codec().setTemperatureTable(nullptr);
        // The 4.20 list has 59 parameters. One of them is left out here, so the length is 3 * 58 +
        // 3 = 177.
        QCOMPARE(f.transfer.Param_Block_Length(), 177);
        QVERIFY(!f.transfer.collectorList().contains(110));
        // A length of 3 is a frame without any entry. With the table the same call gives 6, which
        // is one entry more.
        QCOMPARE(f.transfer.Build_Change_List(110), 3);
        f.transfer.codec().setTemperatureTable(&f.temperatures);
        // Setting another table empties the list, because it was chosen under the old conditions.
        QVERIFY(f.transfer.collectorList().isEmpty());
        QCOMPARE(f.transfer.Build_Change_List(110), 6);
    }

    void fullWriteFrameFor420() {
        Fixture f(420);
        CommandSet commands;
        // This call also fills the list of parameters to collect, so it cannot be moved below
        // Collect_Params().
        commands.WriteLength = f.transfer.Param_Block_Length();
        QCOMPARE(commands.WriteLength, 180);
        QCOMPARE(f.transfer.collectorList().size(), 59);
        QVERIFY(!f.transfer.Config_Sent());
        const Request write = commands.Write_Params(29, f.transfer.Collect_Params());
        // The flag is raised when the parameters are collected; no answer from the ECU is needed.
        QVERIFY(f.transfer.Config_Sent());
        QCOMPARE(write.frame.size(), 180);
        // This 59 is the command number and merely equals the number of parameters at 4.20;
        // firmware with 70 parameters sends the same command.
        QCOMPARE(quint8(write.frame[1]), 59);
        QCOMPARE(quint8(write.frame[2]), 65);
        // Entries start at byte 2 and take three bytes each, so the last of the 59 begins at 2 + 3
        // * 58 = 176.
        QCOMPARE(quint8(write.frame[2 + 3 * 58]), 123);
    }

    // Changing 69 brings nine other parameters along: 3 * 10 + 3 = 33 bytes. The changed code
    // comes first and the rest are not sorted, so the order is part of the check.
    void changeOfOffsetIsOneFrame() {
        Fixture f;
        CommandSet commands;
        commands.WriteLength = f.transfer.Build_Change_List(69);
        const Request write = commands.Write_Params(29, f.transfer.Collect_Params());
        QCOMPARE(write.frame.size(), 33);
        QByteArray codes;
        for (int i = 2; i < 32; i += 3)
            codes.append(write.frame[i]);
        QCOMPARE(codes, QByteArray::fromHex("45484a4c4d4b4e574344"));
    }

    // The pending flags go out as an extra entry behind the one for 129: code 36, then 0, then the
    // flags 4. Collecting takes them from the host, which is left with 0.
    void clearDateCarriesPendingServiceActions() {
        Fixture f;
        f.serviceFlags = 0x04;
        f.transfer.Build_Change_List(129);
        const QByteArray entries = f.transfer.Collect_Params();
        QCOMPARE(entries.size(), 6);
        QCOMPARE(entries.mid(3), QByteArray::fromHex("240004"));
        QCOMPARE(f.serviceFlags, 0);
    }

    void readWalk() {
        Fixture f(420);
        f.fileName = "AB.cfg";
        QSignalSpy decoded(&f.transfer, &ConfigTransfer::paramBlockDecoded);
        QByteArray reply = QByteArray::fromHex("1d35");
        // The reply contains no codes, just pairs of values, so it must be built from the same
        // list and in the same order as the decoder uses.
        const QList<int> list = ParamLists::Param_Block_List(f.config);
        for (int code : list) {
            if (code == 95)
                reply.append(char(128)).append(char(9)); // PG_Time 0, PG_Delay 9
            else if (code == 101)
                reply.append(char(3)).append(char(6)); // third injector type, 6 cylinders
            else
                reply.append(char(0)).append(char(0));
        }
        reply.append(char(0));
        QVERIFY(f.transfer.Decode_Param_Block(reply));
        QCOMPARE(f.config.PG_Time, 0);
        QCOMPARE(f.config.PG_Delay, 9);
        QCOMPARE(f.config.Inject_Type, QString("ANOTHER"));
        QCOMPARE(f.config.Inject_Num, 6);
        // The pair for the divider was zero, which is no valid position, so the catalogue text
        // becomes "Error".
        QCOMPARE(f.config.RPM_Divider, QString("Error"));
        // A file name was set at the start, and the complete read then marks it as known.
        QVERIFY(f.transfer.File_Name_Known());
        QCOMPARE(decoded.count(), 1);
    }

    void shortReplyDecodesOnlyWhatItHolds() {
        Fixture f(420);
        f.config.Inject_Num = 4;
        // Pairs for 65..100 only, then the checksum: 101 must not be read from the checksum.
        QByteArray reply = QByteArray::fromHex("1d35");
        // Gives 36 pairs, so the reply is 2 + 72 + 1 = 75 bytes long and ends before the pair for
        // 101.
        for (int code = 65; code <= 100; ++code)
            reply.append(char(0)).append(char(0));
        reply.append(char(7));
        // A partial read reports false and must not mark the file name as known, or an automatic
        // save could follow it.
        QVERIFY(!f.transfer.Decode_Param_Block(reply));
        QCOMPARE(f.config.Inject_Num, 4);
        QVERIFY(!f.transfer.File_Name_Known());
    }

    // Both values in the first byte mean that the ECU holds no car number.
    void carNumberReplyWithoutNumber_data() {
        QTest::addColumn<int>("firstByte");
        QTest::newRow("255") << 255;
        QTest::newRow("0") << 0;
    }
    void carNumberReplyWithoutNumber() {
        QFETCH(int, firstByte);
        Fixture f;
        f.config.Car_Num = "OLD";
        f.fileName = "OLD.cfg";
        QByteArray chars(8, char(255));
        chars[0] = char(firstByte);
        // A character in the second place shows that the first byte alone decides.
        chars[1] = 'X';
        f.transfer.decodeCarNumber(carNumberReply(chars));
        // The old number and file name must go, or the settings of one car would be filed under
        // another.
        QVERIFY(f.config.Car_Num.isEmpty());
        QVERIFY(f.fileName.isEmpty());
    }

    void carNumberSelectsItsFile() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Fixture f;
        f.folder = dir.path();
        f.config.Car_Model = "stale";
        QSignalSpy decoded(&f.transfer, &ConfigTransfer::carNumberDecoded);
        // The length is given because of the zero byte inside the text. The number ends at that
        // byte, so "zz" is dropped.
        f.transfer.decodeCarNumber(carNumberReply(QByteArray("AB12\0zz", 7)));
        QCOMPARE(f.config.Car_Num, QString("AB12"));
        QCOMPARE(f.fileName, QString("AB12.cfg"));
        // No such file exists yet: the old car data is cleared and the reader is not called.
        QVERIFY(f.config.Car_Model.isEmpty());
        QVERIFY(f.carFilesRead.isEmpty());
        QCOMPARE(decoded.count(), 1);

        QFile file(QDir(dir.path()).filePath("AB12.cfg"));
        // An empty file is enough, as its existence alone decides whether the reader is called.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        f.transfer.decodeCarNumber(carNumberReply("AB12"));
        QCOMPARE(f.carFilesRead, QStringList{file.fileName()});
        QCOMPARE(f.config.Car_Model, QString("from file"));
    }

    // The record keeps the number exactly as the ECU sent it; only the file name is changed. In
    // "../../x" the leading dots and both slashes become underscores, while the inner dots stay.
    void unsafeCarNumberStaysForTheEcu() {
        QTemporaryDir dir;
        Fixture f;
        f.folder = dir.path() + "/Config";
        f.transfer.decodeCarNumber(carNumberReply("../../x"));
        QCOMPARE(f.config.Car_Num, QString("../../x"));
        QCOMPARE(f.fileName, QString("___.._x.cfg"));
        // The comparison has to allow for the replaced characters. Otherwise the altered name
        // would count as a new number and be written to the ECU.
        QVERIFY(!f.transfer.carNumberDiffersFromFile());
        CommandSet commands;
        commands.WriteLength = 11;
        const Request write = commands.Write_Car_Num(29, f.transfer.carNumberPayload());
        // Seven characters and one 255 fill the 8 bytes.
        QCOMPARE(write.frame.mid(2, 8), QByteArray("../../x\xff"));
    }

    void carNumberWrite() {
        Fixture f;
        f.config.Car_Num = "AB";
        CommandSet commands;
        // Two leading bytes, 8 for the number and one checksum make 11.
        commands.WriteLength = 11;
        const Request write = commands.Write_Car_Num(29, f.transfer.carNumberPayload());
        QCOMPARE(write.frame.mid(2, 8), QByteArray::fromHex("4142ffffffffffff"));
    }

    void carNumberFollowsChosenFile() {
        Fixture f;
        f.config.Car_Num = "AB";
        f.fileName = "AB.cfg";
        QVERIFY(!f.transfer.carNumberDiffersFromFile());
        f.fileName = "CD9.cfg";
        QVERIFY(f.transfer.carNumberDiffersFromFile());
        f.transfer.takeCarNumberFromFile();
        QCOMPARE(f.config.Car_Num, QString("CD9"));
    }

    // Saving needs a known file name and a configuration that has been encoded for sending.
    // Building a single parameter is enough for the second condition.
    void autoSaveNeedsBothFlags() {
        Fixture f;
        QVERIFY(!f.transfer.autoSaveDue());
        f.transfer.setFileNameKnown(true);
        QVERIFY(!f.transfer.autoSaveDue());
        f.transfer.Build_Param(65);
        QVERIFY(f.transfer.autoSaveDue());
    }

    void safeFileNames_data() {
        QTest::addColumn<QString>("carNum");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("plain") << "AB123"
                               << "AB123.cfg";
        QTest::newRow("empty") << ""
                               << "";
        // Both dots count as trailing, so none is left that could point to the parent folder.
        QTest::newRow("parent") << ".."
                                << "__.cfg";
        QTest::newRow("separators") << "a/b\\c"
                                    << "a_b_c.cfg";
        QTest::newRow("control") << QString("a\tb\x01") << "a_b_.cfg";
        QTest::newRow("refused") << "a:b*?\"<>|"
                                 << "a_b______.cfg";
        // Each trailing dot or blank is replaced by itself, even though ".cfg" follows.
        QTest::newRow("trailing dot and blank") << "AB. "
                                                << "AB__.cfg";
        // Windows reserves device names in upper and lower case and with an extension, so an
        // underscore is put in front.
        QTest::newRow("device") << "con"
                                << "_con.cfg";
        // The part before the first dot decides, so an extra extension does not free the name.
        QTest::newRow("device with dot") << "LPT1.x"
                                         << "_LPT1.x.cfg";
        // Starting with a device name is not enough; the whole part before the dot has to match.
        QTest::newRow("not a device") << "CONE"
                                      << "CONE.cfg";
        QTest::newRow("inner dots kept") << "A.B"
                                         << "A.B.cfg";
    }
    void safeFileNames() {
        QFETCH(QString, carNum);
        QFETCH(QString, fileName);
        QCOMPARE(CarFileName::fileNameFor(carNum), fileName);
        if (!fileName.isEmpty()) {
            QVERIFY(CarFileName::isSafeFileName(fileName));
            const QString folder = QStringLiteral("/base/Config");
            // The path must end directly in the folder, so no part of the number may act as a path
            // of its own. The folder need not exist for this.
            QCOMPARE(QFileInfo(QDir(folder).filePath(fileName)).absolutePath(), folder);
        }
    }

    void transmitNowSendsOneChangeForTwoEdits() {
        Fixture f;
        EditorLockSet locks;
        ConfigTransmitNow now(locks);
        bool allowed = true;
        now.setConditions([&] { return allowed; }, [] { return true; });
        QSignalSpy requested(&now, &ConfigTransmitNow::changeRequested);
        // Plays the part of the program: the request is turned into a change list, which is
        // checked below.
        QObject::connect(&now, &ConfigTransmitNow::changeRequested, &f.transfer,
                         [&](int code) { f.transfer.Build_Change_List(code); });

        QVERIFY(now.Transmit_Change(72));
        QVERIFY(now.Timer_Transmit_Now().isActive());
        QCOMPARE(now.Timer_Transmit_Now().interval(), 700);
        // During the delay the other parameters are locked, but the one being edited stays open so
        // that editing can go on.
        QVERIFY(locks.isLocked(73));
        QVERIFY(!locks.isLocked(72));
        QVERIFY(now.Transmit_Change(72)); // within 700 ms: restarts the delay
        QCOMPARE(requested.count(), 0);

        // Called directly instead of waiting 700 ms. Both edits end in one request.
        now.onTransmitNowTimer();
        QCOMPARE(requested.count(), 1);
        QCOMPARE(requested.first().first().toInt(), 72);
        QCOMPARE(f.transfer.collectorList(), (QList<int>{72, 75}));
        QVERIFY(!now.Timer_Transmit_Now().isActive());
        QVERIFY(now.Timer_Transmit_Save().isActive());
        QCOMPARE(now.Timer_Transmit_Save().interval(), 1000);
        // Once the request is out the edited parameter is locked too, and it stays so until the
        // save timer has run.
        QVERIFY(locks.isLocked(72));
        QVERIFY(locks.isLocked(73));

        // Ends the cycle: the locks are released and no second request is sent.
        now.onTransmitSaveTimer();
        QVERIFY(!locks.anyLocked());
        QCOMPARE(requested.count(), 1);
    }

    void transmitNowOffSendsNothing() {
        EditorLockSet locks;
        ConfigTransmitNow now(locks);
        now.setConditions([] { return false; }, [] { return true; });
        QSignalSpy requested(&now, &ConfigTransmitNow::changeRequested);
        QVERIFY(!now.Transmit_Change(72));
        QVERIFY(!now.Timer_Transmit_Now().isActive());
        QVERIFY(!locks.anyLocked());
        // The Errors tab sends whatever the setting says.
        QVERIFY(now.Transmit_Change_Always(131));
        // The lock shows that this call did start a cycle for 131. The request itself still waits
        // for the delay.
        QVERIFY(locks.isLocked(72));
        QCOMPARE(requested.count(), 0);
    }

    void transmitNowRealTimers() {
        EditorLockSet locks;
        ConfigTransmitNow now(locks);
        now.setConditions([] { return true; }, [] { return true; });
        // Short times, 10 ms for sending and 20 ms for saving, keep the test quick while the real
        // timers run.
        now.setIntervals(10, 20);
        QSignalSpy requested(&now, &ConfigTransmitNow::changeRequested);
        QSignalSpy lockChanges(&locks, &EditorLockSet::changed);
        now.Transmit_Change(95);
        now.Transmit_Change(95);
        // Runs the event loop until the signal arrives; the 2000 ms are just an upper limit.
        QVERIFY(requested.wait(2000));
        QCOMPARE(requested.count(), 1);
        QTRY_VERIFY(!locks.anyLocked());
        // Checked again after both timers have run out, since a second request would show up by
        // then.
        QCOMPARE(requested.count(), 1);
    }
};

// The timer test needs the event loop that this QCoreApplication provides.
QTEST_GUILESS_MAIN(TestConfigTransfer)
#include "tst_config_transfer.moc"
