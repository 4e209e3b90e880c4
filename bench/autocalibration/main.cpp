// Runs the whole auto-calibration through the program's session and main window against the
// simulated car, for a few true factor curves and cylinder counts, in simulated time: the
// simulator's clock stands still and every receive event moves it on by one cycle.
#include "EcuSimulator.h"
#include "SimulatedPort.h"
#include "SimulatorPortSource.h"
#include "TrueFactorCurve.h"
#include "autocal/InjectOnScript.h"
#include "session/AutoCalibrationChannel.h"
#include "session/CalibrationChannel.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "session/MainWindowWiring.h"
#include "session/SessionPorts.h"
#include "shell/TForm_KestroGAS.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Runs the event loop until done() holds or timeoutMs of real time have passed. done() is tested
// first, so a condition that is already met returns true at once. The clock is read between
// passes, so a slow handler can overrun the limit.
bool waitFor(const std::function<bool()> &done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// The ini written in runOnce sets Reply_Delay 1 and Delay_Compensation 159; their sum is this 160,
// so the two places must change together.
constexpr int CycleMs = 160;
constexpr int WarmUpMs = 10 * 60 * 1000;

// An early return from runOnce leaves the remaining figures at these defaults, with completed
// false.
struct Result {
    bool completed = false;
    int steps = 0;
    double simulatedMinutes = 0;
    int mapFrames = 0;
    int largestErrorPoint = 0; // 1/10000, over the nine map points
    int workingPointError = 0; // 1/10000, at the idle petrol time
    int workingPointUs = 0;    // what that error does to the petrol time
    int comparUs = 0;
    double seconds = 0;
};

Result runOnce(int cylinders, const TrueFactorCurve &truth) {
    Result r;
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("Bench.ini")));
    if (ini.open(QIODevice::WriteOnly))
        ini.write("Port_Name SIM\r\nSearch_Port False\r\nSimulator_ON True\r\n"
                  "Reply_Delay 1\r\nDelay_Compensation 159\r\n");
    ini.close();
    SimulatorPortSource simulator;
    EcuSimulator &ecu = simulator.simulator();
    ecu.setIdentity(EcuIdentity::forModel(cylinders));
    truth.applyTo(ecu.engine());
    simulator.setFastMode(true);
    KestroSession session(AppState(dir.path(), QStringLiteral("Bench")));
    session.load();
    TForm_KestroGAS window(session);
    new MainWindowWiring(session, window);
    // The lambdas hold the simulator by reference. It is declared before the session and the
    // window, so it is destroyed after both.
    session.ports().setSimulator(
        {[&] { return simulator.makePort(); }, [&] { return simulator.isPlugged(); }});
    qint64 simulatedMs = 0;
    bool counting = false;
    // This handler is what drives the car: one receive event is one cycle. The clock is stopped
    // here again on each event because the port is made on demand and may be a new one. Cycles
    // before counting is set move the car but stay out of the reported minutes.
    QObject::connect(&session.ecu().link(), &EcuLink::receiveEventHandled, &window, [&] {
        if (SimulatedPort *port = simulator.simulatedPort()) {
            port->setClockRunning(false);
            ecu.advance(CycleMs);
            if (counting)
                simulatedMs += CycleMs;
        }
    });
    AutoCalibration &run = session.autoCalibration().run();
    QObject::connect(&run, &AutoCalibration::mapTransmitRequested, [&] { ++r.mapFrames; });
    window.startUp();
    QWidget *workMode = window.findChild<QWidget *>(QStringLiteral("Button_WorkMode"));
    if (!waitFor([&] { return workMode->isEnabled(); }, 20000))
        return r;
    // Ten simulated minutes pass in one step, outside the handler above, so they do not enter
    // simulatedMs.
    ecu.advance(WarmUpMs);
    QElapsedTimer clock;
    clock.start();
    counting = true;
    if (!session.autoCalibration().startStop(true))
        return r;
    // Takes the tolerance of the script's last step: with five steps this reads comparUs[4].
    r.comparUs = run.setup().comparUs[int(InjectOnScript::steps(run.setup().script).size()) - 1];
    // The result is ignored on purpose of the table: after a timeout the figures are still
    // collected, and the prompt below decides whether the run completed.
    waitFor([&] { return !run.running(); }, 600000);
    r.seconds = clock.elapsed() / 1000.0;
    r.completed = run.prompt() == QStringList{QStringLiteral("ACB_Prompt_Completion")};
    r.steps = int(run.records().size());
    r.simulatedMinutes = simulatedMs / 60000.0;
    const CalibrationMap map = session.calibration().map().map();
    // Compares the program's own map with the truth, in 1/10000. A point of 12300 against a true
    // 12000 gives 300, printed as 0.03.
    for (int k = 0; k < CalibrationMap::Points; ++k)
        r.largestErrorPoint = std::max(
            r.largestErrorPoint, std::abs(map.Factor_Point[k] - truth.at(map.Petrol_Point[k])));
    const int base = ecu.engine().basePetrolTime();
    // The working point is judged by the map in the ECU, not by the program's copy.
    const int inEcu = ecu.mapFactorAt(base);
    r.workingPointError = std::abs(inEcu - truth.at(base));
    // Multiplies before dividing to keep the integer precision. With base 4000, truth 12000 and
    // 12100 in the ECU, 48000000 / 12100 gives 3966, an error of 34 us.
    r.workingPointUs = std::abs(base * truth.at(base) / inEcu - base);
    return r;
}

} // namespace

int main(int argc, char **argv) {
    // Must come before QApplication, which chooses its platform plugin while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    struct Case {
        int cylinders;
        TrueFactorCurve truth;
    };
    const QList<Case> cases{{4, TrueFactorCurve::flat(12000)},
                            {4, TrueFactorCurve::sloped(13000, 11000)},
                            {6, TrueFactorCurve::flat(12500)},
                            {6, TrueFactorCurve::bowed()},
                            {8, TrueFactorCurve::sloped(12000, 13500)}};
    std::printf("%-4s %-18s %6s %9s %7s %12s %12s %9s %8s %7s\n", "cyl", "true curve", "steps",
                "sim min", "frames", "max err map", "err at idle", "idle us", "range", "real s");
    for (const Case &c : cases) {
        const Result r = runOnce(c.cylinders, c.truth);
        // "met" needs completion as well as the tolerance: a run that gave up early has 0 for both
        // workingPointUs and comparUs and would pass the comparison alone.
        std::printf("%-4d %-18s %6d %9.1f %7d %12.2f %12.4f %9d %8s %7.1f\n", c.cylinders,
                    qPrintable(c.truth.name), r.steps, r.simulatedMinutes, r.mapFrames,
                    r.largestErrorPoint / 10000.0, r.workingPointError / 10000.0, r.workingPointUs,
                    r.completed && r.workingPointUs <= r.comparUs ? "met" : "NOT met", r.seconds);
        std::fflush(stdout);
    }
    return 0;
}
