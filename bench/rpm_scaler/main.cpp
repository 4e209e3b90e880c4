// Runs the automatic prescaler and threshold search through the program's session and main
// window against a table of simulated cars (pulses per revolution, signal amplitude and noise,
// virtual RPM) and prints what it chose, the time it would take on a real line, the frames
// sent and whether the speed then reads within 5 % of the truth.
//
// The program runs with fast replies; the simulator's clock stands still and every exchange
// moves it on by what that exchange takes at 9600 baud with Reply_Delay 60 (request and reply
// bytes at 960 bytes/s plus the delay), so the ECU's timed behaviour and the printed time are
// those of a real line.
#include "EcuSimulator.h"
#include "SimEncoding.h"
#include "SimulatedPort.h"
#include "SimulatorPortSource.h"
#include "link/EcuConnection.h"
#include "session/ConfigChannel.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "session/MainWindowWiring.h"
#include "session/SessionPorts.h"
#include "session/SetupChannel.h"
#include "setup/RpmScaler.h"
#include "shell/TForm_KestroGAS.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

constexpr int RealReplyDelayMs = 60;
constexpr double BytesPerMs = 0.96;
constexpr int StartLevel = 300; // the factory threshold, 3.00 V
constexpr int StartDivider = 1;

struct Car {
    int pulses = 1;
    int amplitude = 800; // 0.01 V
    int noise = 10;
    bool virtualRpm = false;
};

struct Result {
    bool finished = false;
    QString divider;
    int level = 0;
    QString comment;
    double simulatedSeconds = 0;
    int frames = 0;
    bool speedRight = false;
    int readRpm = 0;
    int trueRpm = 0;
};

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

Result runOnce(const Car &car) {
    Result r;
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("Bench.ini")));
    if (ini.open(QIODevice::WriteOnly))
        ini.write("Port_Name SIM\r\nSearch_Port False\r\nSimulator_ON True\r\nReply_Delay 1\r\n");
    ini.close();
    SimulatorPortSource simulator;
    EcuSimulator &ecu = simulator.simulator();
    ecu.rpmInput().setCar({car.amplitude, car.noise, car.pulses});
    ecu.setVirtualRpm(car.virtualRpm);
    ecu.setParameter(94, StartDivider, 1);
    const quint16 level = SimEncoding::voltRaw(StartLevel, 2500);
    ecu.setParameter(70, quint8(level >> 8), quint8(level & 0xFF));
    simulator.setFastMode(true);
    KestroSession session(AppState(dir.path(), QStringLiteral("Bench")));
    session.load();
    TForm_KestroGAS window(session);
    new MainWindowWiring(session, window);
    session.ports().setSimulator(
        {[&] { return simulator.makePort(); }, [&] { return simulator.isPlugged(); }});
    double simulatedMs = 0;
    bool counting = false;
    EcuLink &link = session.ecu().link();
    QObject::connect(&link, &EcuLink::receiveEventHandled, &window, [&] {
        const double ms =
            RealReplyDelayMs + (link.ActiveRequest().size() + link.reply().size()) / BytesPerMs;
        if (SimulatedPort *port = simulator.simulatedPort())
            port->setClockRunning(false);
        ecu.advance(int(ms));
        if (counting) {
            simulatedMs += ms;
            ++r.frames;
        }
    });
    window.startUp();
    QWidget *workMode = window.findChild<QWidget *>(QStringLiteral("Button_WorkMode"));
    if (!waitFor([&] { return workMode->isEnabled(); }, 20000))
        return r;
    ecu.advance(10 * 60 * 1000); // a warm engine
    RpmScaler &scaler = session.setup().scaler();
    scaler.show();
    scaler.activate();
    counting = true;
    scaler.startStop();
    r.finished = waitFor([&] { return !scaler.searching(); }, 120000);
    counting = false;
    const Configuration_Class &c = session.config().record();
    r.divider = c.RPM_Divider;
    r.level = c.RPM_Sensitiv;
    r.comment = scaler.commentKey();
    r.simulatedSeconds = simulatedMs / 1000.0;
    // The speed the ECU reads now, against the engine's.
    LiveDataDecoder &live = session.ecu().connection().liveData();
    int reads = 0;
    QObject::connect(&live, &LiveDataDecoder::decoded, &window, [&] { ++reads; });
    waitFor([&] { return reads >= 3; }, 10000);
    r.readRpm = live.data().rpm;
    r.trueRpm = ecu.engine().rpm();
    r.speedRight = r.trueRpm > 0 && std::abs(r.readRpm - r.trueRpm) * 20 <= r.trueRpm;
    scaler.close();
    return r;
}

QString outcome(const QString &commentKey) {
    if (commentKey.startsWith(QLatin1String("Label_RPM_Comment_Set_Good")))
        return QStringLiteral("found");
    if (commentKey.startsWith(QLatin1String("Label_RPM_Comment_Set_Bad")))
        return QStringLiteral("failed");
    return commentKey;
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<Car> cars;
    for (const bool virtualRpm : {false, true}) {
        // Without an RPM wire the signal plays no part.
        const QList<int> amplitudes = virtualRpm ? QList<int>{0} : QList<int>{5, 40, 160, 800};
        for (int pulses = 1; pulses <= 6; ++pulses) {
            for (const int amplitude : amplitudes)
                cars << Car{pulses, amplitude, 10, virtualRpm};
        }
    }
    // Noise above the lowest levels the search tries.
    for (int pulses : {1, 4}) {
        for (const int amplitude : {160, 800})
            cars << Car{pulses, amplitude, 60, false};
    }
    std::printf("warm engine idling at about 800 rpm; start values 1:%d and %.2f V\n", StartDivider,
                StartLevel / 100.0);
    std::printf("%-6s %-7s %-7s %-7s | %-7s %-9s %-7s %8s %7s %6s %6s %-5s\n", "pulses", "signal",
                "noise", "virtual", "result", "prescaler", "thresh", "sim s", "frames", "read",
                "true", "5 %");
    for (const Car &car : cars) {
        const Result r = runOnce(car);
        std::printf("%-6d %-7.2f %-7.2f %-7s | %-7s %-9s %-7.2f %8.1f %7d %6d %6d %-5s\n",
                    car.pulses, car.amplitude / 100.0, car.noise / 100.0,
                    car.virtualRpm ? "yes" : "no",
                    r.finished ? qPrintable(outcome(r.comment)) : "hung", qPrintable(r.divider),
                    r.level / 100.0, r.simulatedSeconds, r.frames, r.readRpm, r.trueRpm,
                    r.speedRight ? "yes" : "NO");
        std::fflush(stdout);
    }
    return 0;
}
