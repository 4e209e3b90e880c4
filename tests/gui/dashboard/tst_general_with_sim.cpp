/*
 * Runs the General tab end to end: a session talks to a simulated ECU while the tests click
 * widgets and read back what the panels show. A click makes the session send a command, the frames
 * passing over the rig are recorded, and the replies come back as live data that moves the labels,
 * buttons and pump gauge. Nothing of this happens within the click itself, so a test connects
 * first, then acts, then waits for the result. The waits run the Qt event loop in real time, and
 * Bench::waitFor() also pushes the simulator's time forward.
 */
#include "SimChannelRig.h"
#include "dashboard/DashboardBindings.h"
#include "dashboard/GeneralDashboard.h"
#include "dashboard/InjectorRowsPanel.h"
#include "dashboard/ValuePanel.h"
#include "config/ConfigModel.h"
#include "session/ConfigChannel.h"
#include "session/DashboardChannel.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace {

// Completes a frame with its checksum, the low eight bits of the byte sum. For {29, 34, 1, 4} the
// sum is 68, so 68 becomes the fifth byte; a sum of 300 would append 300 - 256 = 44.
QByteArray frame(std::initializer_list<int> bytes) {
    QByteArray out;
    int sum = 0;
    for (int b : bytes) {
        out.append(char(b));
        sum += b;
    }
    out.append(char(sum & 0xff));
    return out;
}

// A whole session on the simulated ECU, with the General tab and the main window's buttons.
struct Bench {
    // Members are destroyed in reverse order: the tab goes before the session it is attached to,
    // and the session before the simulator and the frame list its callback writes to. Keep this
    // order.
    EcuSimulator sim;
    QList<QByteArray> frames;
    KestroSession session;
    GeneralDashboard general;
    QList<QAbstractButton *> gasButtons;
    QPushButton all{"*"};
    QLabel workMode;
    QPushButton workModeButton{"&Mode"};

    Bench() {
        EcuChannel &ecu = session.ecu();
        SimChannelRig::attach(
            ecu, sim, [this](const QByteArray &bytes) { frames.append(bytes); }, 2000);
        ScriptEngine::Timing wait;
        // Set before connect() starts the channel, so the whole connection runs with this wait
        // unit.
        wait.waitUnit = 20;
        ecu.engine().setTiming(wait);

        Dashboard &dashboard = session.dashboard().dashboard();
        general.attach(session.dashboard());
        general.resize(GeneralDashboard::DesignSize);
        general.show();
        // The tab is the parent and deletes the buttons; the list only refers to them. Index k - 1
        // holds the button labelled k.
        for (int k = 1; k <= 8; ++k)
            gasButtons.append(new QPushButton(QString::number(k), &general));
        DashboardBindings::bindForceGas(dashboard.forceGas(), gasButtons, &all);
        DashboardBindings::bindWorkMode(dashboard, &workMode, &workModeButton);
    }

    // Returns false if the ECU has not connected within five seconds, so callers must check the
    // result before relying on live data.
    bool connect() {
        session.ecu().start();
        return QTest::qWaitFor([this] { return session.ecu().connection().EcuConnected(); }, 5000);
    }
    // Lets the ECU's time run on while the program polls.
    bool waitFor(const std::function<bool()> &done, int ms = 5000) {
        // Every check first advances the simulator by 50, so its time moves at least once even
        // when done() already holds. The limit ms counts real time, not simulated time.
        return QTest::qWaitFor(
            [&] {
                sim.advance(50);
                return done();
            },
            ms);
    }
    // Finds the frame anywhere in the record, so clear frames before the action when an older copy
    // must not count.
    bool waitFrame(const QByteArray &wanted) {
        return QTest::qWaitFor([&] { return frames.contains(wanted); }, 5000);
    }
    // The name must belong to a ValuePanel inside the tab, because the lookup result is
    // dereferenced directly.
    QString text(const char *name) const { return general.findChild<ValuePanel *>(name)->text(); }
};

} // namespace

class TestGeneralWithSim : public QObject {
    Q_OBJECT
private slots:
    void showsTheSimulatorsValues();
    void cylinderCountRelaysTheRows();
    void forceGasButtonSendsTheMaskAndReleaseRequestsPetrol();
    void workModePanelFollowsTheEcu();
    void pumpTestRunsAgainstTheSimulator();
    void screenshot();
};

void TestGeneralWithSim::showsTheSimulatorsValues() {
    Bench bench;
    QVERIFY(bench.connect());
    // Held as a reference so that the conditions below see each newly decoded reply.
    const LiveData &live = bench.session.ecu().connection().liveData().data();
    QVERIFY(bench.waitFor([&] { return live.rpm > 0 && live.petrolTime[0] > 0; }));
    // Let one more reply be shown, then compare what is shown with what was decoded.
    QVERIFY(
        bench.waitFor([&] { return bench.text("Panel_GEN_RPM") == QString::number(live.rpm); }));
    QCOMPARE(bench.text("Panel_GEN_Power"), QString::number(live.supplyVolt / 100.0, 'f', 2));
    // More than 10.00 on the panel, which rules out a match between two empty readings.
    QVERIFY(live.supplyVolt > 1000);
    QCOMPARE(bench.text("Panel_GEN_PressInject"), QString::number(live.pressure / 100.0, 'f', 2));
    InjectorRowsPanel *petrol = bench.general.petrolRows();
    for (int i = 0; i < petrol->cylinderCount(); ++i) {
        // The integer division drops the last digit before formatting, so 3456 gives 345 and then
        // "3.45", not the rounded "3.46".
        QCOMPARE(petrol->valuePanel(i)->text(),
                 QString::number((live.petrolTimeAvg[std::size_t(i)] / 10) / 100.0, 'f', 2));
    }
    QVERIFY(petrol->valuePanel(0)->text() != "0.00");
}

void TestGeneralWithSim::cylinderCountRelaysTheRows() {
    Bench bench;
    QVERIFY(bench.connect());
    // Goes down and then up, so rows are both taken away and added on the same tab.
    for (int n : {6, 2, 8}) {
        bench.session.config().model().set(&Configuration_Class::Inject_Num, n);
        QCOMPARE(bench.general.petrolRows()->cylinderCount(), n);
        QCOMPARE(bench.general.gasRows()->cylinderCount(), n);
        // Button n is the last one with a cylinder behind it, so it follows the common enable
        // state, whereas button n + 1 stays disabled in any case. With eight cylinders there is no
        // next button to look at.
        QCOMPARE(bench.gasButtons.at(n - 1)->isEnabled(),
                 bench.session.dashboard().dashboard().forceGas().allEnabled());
        if (n < 8)
            QVERIFY(!bench.gasButtons.at(n)->isEnabled());
    }
}

void TestGeneralWithSim::forceGasButtonSendsTheMaskAndReleaseRequestsPetrol() {
    Bench bench;
    QVERIFY(bench.connect());
    // Petrol mode gives the buttons to the user.
    QTest::mouseClick(&bench.workModeButton, Qt::LeftButton); // 2 -> 4
    QVERIFY(bench.waitFor([&] { return bench.workMode.text() == "Gas"; }));
    QTest::mouseClick(&bench.workModeButton, Qt::LeftButton); // 4 -> 1
    QVERIFY(bench.waitFor([&] { return bench.workMode.text() == "Petrol"; }));
    QVERIFY(bench.gasButtons.at(0)->isEnabled());

    // Drops the frames of the mode changes, so the wait below can only match what is sent from
    // here on.
    bench.frames.clear();
    QTest::mouseClick(bench.gasButtons.at(0), Qt::LeftButton);
    // The third byte carries the mask, with bit 0 for button 1, and the fourth the work mode, 4
    // for gas.
    QVERIFY(bench.waitFrame(frame({29, 34, 1, 4})));
    QVERIFY(bench.waitFor([&] { return bench.workMode.text() == "Gas"; }));
    // Read from the simulator itself, which shows that the mask arrived and not just that the
    // button changed its look.
    QCOMPARE(bench.sim.gasMask(), quint8(1));
    QVERIFY(bench.gasButtons.at(0)->isChecked());
    QVERIFY(bench.all.isChecked());

    // Switching to gas drops the pressure for a moment; the buttons wait for it.
    QVERIFY(bench.waitFor([&] { return bench.gasButtons.at(0)->isEnabled(); }));
    bench.frames.clear();
    QTest::mouseClick(bench.gasButtons.at(0), Qt::LeftButton);
    // Releasing the last button leaves mask 0 and asks for mode 1, petrol.
    QVERIFY(bench.waitFrame(frame({29, 34, 0, 1})));
    QVERIFY(bench.waitFor([&] { return bench.workMode.text() == "Petrol"; }));
    QVERIFY(!bench.gasButtons.at(0)->isChecked());
}

void TestGeneralWithSim::workModePanelFollowsTheEcu() {
    Bench bench;
    QVERIFY(bench.connect());
    QCOMPARE(bench.workMode.text(), QString("Automat"));
    // The fourth click repeats the first mode, which shows that the cycle 2, 4, 1, 2 closes and
    // starts again. Each click waits for its mode, since the next step depends on the mode
    // reached.
    for (const char *mode : {"Gas", "Petrol", "Automat", "Gas"}) {
        QTest::mouseClick(&bench.workModeButton, Qt::LeftButton);
        QVERIFY2(bench.waitFor([&] { return bench.workMode.text() == mode; }), mode);
    }
}

void TestGeneralWithSim::pumpTestRunsAgainstTheSimulator() {
    Bench bench;
    QVERIFY(bench.connect());
    Dashboard &dashboard = bench.session.dashboard().dashboard();
    dashboard.setEcuControlsEnabled(true);
    auto *run = bench.general.findChild<QPushButton *>("Button_GEN_Pump_Run");
    auto *gauge = bench.general.findChild<QProgressBar *>("Gauge_GEN_Pump_Status");
    // The display starts as Failed, so a later Passed can only come from the run below.
    QCOMPARE(dashboard.pump().display(), PumpTestState::Display::Failed);
    QVERIFY(run->isEnabled());

    bench.frames.clear();
    QTest::mouseClick(run, Qt::LeftButton);
    // Petrol first, the live data polled while waiting, then the service action.
    QVERIFY(bench.waitFrame(frame({29, 36, 0, 0x08})));
    const int petrol = int(bench.frames.indexOf(frame({29, 34, 0, 1})));
    const int service = int(bench.frames.indexOf(frame({29, 36, 0, 0x08})));
    // indexOf() gives -1 for a missing frame, which would also be smaller than service; hence the
    // first condition.
    QVERIFY(petrol >= 0 && petrol < service);
    // Takes the frames from the petrol command up to, but not including, the service action and
    // counts the live data polls among them.
    QVERIFY(bench.frames.mid(petrol, service - petrol).count(frame({29, 49, 49, 49})) >= 2);

    QVERIFY(bench.waitFor([&] { return dashboard.pump().running(); }));
    // isHidden() tells the widget's own state, independent of whether its parents are shown.
    QVERIFY(run->isHidden());
    QVERIFY(!gauge->isHidden());
    QCOMPARE(bench.text("Label_GEN_Pump_OK"), QString("Test"));
    QVERIFY(!bench.gasButtons.at(0)->isEnabled());

    // The pump test takes longer than the other steps, so it gets 20 seconds instead of the
    // default five.
    QVERIFY(bench.waitFor(
        [&] { return dashboard.pump().display() == PumpTestState::Display::Passed; }, 20000));
    QCOMPARE(bench.text("Label_GEN_Pump_OK"), QString("OK"));
    QVERIFY(!run->isHidden());
    QVERIFY(gauge->isHidden());
}

// Saves the General tab on gas as docs/general-tab.png when KESTRO_SCREENSHOT_DIR is set.
void TestGeneralWithSim::screenshot() {
    const QString dir = qEnvironmentVariable("KESTRO_SCREENSHOT_DIR");
    if (dir.isEmpty())
        QSKIP("KESTRO_SCREENSHOT_DIR not set");
    Bench bench;
    QVERIFY(bench.connect());
    bench.general.setCylinderCount(4);
    bench.general.setAveragingMarks(true, false);
    QTest::mouseClick(&bench.workModeButton, Qt::LeftButton); // 2 -> 4
    QVERIFY(bench.waitFor([&] { return bench.workMode.text() == "Gas"; }));
    QTest::mouseClick(&bench.workModeButton, Qt::LeftButton); // 4 -> 1
    // The force gas buttons are enabled once petrol mode is reached, and a click before that would
    // have no effect.
    QVERIFY(bench.waitFor([&] { return bench.gasButtons.at(0)->isEnabled(); }));
    QTest::mouseClick(&bench.all, Qt::LeftButton);
    const LiveData &live = bench.session.ecu().connection().liveData().data();
    // Index 3 is the fourth and last cylinder shown, so its row has a value in the picture too.
    QVERIFY(bench.waitFor([&] { return live.gasMode() && live.gasTime[3] > 0; }));
    // The condition never holds, so each round runs to its 10 ms limit and advances the simulator
    // on the way. The 200 rounds let the shown values run on for at least 200 * 50 = 10000 units
    // of simulated time.
    for (int i = 0; i < 200; ++i)
        bench.waitFor([] { return false; }, 10);
    for (QAbstractButton *button : std::as_const(bench.gasButtons))
        button->hide();
    bench.general.resize(GeneralDashboard::DesignSize * 5 / 4);
    QTest::qWait(50);
    // save() does not create directories, so dir must exist or the test fails here.
    QVERIFY(bench.general.grab().save(dir + "/general-tab.png"));
}

QTEST_MAIN(TestGeneralWithSim)
#include "tst_general_with_sim.moc"
