/*
 * Checks which priming and dry start values a session offers as the temperature reported by a
 * simulated ECU changes or its sensor fails. With a usable sensor the values come from temperature
 * bands and are edited in the band window; with a broken one the session falls back to single
 * values and their own editors. Live data replies drive the switch, so the tests wait for polls
 * before looking at the result. An edited band also has to reach the simulator as a parameter.
 */
#include "SimChannelRig.h"
#include "SimEncoding.h"
#include "config/ConfigModel.h"
#include "config/EditorLockSet.h"
#include "session/ConfigChannel.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "session/PrimingChannel.h"
#include "settings/Settings_Class.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int ReadLive = 49;

// A headless session against a simulated 6.27 ECU whose AUX1 temperature the start folder's
// table decodes.
struct Bench {
    Bench()
        : sim(SimChannelRig::identityFor(QStringLiteral("6.27")))
        , session(AppState(dir.path(), QStringLiteral("Demo"))) {
        // The temperature table must be on disk before session.load(), or the AUX1 readings could
        // not be decoded and connected() would time out.
        QFile table(dir.filePath(QStringLiteral("Demo.dat")));
        if (table.open(QIODevice::WriteOnly))
            table.write(SimEncoding::temperatureTable());
        table.close();
        session.load();
        SimChannelRig::attach(session.ecu(), sim, SimChannelRig::commandRecorder(&commands));
        session.config().setWindowState([] { return true; }, [] { return true; });
        // The band edit below relies on this setting: it must reach the ECU without a separate
        // call to send it.
        session.settings().set(&Settings_Class::Transmit_Now, true);
    }
    // A connection alone is not enough: the temperature has to be decoded too, as the choice of
    // band depends on it.
    bool connected() {
        session.ecu().start();
        return QTest::qWaitFor(
            [this] {
                return session.ecu().connection().EcuConnected() && commands.count(ReadLive) >= 3 &&
                       session.settings().TempAUX1_OK;
            },
            10000);
    }
    PrimingChannel &priming() { return session.priming(); }
    const Configuration_Class &record() { return session.config().record(); }

    QTemporaryDir dir;
    EcuSimulator sim;
    QList<int> commands;
    KestroSession session;
};

} // namespace

class TestPrimingChannel : public QObject {
    Q_OBJECT
private slots:
    void bandsFollowTheEngineTemperature() {
        Bench bench;
        QVERIFY(bench.connected());
        PrimingChannel &priming = bench.priming();
        // Both sides are in tenths of a degree, so this allows a difference of one degree.
        QVERIFY(qAbs(priming.aux1Tenths() - bench.sim.engine().reducerTemp()) <= 10);
        QVERIFY(priming.sensorUsable());
        QVERIFY(priming.primingButtonEnabled());
        // The single value editor is off while the sensor works, because the bands are then in
        // charge.
        QVERIFY(!priming.primingEditorEnabled());
        const int band = priming.currentBand();
        QCOMPARE(priming.primingShown().value(),
                 PrimingBands::value(PrimingBands::Kind::Priming, band, bench.record()));
        // Without dry start its button stays off and the window refuses that mode.
        QVERIFY(!priming.dryStartButtonEnabled());
        QVERIFY(!priming.openWindow(PrimingBands::Kind::DryStart));

        QVERIFY(priming.openWindow(PrimingBands::Kind::Priming));
        QCOMPARE(priming.highlightedBand(), band);
        // Replies that move nothing shown refresh nothing: not the editors, not the window.
        QSignalSpy display(&priming, &PrimingChannel::displayChanged);
        // Five further live data requests give needless refreshes time to appear before they are
        // counted.
        const qsizetype replies = bench.commands.count(ReadLive);
        QTRY_VERIFY(bench.commands.count(ReadLive) >= replies + 5);
        QVERIFY(display.count() <= 1); // at most a step into the next band
        // Band times are sent as half their value, so an odd one cannot be kept: 501 / 2 = 250,
        // and 250 * 2 = 500. The call returns what was really stored.
        QCOMPARE(priming.setBandValue(5, 501), 500);
        QCOMPARE(bench.record().PG_PrimingTime_5, 500);
        // Band 5 shares parameter 107 with band 6: both go out halved.
        const QByteArray wanted =
            QByteArray().append(char(250)).append(char(bench.record().PG_PrimingTime_6 / 2));
        QTRY_COMPARE_WITH_TIMEOUT(bench.sim.parameter(107), wanted, 5000);

        // A priming time the ECU reported wins over the band.
        priming.setReportedPrimingTime([] { return 36; });
        QCOMPARE(priming.primingShown().value(), 36);
    }

    void brokenSensorTakesTheSingleValues() {
        Bench bench;
        QVERIFY(bench.connected());
        PrimingChannel &priming = bench.priming();
        // Dry start has to be enabled in the configuration first, since the window refuses that
        // mode without it.
        bench.session.config().model().set(&Configuration_Class::PG_Dry_Start_ON, true);
        QVERIFY(priming.openWindow(PrimingBands::Kind::DryStart));
        QCOMPARE(priming.Band_Window_Mode(), 2);
        // Created after the window was opened, so the one change counted below is its closing.
        QSignalSpy closed(&priming, &PrimingChannel::windowModeChanged);

        bench.sim.setSensorFaults(1);
        // The fault becomes visible with a later live data reply, hence the wait.
        QTRY_VERIFY_WITH_TIMEOUT(!priming.sensorUsable(), 5000);
        QCOMPARE(closed.size(), 1);
        QCOMPARE(priming.Band_Window_Mode(), 0);
        QVERIFY(!priming.openWindow(PrimingBands::Kind::Priming));
        QVERIFY(priming.primingEditorEnabled());
        QVERIFY(priming.dryStartEditorEnabled());
        // An empty result means there is no band value to show, which leaves the editors to the
        // user's single values.
        QVERIFY(!priming.primingShown().has_value());
        QVERIFY(!priming.dryStartShown().has_value());
        // Without a temperature no band can be picked, so the lookup returns the single priming
        // time.
        QCOMPARE(priming.Band_Value(PrimingBands::Kind::Priming), bench.record().PG_PrimingTime);

        // While its parameter waits to be sent the priming editor is locked and shows the
        // single value.
        bench.session.config().locks().lockAllExcept(1);
        QCOMPARE(priming.primingShown().value(), bench.record().PG_PrimingTime);
    }
};

QTEST_GUILESS_MAIN(TestPrimingChannel)
#include "tst_primingchannel.moc"
