/*
 * Runs the connection logic of an ECU channel against a simulator and checks how it connects,
 * polls, drops and recovers. A recorder logs the commands sent, so the tests can compare the
 * conversation itself as well as the resulting state. Faults are injected through the simulator:
 * an unplugged adapter, corrupted or lost replies, or an identity that demands a newer version.
 * Progress depends on the Qt event loop, so the tests wait for conditions instead of sleeping for
 * fixed times.
 */
#include "SimChannelRig.h"
#include "session/EcuChannel.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// A headless connection to the simulated ECU on "SIM", with short link times.
struct Bench {
    explicit Bench(const QString &version)
        : sim(SimChannelRig::identityFor(version)) {
        // The last callback ties the presence of the port to the simulator's plug state, which
        // lets a test pull the adapter with setPlugged(false).
        SimChannelRig::attach(channel, sim, SimChannelRig::commandRecorder(&commands), 400,
                              [this] { return sim.isPlugged(); });
    }

    void start() { channel.start(); }
    bool waitConnected(int ms = 5000) {
        return QTest::qWaitFor([this] { return channel.connection().EcuConnected(); }, ms);
    }
    // Waits until n live data requests have gone out after the connect script.
    bool waitPolls(int n, int ms = 10000) {
        // The count covers the whole life of the bench, including the 49 inside the connect
        // script. A test that wants fresh polls therefore passes the current count plus the number
        // it needs.
        return QTest::qWaitFor([this, n] { return commands.count(49) >= n; }, ms);
    }

    // The simulator and the command list are declared before the channel, so they are destroyed
    // after it and its callbacks do not outlive what they use.
    EcuSimulator sim;
    QList<int> commands;
    EcuChannel channel;
};

} // namespace

class TestEcuConnection : public QObject {
    Q_OBJECT
private slots:
    void connectSequence_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QList<int>>("sequence");
        // The rows differ in the reads after 55: 4.20 adds 62, 4.28 adds 62 and 160, and 6.05 adds
        // neither. The two closing 49s show that steady polling has begun.
        QTest::newRow(".20") << "4.20" << QList<int>{33, 48, 49, 52, 53, 54, 55, 62, 49, 49};
        QTest::newRow(".28") << "4.28" << QList<int>{33, 48, 49, 52, 53, 54, 55, 62, 160, 49, 49};
        QTest::newRow(".05") << "6.05" << QList<int>{33, 48, 49, 52, 53, 54, 55, 49, 49};
    }
    void connectSequence() {
        QFETCH(QString, version);
        QFETCH(QList<int>, sequence);
        Bench bench(version);
        QSignalSpy connected(&bench.channel.connection(), &EcuConnection::connectedChanged);
        bench.start();
        QVERIFY(bench.waitConnected());
        // The connected state alone does not prove that the script has finished, so the test also
        // waits for enough commands. Polling keeps adding to the list, hence the comparison of
        // just the leading part, 10 commands in the .20 row.
        QVERIFY(QTest::qWaitFor([&] { return bench.commands.size() >= sequence.size(); }, 5000));
        QCOMPARE(bench.commands.mid(0, sequence.size()), sequence);

        const EcuConnection &c = bench.channel.connection();
        QCOMPARE(c.identification().programVersion(), version);
        QCOMPARE(c.connectStatus().caption, c.identification().modelName());
        QCOMPARE(c.connectStatus().role, ColourRole::Good);
        QVERIFY(!c.selectComPortVisible());
        QVERIFY(bench.channel.link().protocolStatus().visible);
        QCOMPARE(connected.count(), 1);
        // The expected length of a live data reply must come from the identification, as it
        // depends on the ECU that answered.
        QCOMPARE(bench.channel.commands().lengths.liveData, c.identification().liveDataLength());
    }

    void pollsLiveData() {
        Bench bench("4.30");
        bench.start();
        QVERIFY(bench.waitConnected());
        // Created after connecting, so the five decoded replies counted here belong to regular
        // polling.
        QSignalSpy decoded(&bench.channel.connection().liveData(), &LiveDataDecoder::decoded);
        QVERIFY(QTest::qWaitFor([&] { return decoded.count() >= 5; }, 5000));
        QVERIFY(bench.channel.connection().liveData().data().supplyVolt > 0);
        QCOMPARE(bench.channel.connection().stability().percent(), 100);
    }

    void unplugAndReplug() {
        Bench bench("4.20");
        QSignalSpy connected(&bench.channel.connection(), &EcuConnection::connectedChanged);
        bench.start();
        QVERIFY(bench.waitConnected());

        bench.sim.setPlugged(false);
        QVERIFY(QTest::qWaitFor([&] { return !bench.channel.connection().EcuConnected(); }, 5000));
        const EcuConnection &c = bench.channel.connection();
        QCOMPARE(c.connectStatus().role, ColourRole::Failed);
        QCOMPARE(c.connectStatus().caption, QStringLiteral("Not_Connect"));
        QCOMPARE(c.percentText(), QStringLiteral("0%"));
        QVERIFY(c.selectComPortVisible());
        QVERIFY(!bench.channel.link().protocolStatus().visible);

        bench.sim.setPlugged(true);
        QVERIFY(bench.waitConnected());
        // The spy was set before start(), so three changes are expected: connected, dropped,
        // connected again.
        QCOMPARE(connected.count(), 3);
        // Adding 3 to the current count demands new requests, proving that polling resumed after
        // the replug.
        QVERIFY(bench.waitPolls(bench.commands.count(49) + 3));
    }

    // Every 7th reply corrupted, every 11th lost: retries keep the connection.
    void noisyLineKeepsConnection() {
        Bench bench("4.20");
        bench.start();
        QVERIFY(bench.waitConnected());
        QSignalSpy connected(&bench.channel.connection(), &EcuConnection::connectedChanged);
        ReplyFaults::Settings faults;
        faults.corruptEvery = 7;
        faults.dropEvery = 11;
        bench.sim.faults().setSettings(faults);
        // Sixty more requests leave room for about 8 corrupted replies (60 / 7) and 5 lost ones
        // (60 / 11), so the retries are really exercised.
        QVERIFY(bench.waitPolls(bench.commands.count(49) + 60, 20000));
        QCOMPARE(connected.count(), 0);
        // Command 33 opens the connect script, so a count of 1 shows that the script was never
        // restarted behind an apparently steady connection.
        QCOMPARE(bench.commands.count(33), 1);
        QVERIFY(bench.channel.connection().EcuConnected());
    }

    void watchdogDropsSilentEcu() {
        Bench bench("4.20");
        bench.start();
        QVERIFY(bench.waitConnected());
        ReplyFaults::Settings faults;
        // Losing each reply while the adapter stays plugged leaves silence as the sole reason to
        // disconnect.
        faults.dropEvery = 1;
        bench.sim.faults().setSettings(faults);
        QVERIFY(QTest::qWaitFor([&] { return !bench.channel.connection().EcuConnected(); }, 5000));
        // Default settings end the faults. The channel must then reconnect by itself, since
        // start() is not called again.
        bench.sim.faults().setSettings({});
        QVERIFY(bench.waitConnected());
    }

    void versionRefusal() {
        EcuIdentity identity = SimChannelRig::identityFor("4.20");
        identity.generation = 16;
        identity.requiredVersion = 302;
        Bench bench("4.20");
        // The identity has to be replaced before start(), because the connect script reads it. The
        // required version 302 appears in the message as 3.02.
        bench.sim.setIdentity(identity);
        QSignalSpy messages(&bench.channel.connection(), &EcuConnection::messagePosted);
        bench.start();
        QVERIFY(bench.waitConnected());
        // Waiting for further polls gives a repeated message time to appear, so the count of 1
        // below means it was posted once.
        QVERIFY(bench.waitPolls(3));
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.at(0).at(0).toInt(), EcuConnection::MessageVersionRefused);
        QCOMPARE(messages.at(0).at(1).toString(),
                 QStringLiteral("Error_Version 3.02 Error_Version_New"));
        QVERIFY(!bench.channel.connection().mainWindowEnabled());
        // Polling only: no configuration read.
        QCOMPARE(bench.commands.mid(0, 4), (QList<int>{33, 48, 49, 49}));
    }
};

QTEST_GUILESS_MAIN(TestEcuConnection)
#include "tst_ecuconnection.moc"
