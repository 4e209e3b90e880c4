/*
 * Runs a whole KestroSession to check that the calibration map and the correction tables reach the
 * ECU, the configuration file and the factory state unchanged. The first two tests talk to a
 * simulated ECU through SessionBench, which logs the frames so that a test can ask what was sent
 * since a given point. The others need no connection and work on the session's own objects.
 * Transfers run asynchronously: a test starts one, waits for its command to appear, then waits for
 * live polling to resume before it compares both sides. Tests often overwrite the program's copy
 * first, so that a match can come only from the transfer.
 */
#include "SimChannelRig.h"
#include "calibration/CorrectionFactory.h"
#include "calibration/MapFrame.h"
#include "config/ConfigModel.h"
#include "link/ScriptCodes.h"
#include "session/CalibrationChannel.h"
#include "session/ConfigChannel.h"
#include "session/ConfigFileService.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "session/PasswordChannel.h"
#include "settings/Settings_Class.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// These codes are looked for in the second byte of a logged frame. An announce frame goes out
// ahead of a map write and carries that frame's length in its fourth byte.
constexpr int ReadMapCommand = 54;
constexpr int ReadCorrectionCommand = 55;
constexpr int AnnounceCommand = 35;
constexpr int WriteMapCommand = 60;
constexpr int WriteCorrectionCommand = 61;
constexpr int LiveCommand = 49;

// Correction axes other than the defaults: 10 pressure columns, 16 petrol rows, 8 volt rows.
EcuIdentity smallTablesEcu() {
    EcuIdentity identity = SimChannelRig::identityFor(QStringLiteral("6.27"));
    // 9, 15 and 7 are last indexes, each one below the count of its axis: 10, 16 and 8.
    identity.axes = {39, 400, 150, 9, 0, 1500, 15, 300, 50, 800, 100, 7};
    return identity;
}

// Nine points with rising times and uneven factors, so a lost or swapped point shows up in a
// comparison. A factor of 10000 stands for 1.00, and times are in thousandths of a millisecond.
CalibrationMap ecuMap() {
    CalibrationMap map;
    map.Petrol_Point = {0, 1500, 3000, 5000, 8000, 11000, 15000, 19000, 24000};
    map.Factor_Point = {9000, 9500, 10000, 11000, 12000, 12000, 11000, 10000, 8000};
    return map;
}

struct SessionBench {
    SessionBench()
        : sim(smallTablesEcu())
        , session(AppState(dir.path(), QStringLiteral("Demo"))) {
        session.load();
        // The simulator needs its map before the connection starts, because the connect script
        // reads it straight away.
        sim.setMap(MapFrame::payload(ecuMap()));
        // The callback captures this and appends to the log, so the bench must not be moved or
        // copied while the session can still send.
        SimChannelRig::attach(session.ecu(), sim,
                              [this](const QByteArray &frame) { frames.append(frame); });
        session.config().setWindowState([] { return true; }, [] { return true; });
    }

    QList<int> commands() const {
        QList<int> codes;
        // The cast keeps codes above 127 positive where char is signed. Each logged frame needs at
        // least two bytes for this access.
        for (const QByteArray &f : frames)
            codes << quint8(f.at(1));
        return codes;
    }
    // True once the two latest commands since the given log position are both live requests.
    // Asking for two in a row keeps a single poll, sent just before other work starts, from being
    // taken for the end of a script.
    bool pollingAfter(qsizetype from) const {
        const QList<int> codes = commands().mid(from);
        return codes.size() >= 2 && codes.last() == LiveCommand &&
               codes.at(codes.size() - 2) == LiveCommand;
    }
    // Starts the link and runs the event loop until the ECU counts as connected and three live
    // requests are logged, or gives up after 10 seconds. The tests must check the result, since
    // what follows relies on the data read while connecting.
    bool connectAndPoll() {
        session.ecu().start();
        return QTest::qWaitFor(
            [this] {
                return session.ecu().connection().EcuConnected() &&
                       commands().count(LiveCommand) >= 3;
            },
            10000);
    }

    // The order of these members matters. The session's constructor uses dir, and members are
    // destroyed in reverse, so the simulator and the frame log outlive the session that is
    // attached to them.
    QTemporaryDir dir;
    EcuSimulator sim;
    QList<QByteArray> frames;
    KestroSession session;
};

} // namespace

class TestCalibrationChannel : public QObject {
    Q_OBJECT
private slots:
    // Receive the map, move a point, Transmit: the ECU holds the edited map.
    void receiveEditTransmit() {
        SessionBench bench;
        bench.session.settings().Save_Load_Data = false;
        CalibrationChannel &calibration = bench.session.calibration();
        QVERIFY(!calibration.receive()); // not connected: nothing
        QVERIFY(bench.connectAndPoll());
        // The connect script read the map and the tables for the ECU's axes.
        QCOMPARE(calibration.map().map(), ecuMap());
        QCOMPARE(calibration.tables().table(CorrectionTable::Kind::Cor_Factor).rows(), 16);
        QCOMPARE(calibration.tables().table(CorrectionTable::Kind::OffSet_Gas).columns(), 10);

        // Puts a different map into the program, so that the equality after receive() proves a
        // fresh read and not the one made while connecting.
        calibration.map().CLB_Set_Default();
        QSignalSpy busy(&calibration, &CalibrationChannel::busyChanged);
        // Log position before the request: later checks look only at frames from here on and
        // ignore the reads of the connect script.
        qsizetype from = bench.frames.size();
        QVERIFY(calibration.receive());
        QVERIFY(QTest::qWaitFor([&] { return !calibration.busy(); }, 5000));
        QVERIFY(bench.commands().mid(from).contains(ReadMapCommand));
        QCOMPARE(calibration.map().map(), ecuMap());
        // One change when the transfer begins and one when it ends.
        QCOMPARE(busy.count(), 2);

        // Point 5 two steps right and 0.10 up, with the keys.
        MapEditor &editor = calibration.editor();
        editor.CLB_Key_Point(5);
        editor.CLB_Arrow_Key(MapEditor::TimeStep, 0);
        editor.CLB_Arrow_Key(MapEditor::TimeStep, 0);
        for (int i = 0; i < 10; ++i)
            editor.CLB_Arrow_Key(0, MapEditor::FactorStep);
        // Two time steps of 50 take 11000 to 11100, and ten factor steps of 100 take 12000 to
        // 13000. The other points must stay as they were.
        CalibrationMap edited = ecuMap();
        edited.Petrol_Point[5] = 11100;
        edited.Factor_Point[5] = 13000;
        QCOMPARE(calibration.map().map(), edited);

        from = bench.frames.size();
        QVERIFY(calibration.transmit());
        QVERIFY(QTest::qWaitFor(
            [&] { return bench.commands().mid(from).contains(WriteMapCommand); }, 5000));
        // Seeing the write command only shows that the frame was sent. The return to polling shows
        // that the script is through with it, and the simulator's content is compared after that.
        QVERIFY(QTest::qWaitFor([&] { return bench.pollingAfter(from); }, 5000));
        // Announced with its exact length, then the 57-byte frame.
        const QList<QByteArray> sent = bench.frames.mid(from);
        // The waits above have found this command in the log, so the search can't end at end() and
        // the iterator can be dereferenced.
        const auto write = std::find_if(sent.begin(), sent.end(), [](const QByteArray &f) {
            return quint8(f.at(1)) == WriteMapCommand;
        });
        QCOMPARE(write->size(), MapFrame::FrameLength);
        // The announcement must be the frame directly before the write, with no poll in between.
        const QByteArray &announce = *(write - 1);
        QCOMPARE(int(quint8(announce.at(1))), AnnounceCommand);
        QCOMPARE(int(quint8(announce.at(3))), MapFrame::FrameLength);
        QCOMPARE(bench.sim.map(), MapFrame::payload(edited));
        QVERIFY(!calibration.busy());
    }

    // Tables edited on the Configuration tab go out with the configuration write, at the
    // length of this ECU's axes, and read back equal.
    void correctionTablesWriteAndReadBack() {
        SessionBench bench;
        QVERIFY(bench.connectAndPoll());
        CorrectionTables &tables = bench.session.calibration().tables();
        CorrectionTable &gas = tables.table(CorrectionTable::Kind::OffSet_Gas);
        // The last cell of a table with 8 rows and 10 columns, so a wrong row or column count
        // would lose it. The text 2.34 is stored as 234.
        gas.Commit_Cell(7, 9, QStringLiteral("2.34"));
        // Rows 0 to 15 and columns 0 to 9 cover the whole factor table for these axes, so each of
        // its 160 cells takes part in the round trip.
        tables.table(CorrectionTable::Kind::Cor_Factor).stepBlock(0, 0, 15, 9, 1);
        const QVector<int> factors = tables.table(CorrectionTable::Kind::Cor_Factor).values();
        // This mark decides whether the next configuration write includes the tables.
        QVERIFY(tables.Tables_Modified());

        qsizetype from = bench.frames.size();
        bench.session.config().requestFullWrite();
        QVERIFY(QTest::qWaitFor(
            [&] { return bench.commands().mid(from).contains(WriteCorrectionCommand); }, 5000));
        QVERIFY(QTest::qWaitFor([&] { return bench.pollingAfter(from); }, 5000));
        const int length = CorrectionTables::frameLength(tables.axes());
        // 10 columns times 16 + 8 rows make 240 cells, plus 11: 251 for this ECU.
        QCOMPARE(length, 10 * 24 + 11);
        QCOMPARE(bench.sim.correctionTables(), tables.payload());

        // Another write with nothing changed leaves the tables out.
        from = bench.frames.size();
        bench.session.config().requestFullWrite();
        QVERIFY(QTest::qWaitFor(
            [&] { return bench.commands().mid(from).contains(59) && bench.pollingAfter(from); },
            5000));
        // Checked only after polling has resumed, because an absent command proves nothing while
        // the script is still running. The first write has cleared the modified mark.
        QVERIFY(!bench.commands().mid(from).contains(WriteCorrectionCommand));

        // Read back: the program's copy is replaced by what the ECU holds, equal.
        gas.Commit_Cell(7, 9, QStringLiteral("0.10"));
        from = bench.frames.size();
        // The cell now holds 0.10 while the ECU still has 2.34, so the value compared below can
        // come only from the read, which overwrites the local edit.
        bench.session.ecu().engine().setRequestedOperation(ScriptOperation::ReadConfiguration);
        QVERIFY(QTest::qWaitFor(
            [&] { return bench.commands().mid(from).contains(ReadCorrectionCommand); }, 5000));
        QVERIFY(QTest::qWaitFor([&] { return bench.pollingAfter(from); }, 5000));
        QCOMPARE(gas.value(7, 9), 234);
        QCOMPARE(tables.table(CorrectionTable::Kind::Cor_Factor).values(), factors);
    }

    // Saving a configuration file and loading it back gives the same map and tables; a
    // second save is byte for byte the first.
    void fileRoundTrip() {
        QTemporaryDir dir;
        KestroSession session(AppState(dir.path(), QStringLiteral("Demo")));
        session.load();
        CalibrationChannel &calibration = session.calibration();
        calibration.map().edit(ecuMap());
        CorrectionTables &tables = calibration.tables();
        tables.table(CorrectionTable::Kind::OffSet_Petrol)
            .Commit_Cell(3, 0, QStringLiteral("1.11"));
        // Row 20 and column 15 exist here because no ECU has set smaller axes. With the tables of
        // the connected tests, 16 by 10, this cell would be out of range.
        tables.table(CorrectionTable::Kind::Cor_Factor).Commit_Cell(20, 15, QStringLiteral("0.5"));
        const QString path = dir.filePath(QStringLiteral("car.cfg"));
        ConfigFile &file = session.configFiles().file();
        QVERIFY(file.Save_Config(path));

        // Clears the way for the load: other map, factory tables, and the modified mark taken
        // down. Without the last step the check for the mark after the load would pass on the
        // earlier edits.
        calibration.map().CLB_Set_Default();
        tables.setFactoryAll();
        tables.takeModified();
        QVERIFY(file.Load_Config(path, ConfigFile::LoadScope::ConfigurationAndMap, false));
        QCOMPARE(calibration.map().map(), ecuMap());
        // Cells hold hundredths: 1.11 comes back as 111 and 0.5 as 50.
        QCOMPARE(tables.table(CorrectionTable::Kind::OffSet_Petrol).value(3, 0), 111);
        QCOMPARE(tables.table(CorrectionTable::Kind::Cor_Factor).value(20, 15), 50);
        QVERIFY(tables.Tables_Modified()); // a load goes out with the next write

        QFile first(path);
        QVERIFY(first.open(QIODevice::ReadOnly));
        const QByteArray before = first.readAll();
        // The handle is closed before the same path is saved again, as an open file can block its
        // replacement on some platforms.
        first.close();
        QVERIFY(file.Save_Config(path));
        QFile second(path);
        QVERIFY(second.open(QIODevice::ReadOnly));
        const QByteArray after = second.readAll();
        // Date_Save is rewritten; everything else must be the same bytes.
        QCOMPARE(after, before);
        // The map keys follow the configuration keys and precede the error-record keys.
        const QString text = QString::fromLatin1(after);
        QVERIFY(text.indexOf(QLatin1String("Petrol_Point_0")) >
                text.indexOf(QLatin1String("Offset_Adjust_CLB")));
        QVERIFY(text.indexOf(QLatin1String("OffSet_Petrol_21_12")) <
                text.indexOf(QLatin1String("Petrol_Point_0")));
    }

    // The enrichment editors reshape the map and switching the option off brings the map back;
    // a record taken whole from a file keeps the file's map.
    void enrichmentFollowsTheEditors() {
        QTemporaryDir dir;
        KestroSession session(AppState(dir.path(), QStringLiteral("Demo")));
        session.load();
        CalibrationChannel &calibration = session.calibration();
        ConfigModel &model = session.config().model();
        // replace() leaves no undo step, unlike edit(); the undo count of 1 checked below belongs
        // to the enrichment alone.
        calibration.map().replace(CalibrationMap::defaults());
        model.set(&Configuration_Class::PI_Enrichment_MS, 10);

        model.set(&Configuration_Class::PI_Enrichment_ON, true);
        CalibrationMap shaped = CalibrationMap::defaults();
        // The knee sits at point 4, at 10 ms, which is 10000. The four points after it share the
        // rest up to 25000 evenly, 3750 apart, while their factors fall by 2500 each from 10000 to
        // 0.
        shaped.Petrol_Point = {0, 2000, 4000, 6000, 10000, 13750, 17500, 21250, 25000};
        shaped.Factor_Point = {10000, 10000, 10000, 10000, 10000, 7500, 5000, 2500, 0};
        QCOMPARE(calibration.map().map(), shaped);
        QCOMPARE(calibration.map().Knik_Point(), 4);
        // The unshaped map is kept as a backup while the option is on; switching it off puts that
        // copy back.
        QCOMPARE(*calibration.map().Enrichment_Backup(), CalibrationMap::defaults());
        QCOMPARE(calibration.history().undoCount(), 1);

        model.set(&Configuration_Class::PI_Enrichment_ON, false);
        QCOMPARE(calibration.map().map(), CalibrationMap::defaults());
        QCOMPARE(calibration.map().Knik_Point(), 0);

        // An unrelated field, or a new time while the shape is off, leaves the map alone.
        model.set(&Configuration_Class::PI_Enrichment_RPM, 2000);
        calibration.map().edit(ecuMap());
        // With the option off the time is only stored, and the map keeps its points.
        model.set(&Configuration_Class::PI_Enrichment_MS, 12);
        QCOMPARE(calibration.map().map(), ecuMap());
        model.set(&Configuration_Class::PI_Enrichment_MS, 10);
        calibration.map().edit(CalibrationMap::defaults());
        QCOMPARE(calibration.map().map(), CalibrationMap::defaults());

        // A file with the option on loads its configuration and its own map unshaped.
        calibration.map().edit(ecuMap());
        model.set(&Configuration_Class::PI_Enrichment_ON, true);
        const CalibrationMap shapedEcuMap = calibration.map().map();
        // Makes sure that the shape really alters this map; otherwise the last comparison couldn't
        // tell the file's map from the plain one.
        QVERIFY(shapedEcuMap != ecuMap());
        const QString path = dir.filePath(QStringLiteral("enriched.cfg"));
        ConfigFile &file = session.configFiles().file();
        QVERIFY(file.Save_Config(path));
        model.set(&Configuration_Class::PI_Enrichment_ON, false);
        // The program now holds the plain map, so the shaped one can only return from the file.
        QCOMPARE(calibration.map().map(), ecuMap());
        QVERIFY(file.Load_Config(path, ConfigFile::LoadScope::ConfigurationAndMap, false));
        QVERIFY(session.config().record().PI_Enrichment_ON);
        // The saved map already has the shape, so the load takes it point by point and doesn't
        // answer the option with another reshaping.
        QCOMPARE(calibration.map().map(), shapedEcuMap);
    }

    // Choosing an injector type brings that type's gas offsets (an undo step, not marked for
    // the next write); a file's type comes with the file's own tables.
    void injectorTypeBringsItsOffsets() {
        QTemporaryDir dir;
        KestroSession session(AppState(dir.path(), QStringLiteral("Demo")));
        session.load();
        CalibrationChannel &calibration = session.calibration();
        CorrectionTables &tables = calibration.tables();
        ConfigChannel &config = session.config();
        CorrectionTable &offsets = tables.table(CorrectionTable::Kind::OffSet_Gas);
        // Changes the type through the model's edit(), as one change of the record, so that the
        // calibration side is notified as it is for a user's choice.
        auto choose = [&](int position) {
            config.model().edit([&](Configuration_Class &c) {
                config.catalogues().Choose_Inject_Type(c, position);
            });
        };
        choose(2);
        offsets.Commit_Cell(0, 0, QStringLiteral("2.22"));
        // Drops the mark left by the cell edit, so that the check after choose(1) sees only what
        // the choice itself does.
        tables.takeModified();
        const QVector<int> edited = offsets.values();

        choose(1);
        QCOMPARE(offsets.value(0, 0), CorrectionFactory::offsetGasA()[0][0]);
        // Row 11, column 19 is compared together with row 0, column 0, so a table copied only in
        // part or with rows and columns swapped is noticed.
        QCOMPARE(offsets.value(11, 19), CorrectionFactory::offsetGasA()[11][19]);
        QVERIFY(!tables.Tables_Modified());
        calibration.history().undo();
        // Undo brings back the edited offsets, including the 2.22, and not the factory offsets of
        // the earlier type.
        QCOMPARE(offsets.values(), edited);

        choose(2);
        QCOMPARE(offsets.value(0, 0), CorrectionFactory::offsetGasB()[0][0]);
        // One cell is moved away from the type's factory value. If the load applied the factory
        // offsets after reading the file, this edit would be lost and the last comparison would
        // fail.
        offsets.Commit_Cell(5, 5, QStringLiteral("0.07"));
        const QVector<int> saved = offsets.values();
        const QString path = dir.filePath(QStringLiteral("typeB.cfg"));
        QVERIFY(session.configFiles().file().Save_Config(path));
        // Switches to the other type, so that the load has to change the type back and meets the
        // case where offsets could be brought in by it.
        choose(1);
        QVERIFY(session.configFiles().file().Load_Config(
            path, ConfigFile::LoadScope::ConfigurationAndMap, false));
        QCOMPARE(offsets.values(), saved);
    }

    // The configuration's factory reset brings the factory tables, and the default map when
    // the map goes with the configuration; the password reset always takes the map.
    void factoryResetTakesTheCalibration() {
        QTemporaryDir dir;
        KestroSession session(AppState(dir.path(), QStringLiteral("Demo")));
        session.load();
        CalibrationChannel &calibration = session.calibration();
        CorrectionTables &tables = calibration.tables();
        CorrectionTable &factors = tables.table(CorrectionTable::Kind::Cor_Factor);
        // Moves map, factor table and offset adjustment away from their defaults. takeModified()
        // must come last, so that a mark seen afterwards comes from the reset and not from these
        // edits.
        auto editAll = [&] {
            calibration.map().edit(ecuMap());
            factors.Commit_Cell(2, 3, QStringLiteral("0.33"));
            session.config().model().set(&Configuration_Class::Offset_Adjust_CLB, 300);
            tables.takeModified();
        };

        editAll();
        // With false the map stays out of the reset, and the offset adjustment stays with it at
        // 300. Only the tables return to factory values, and they are marked to go out with the
        // next write.
        session.config().announceFactoryReset(false);
        QCOMPARE(factors.value(2, 3), CorrectionFactory::corFactor(2, 3));
        QVERIFY(tables.Tables_Modified());
        QCOMPARE(calibration.map().map(), ecuMap());
        QCOMPARE(calibration.offsetAdjust(), 300);

        // The edits are repeated because the first reset has already restored the factor table;
        // without them its check below would pass without any reset.
        editAll();
        session.password().clearAndDefault();
        QCOMPARE(factors.value(2, 3), CorrectionFactory::corFactor(2, 3));
        QCOMPARE(calibration.map().map(), CalibrationMap::defaults());
        QCOMPARE(calibration.offsetAdjust(), 0);
        // The password reset also empties the history, so the edited map can't be brought back by
        // undo.
        QVERIFY(!calibration.history().canUndo());
    }

    void offsetAdjustSteps() {
        QTemporaryDir dir;
        KestroSession session(AppState(dir.path(), QStringLiteral("Demo")));
        session.load();
        CalibrationChannel &calibration = session.calibration();
        for (int i = 0; i < 12; ++i)
            calibration.stepOffsetAdjust(1);
        // Twelve steps of 100 would reach 1200, but the value is held at 1000.
        QCOMPARE(calibration.offsetAdjust(), 1000);
        calibration.stepOffsetAdjust(-1);
        // The step down starts from the held value, giving 900, and not from the 1200 that was
        // asked for. The value is kept in the configuration record, so it is read from there.
        QCOMPARE(session.config().record().Offset_Adjust_CLB, 900);
        calibration.setDefault();
        QCOMPARE(calibration.offsetAdjust(), 0);
    }
};

QTEST_MAIN(TestCalibrationChannel)
#include "tst_calibrationchannel.moc"
