/*
 * Runs a complete session against a simulated ECU and checks the configuration record at each
 * stage: after loading, after connecting, after a single change and after a full write and read.
 * SessionBench wires session, simulator and command recorder together, and the tests wait on the
 * recorded command numbers to learn how far the link has got. Values travel as byte pairs built by
 * the codec, so what the simulator holds can be compared with what the record should have sent.
 */
#include "SimChannelRig.h"
#include "config/ParamCodec.h"
#include "session/ConfigChannel.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "settings/Settings_Class.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A whole headless session talking to the simulated ECU on "SIM" with short link times.
struct SessionBench {
    explicit SessionBench(const QString &version)
        : sim(SimChannelRig::identityFor(version))
        , session(AppState(dir.path(), QStringLiteral("Demo"))) {
        session.load();
        SimChannelRig::attach(session.ecu(), sim, SimChannelRig::commandRecorder(&commands));
        session.config().setWindowState([] { return true; }, [] { return true; });
        session.config().transmitNow().setIntervals(1, 50);
    }

    // Returns true once the link is up and at least two 49 commands have followed the latest 62,
    // or false after 10 seconds. For 62, 49, 62, 49 only one counts, so it waits on; a further 49
    // ends the wait. With no 62 recorded, lastIndexOf gives -1 and the whole list is counted.
    bool connectAndPoll() {
        session.ecu().start();
        return QTest::qWaitFor(
            [this] {
                return session.ecu().connection().EcuConnected() &&
                       commands.mid(commands.lastIndexOf(62) + 1).count(49) >= 2;
            },
            10000);
    }

    // Members are destroyed in reverse order, so the session goes first, while the folder,
    // simulator and command list it was given still exist.
    QTemporaryDir dir;
    EcuSimulator sim;
    QList<int> commands;
    KestroSession session;
};

constexpr int WriteParamsCommand = 59;
constexpr int RpmSensitivityParam = 70;

} // namespace

class TestConfigChannel : public QObject {
    Q_OBJECT
private slots:
    // Before any ECU or file says otherwise the error-record settings hold their factory
    // values; the last file read at start keeps its own OBD_ON but not the records.
    void errorRecordsStartFromTheirFactoryValues_data() {
        QTest::addColumn<QByteArray>("lastFile");
        QTest::addColumn<bool>("obdOn");
        QTest::newRow("no last file") << QByteArray() << true;
        QTest::newRow("last file") << QByteArray("RPM_Sensitiv 140\r\nOBD_ON False\r\n"
                                                 "OBD_Gas_Pulse 3\r\nOBD_Pressure_Low 90\r\n")
                                   << false;
    }
    // Nothing starts the ECU channel here, so the values checked can come only from construction
    // and load().
    void errorRecordsStartFromTheirFactoryValues() {
        QFETCH(QByteArray, lastFile);
        QFETCH(bool, obdOn);
        QTemporaryDir dir;
        if (!lastFile.isEmpty()) {
            QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Config")));
            QFile cfg(dir.filePath(QStringLiteral("Config/Car.cfg")));
            QVERIFY(cfg.open(QIODevice::WriteOnly));
            cfg.write(lastFile);
            // The settings file leads load() to Car.cfg. Both files are closed at the end of this
            // block, which flushes them before the session reads them.
            QFile ini(dir.filePath(QStringLiteral("Demo.ini")));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("CFG_File_Path " + dir.filePath(QStringLiteral("Config")).toUtf8() +
                      "\r\nCFG_File_Name Car.cfg\r\n");
        }
        KestroSession session(AppState(dir.path(), QStringLiteral("Demo")));
        session.load();
        const Configuration_Class &c = session.config().record();
        // Shows that the file was really read: 140 appears only in the row that supplies it. The 3
        // and 90 from the same file must then still give way to 18 and 400 below.
        QCOMPARE(c.RPM_Sensitiv == 140, !lastFile.isEmpty());
        QCOMPARE(c.OBD_ON, obdOn);
        QCOMPARE(c.OBD_Gas_Pulse, 18);
        QCOMPARE(c.OBD_Pressure_Low, 400);
        QCOMPARE(c.OBD_Temper_Low, -40);
        QVERIFY(c.OBD_Kind[0].ON && !c.OBD_Kind[1].ON && !c.OBD_Kind[2].ON);
        QVERIFY(c.OBD_Kind[8].GP_ON && c.OBD_Kind[8].Save_ON);
        QCOMPARE(c.OBD_Kind[8].Filter, 10);
        QCOMPARE(c.OBD_Kind[4].Delay, 60);
    }

    void connectingFillsTheRecord_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("versionCode");
        QTest::newRow("4.20") << "4.20" << 420;
        QTest::newRow("6.27") << "6.27" << 627;
    }
    void connectingFillsTheRecord() {
        QFETCH(QString, version);
        QFETCH(int, versionCode);
        SessionBench bench(version);
        // The ECU holds a sensitivity other than the record's start value.
        Configuration_Class wanted;
        Catalogues catalogues;
        wanted.RPM_Sensitiv = 730;
        const ParamEntry entry = ParamCodec(wanted, catalogues).Build_Param(RpmSensitivityParam);
        // This must precede connecting, because the connect script reads the configuration. 730
        // goes in as the codec's two bytes.
        bench.sim.setParameter(RpmSensitivityParam, entry.a, entry.b);
        QSignalSpy controls(&bench.session.ecu(), &EcuChannel::ecuControlsRequested);

        QVERIFY(bench.connectAndPoll());
        const Configuration_Class &record = bench.session.config().record();
        QCOMPARE(record.Program_Version, version);
        QCOMPARE(record.Version_Code, versionCode);
        QCOMPARE(record.RPM_Sensitiv, 730);
        // The connect script's configuration read leaves the ECU's controls usable.
        QVERIFY(!controls.isEmpty());
        QCOMPARE(controls.last().at(0).toBool(), true);
    }

    void transmitNowFollowsTheSetting_data() {
        QTest::addColumn<bool>("transmitNow");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void transmitNowFollowsTheSetting() {
        QFETCH(bool, transmitNow);
        SessionBench bench("4.20");
        QVERIFY(bench.connectAndPoll());
        bench.session.settings().set(&Settings_Class::Transmit_Now, transmitNow);
        ConfigChannel &config = bench.session.config();
        config.model().set(&Configuration_Class::RPM_Sensitiv, 1210);
        QCOMPARE(config.transmitNow().Transmit_Change(RpmSensitivityParam), transmitNow);

        if (transmitNow) {
            // Seeing command 59 proves only that the write began. Two 49s at the end of the list
            // show that polling has resumed, so 59, 49 is not enough but 59, 49, 49 is; the
            // simulator's bytes are compared after that.
            QVERIFY(
                QTest::qWaitFor([&] { return bench.commands.contains(WriteParamsCommand); }, 5000));
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return bench.commands.size() >= 2 && bench.commands.last() == 49 &&
                           bench.commands.at(bench.commands.size() - 2) == 49;
                },
                5000));
            const ParamEntry sent = config.transfer().codec().Build_Param(RpmSensitivityParam);
            QCOMPARE(bench.sim.parameter(RpmSensitivityParam),
                     QByteArray().append(char(sent.a)).append(char(sent.b)));
        } else {
            // A missing write can't be waited for, so at least six more commands are let through
            // first: from 20 the wait ends at 26 or more.
            const qsizetype before = bench.commands.size();
            QVERIFY(QTest::qWaitFor([&] { return bench.commands.size() > before + 5; }, 5000));
            QVERIFY(!bench.commands.contains(WriteParamsCommand));
        }
    }

    // The configuration write and read requested through the session's script engine.
    void fullWriteThenRead() {
        SessionBench bench("6.27");
        QVERIFY(bench.connectAndPoll());
        QSignalSpy messages(&bench.session.ecu().engine(), &ScriptEngine::messagePosted);
        ConfigChannel &config = bench.session.config();
        config.model().set(&Configuration_Class::RPM_Sensitiv, 1500);
        const qsizetype before = bench.commands.size();
        config.requestFullWrite();
        QVERIFY(QTest::qWaitFor(
            [&] { return bench.commands.mid(before).contains(WriteParamsCommand); }, 5000));
        const ParamEntry sent = config.transfer().codec().Build_Param(RpmSensitivityParam);
        QVERIFY(QTest::qWaitFor(
            [&] {
                return bench.sim.parameter(RpmSensitivityParam) ==
                       QByteArray().append(char(sent.a)).append(char(sent.b));
            },
            5000));

        // The record is moved away from 1500 so that finding 1500 again proves it was read back
        // from the ECU.
        config.model().set(&Configuration_Class::RPM_Sensitiv, 10);
        bench.session.ecu().engine().setRequestedOperation(3);
        QVERIFY(QTest::qWaitFor([&] { return config.record().RPM_Sensitiv == 1500; }, 5000));
        QVERIFY(messages.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestConfigChannel)
#include "tst_configchannel.moc"
