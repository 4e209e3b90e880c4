/*
 * Checks the ECU password and the service time over a full session connected to a simulated ECU.
 * On connecting, the password block is read before live data, and the result either leaves the
 * session open, locks it, or raises a window; a remembered password unlocks it without asking.
 * Writes go the other way: the test changes the block or the model, requests the write, then
 * compares what the simulator holds. The recorded command list is shared by the waiting helpers,
 * so the tests clear it before an action whose commands they want to see.
 */
#include "SimChannelRig.h"
#include "config/ConfigModel.h"
#include "config/PasswordBlock.h"
#include "config/PasswordMemory.h"
#include "session/ConfigChannel.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "session/PasswordChannel.h"
#include "settings/Settings_Class.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int ReadIdent = 48;
constexpr int ReadLive = 49;
constexpr int ReadPassword = 50;
constexpr int ReadServiceTime = 51;
constexpr int ReadCarNum = 52;
constexpr int ReadParams = 53;
constexpr int ReadMap = 54;
constexpr int ReadCorrection = 55;
constexpr int ReadParams2 = 62;
constexpr int Announce = 35;
constexpr int WritePassword = 56;
constexpr int WriteServiceTime = 57;

// A headless session talking to a simulated 6.27 ECU on "SIM".
struct Bench {
    // folder: the start folder of another bench (the same PC), else a new one.
    explicit Bench(const QString &folder = QString())
        : sim(SimChannelRig::identityFor(QStringLiteral("6.27")))
        , session(AppState(folder.isEmpty() ? dir.path() : folder, QStringLiteral("Demo"))) {
        session.load();
        SimChannelRig::attach(session.ecu(), sim, SimChannelRig::commandRecorder(&commands));
        // There are no windows here, so these two callbacks answer for them with a constant true.
        session.config().setWindowState([] { return true; }, [] { return true; });
    }

    // Connected, the configuration read and polling again.
    bool connectAndPoll() {
        commands.clear();
        session.ecu().start();
        return waitForPolling();
    }
    // Done when the line is up, a car number read has followed this call, and two live data
    // requests have come after the last 62. With 48 50 49 51 52 53 54 55 62 49 49 the second
    // closing 49 completes it; the 49 before the 62 does not count.
    bool waitForPolling() {
        const qsizetype from = commands.size();
        return QTest::qWaitFor(
            [this, from] {
                return session.ecu().connection().EcuConnected() &&
                       commands.mid(from).lastIndexOf(ReadCarNum) >= 0 &&
                       commands.mid(commands.lastIndexOf(62) + 1).count(ReadLive) >= 2;
            },
            10000);
    }
    // Looks for the wanted commands in this order but allows others between them, since live data
    // polls may slip in. Callers clear the list first, or an older command could satisfy the
    // search.
    bool waitForCommands(const QList<int> &wanted) {
        return QTest::qWaitFor(
            [&] {
                qsizetype at = 0;
                for (const int c : wanted) {
                    at = commands.indexOf(c, at);
                    if (at < 0)
                        return false;
                }
                return true;
            },
            10000);
    }
    EcuPassword &password() { return session.password().password(); }

    // Declared before the session, whose constructor may take its path. A bench that borrows
    // another's folder still creates this one but leaves it unused.
    QTemporaryDir dir;
    EcuSimulator sim;
    QList<int> commands;
    KestroSession session;
};

PasswordBlock protectedBlock() {
    return {QStringLiteral("pw1"), QStringLiteral("01.02.2026"), QStringLiteral("Ann"), {}, {}};
}

} // namespace

class TestPasswordChannel : public QObject {
    Q_OBJECT
private slots:
    void connectReadsTheBlocksInOrder_data() {
        QTest::addColumn<bool>("checkOn");
        QTest::addColumn<bool>("serviceTime");
        QTest::newRow("both") << true << true;
        QTest::newRow("no password check") << false << true;
        QTest::newRow("no service time") << true << false;
    }
    void connectReadsTheBlocksInOrder() {
        QFETCH(bool, checkOn);
        QFETCH(bool, serviceTime);
        Bench bench;
        EcuSimulator::ServiceTime st;
        st.setHours = 120;
        st.speed = 50;
        st.remainingMinutes = 90;
        bench.sim.setServiceTime(st);
        // Both switches are set before connecting, because they decide which blocks the connect
        // script reads.
        bench.password().setCheckEnabled(checkOn);
        bench.session.password().setServiceTimeEnabled(serviceTime);
        QVERIFY(bench.connectAndPoll());

        QCOMPARE(bench.commands.contains(ReadPassword), checkOn);
        QCOMPARE(bench.commands.contains(ReadServiceTime), serviceTime);
        if (checkOn)
            QVERIFY(bench.commands.indexOf(ReadPassword) < bench.commands.indexOf(ReadLive));
        if (serviceTime)
            QVERIFY(bench.commands.indexOf(ReadServiceTime) < bench.commands.indexOf(ReadCarNum));
        // The whole conversation on the wire: identification, password block, live data once,
        // service time, car number, parameters, map, correction tables, second block.
        QList<int> expected{ReadIdent};
        if (checkOn)
            expected << ReadPassword;
        expected << ReadLive;
        if (serviceTime)
            expected << ReadServiceTime;
        expected << ReadCarNum << ReadParams << ReadMap << ReadCorrection << ReadParams2;
        // The comparison starts at the identification, so whatever the link sends before it does
        // not matter.
        const qsizetype from = bench.commands.indexOf(ReadIdent);
        QCOMPARE(bench.commands.mid(from, expected.size()), expected);
        const Configuration_Class &c = bench.session.config().record();
        // With the service time switched off the record stays at 0, although the simulated ECU
        // holds 120 hours and 90 minutes.
        QCOMPARE(c.ST_Set, serviceTime ? 120 : 0);
        QCOMPARE(c.ST_Remains, serviceTime ? 90 : 0);
        QVERIFY(!bench.password().locked());
    }

    void protectedEcuLocksUntilTheRightPassword() {
        Bench bench;
        bench.sim.setPassword(protectedBlock().payload());
        QSignalSpy windows(&bench.password(), &EcuPassword::windowRequested);
        QVERIFY(bench.connectAndPoll());
        QVERIFY(bench.password().locked());
        QCOMPARE(windows.size(), 1);
        QCOMPARE(windows.first().first().value<EcuPassword::Mode>(), EcuPassword::Mode::Check);
        // The block's contents are known while the ECU is still locked; the lock concerns what the
        // user may do.
        QCOMPARE(bench.password().block().name, QStringLiteral("Ann"));

        // The comparison is case sensitive, so PW1 fails against pw1 and the lock stays.
        QVERIFY(!bench.password().check(QStringLiteral("PW1"), true));
        QVERIFY(bench.password().locked());
        QVERIFY(bench.password().check(QStringLiteral("pw1"), true));
        QVERIFY(!bench.password().locked());

        // Remembered: the next connection on this PC unlocks by itself.
        Bench again(bench.dir.path());
        // The benches share the folder but not the simulator, so the second ECU needs its password
        // set as well. The first bench has to stay alive, since its temporary folder is removed
        // with it.
        again.sim.setPassword(protectedBlock().payload());
        QSignalSpy windowsAgain(&again.password(), &EcuPassword::windowRequested);
        QVERIFY(again.connectAndPoll());
        QCOMPARE(again.password().block().password, QStringLiteral("pw1"));
        QVERIFY(!again.password().locked());
        QVERIFY(windowsAgain.isEmpty());
    }

    // Found by the fault campaign (seed 8, op 352): a check derived a key per remembered
    // password on the interface thread, so with dozens of cars in the file each connection froze
    // for seconds and the watchdog dropped it again.
    void rememberedAmongManyUnlocksWithoutDroppingTheLine() {
        Bench bench;
        PasswordMemory &memory = bench.session.password().memory();
        QFile file(memory.path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Other cars, in the older form salted per entry: each costs a key derivation when
        // read, and no check of a remembered password reads them any more.
        for (int i = 0; i < 300; ++i) {
            // The last two letters make the 300 keys distinct: i = 0 gives AA, i = 27 gives BB,
            // and i = 299 gives LN (299 = 11 * 26 + 13).
            QByteArray key = "PB16$" + QByteArray(22, 'A');
            key += char('A' + i / 26);
            key += char('A' + i % 26);
            file.write(key + " 2025.01.01 10:00:00 {car}\r\n");
        }
        file.close();
        // Has to follow the loop, because opening the file for writing truncates it and would drop
        // an entry stored earlier.
        QVERIFY(memory.remember(QStringLiteral("pw1"), QStringLiteral("Ann")));
        bench.sim.setPassword(protectedBlock().payload());
        QSignalSpy windows(&bench.password(), &EcuPassword::windowRequested);
        QVERIFY(bench.connectAndPoll());
        QVERIFY(!bench.password().locked());
        QVERIFY(windows.isEmpty());
        // A single identification means the line was never dropped and opened again while the
        // memory was searched.
        QCOMPARE(bench.commands.count(ReadIdent), 1);
    }

    void checkPasswordSettingWarnsWithoutPassword() {
        Bench bench;
        // The simulated ECU has no password here, so the setting leads to a warning window and not
        // to a lock.
        bench.session.settings().CheckPassword = true;
        QSignalSpy windows(&bench.password(), &EcuPassword::windowRequested);
        QVERIFY(bench.connectAndPoll());
        QCOMPARE(windows.size(), 1);
        QCOMPARE(windows.first().first().value<EcuPassword::Mode>(), EcuPassword::Mode::Warning);
        QVERIFY(!bench.password().locked());
    }

    void establishAndDeleteReachTheEcu() {
        Bench bench;
        QVERIFY(bench.connectAndPoll());
        PasswordBlock block = protectedBlock();
        block.password = QStringLiteral("abc");
        QVERIFY(bench.password().establish(block));
        bench.commands.clear();
        // Establishing changes the block on this side; sending it is a separate request. The
        // announcement must precede the write, and the live data read after it shows that polling
        // goes on.
        bench.session.password().requestPasswordWrite();
        QVERIFY(bench.waitForCommands({Announce, WritePassword, ReadLive}));
        QTRY_COMPARE(bench.sim.password(), block.payload());
        // The password field is 8 bytes wide: abc fills three and the other five are padded with
        // 0xFF.
        QCOMPARE(bench.sim.password().mid(3, 5), QByteArray(5, char(0xFF)));
        // Establishing remembered it on this PC.
        QVERIFY(bench.session.password().memory().isRemembered(QStringLiteral("abc")));

        bench.password().remove();
        bench.commands.clear();
        bench.session.password().requestPasswordWrite();
        QVERIFY(bench.waitForCommands({Announce, WritePassword, ReadLive}));
        // Removing the password fills the whole field with 0xFF, the same value that pads a short
        // one.
        QTRY_COMPARE(bench.sim.password().left(8), QByteArray(8, char(0xFF)));
        QVERIFY(!bench.password().locked());
    }

    void serviceTimeSetClearRefresh() {
        Bench bench;
        QVERIFY(bench.connectAndPoll());
        ConfigModel &model = bench.session.config().model();
        model.edit([](Configuration_Class &c) {
            c.ST_Set = 100;
            c.ST_Speed = 45;
            c.ST_Block_Gas = true;
        });
        bench.commands.clear();
        bench.session.password().setServiceTime();
        // The remaining time is kept in minutes, so 100 hours become 100 * 60 = 6000. The record
        // has it at once, before the ECU confirms anything.
        QCOMPARE(bench.session.config().record().ST_Remains, 6000);
        QVERIFY(bench.waitForCommands({Announce, WriteServiceTime, ReadLive}));
        QTRY_COMPARE(int(bench.sim.serviceTime().remainingMinutes), 6000);
        QCOMPARE(int(bench.sim.serviceTime().setHours), 100);
        QCOMPARE(int(bench.sim.serviceTime().speed), 45);
        QVERIFY(bench.sim.serviceTime().blockGas);

        // The ECU counts down; a refresh shows it, and a run-out countdown is reported.
        EcuSimulator::ServiceTime st = bench.sim.serviceTime();
        // Changes the simulator alone, so the record still says 6000 until the requested read
        // brings the zero over.
        st.remainingMinutes = 0;
        bench.sim.setServiceTime(st);
        QSignalSpy expired(&bench.session.password(), &PasswordChannel::serviceTimeExpired);
        bench.session.password().requestServiceTimeRead();
        QVERIFY(expired.wait(5000));
        QCOMPARE(expired.first().first().toBool(), true);
        QCOMPARE(bench.session.config().record().ST_Remains, 0);

        bench.commands.clear();
        bench.session.password().clearServiceTime();
        // Clearing is also a write: the ECU must end up with zero hours and with gas no longer
        // blocked.
        QVERIFY(bench.waitForCommands({WriteServiceTime, ReadLive}));
        QTRY_COMPARE(int(bench.sim.serviceTime().setHours), 0);
        QVERIFY(!bench.sim.serviceTime().blockGas);
    }
};

QTEST_GUILESS_MAIN(TestPasswordChannel)
#include "tst_passwordchannel.moc"
