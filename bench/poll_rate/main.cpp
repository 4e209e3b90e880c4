// Live data polling rate against the simulated ECU at real 9600-baud pacing, through the
// program's own port, link, script engine and connection.
#include "EcuSimulator.h"
#include "SimulatedPort.h"
#include "session/EcuChannel.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

namespace {

// 9600 baud at ten line bits per byte. It is a double so that dividing a byte count by it gives
// fractional seconds.
constexpr double LineBytesPerSecond = 960.0;
constexpr int RequestBytes = 5;

// User plus system time of the whole process since its start, so a caller takes the difference of
// two readings. The simulator runs in this process and its work is counted too.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The high-water mark of resident memory: it does not fall when memory is released. Linux reports
// ru_maxrss in KiB, which the name relies on.
long peakMemoryKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Options {
    int seconds = 10;
    int replyDelay = 60;
    QString firmware = QStringLiteral("4.30");
};

Options parse(const QCoreApplication &app) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Polls the simulated ECU's live data at 9600-baud pacing and prints the achieved "
        "exchange rate against the line's limit.");
    parser.addHelpOption();
    parser.addOption({"seconds", "Measuring time in seconds (default 10).", "s", "10"});
    parser.addOption({"reply-delay", "Reply_Delay in ms (default 60).", "ms", "60"});
    parser.addOption({"firmware", "Simulated firmware version (default 4.30).", "v", "4.30"});
    parser.process(app);
    Options options;
    // toInt() gives 0 for text that is not a number, so "abc", 0 and -5 all measure for 1 s.
    options.seconds = qMax(1, parser.value("seconds").toInt());
    // Here 0 is a valid delay, so text that is not a number also ends as 0, and 1500 becomes 999.
    options.replyDelay = qBound(0, parser.value("reply-delay").toInt(), 999);
    options.firmware = parser.value("firmware");
    return options;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const Options options = parse(app);

    EcuIdentity identity;
    identity.firmwareVersion = options.firmware;
    EcuSimulator sim(identity);
    EcuChannel channel;
    // The factory and its ports keep a reference to sim, so sim must stay declared before channel:
    // locals are destroyed in reverse order. Other port names get no port.
    channel.port().setFactory([&sim](const QString &name) -> std::unique_ptr<SerialPort> {
        if (name != SimulatedPort::simulatorPortName())
            return nullptr;
        return std::make_unique<SimulatedPort>(&sim); // paced: 1/960 s per byte
    });
    // The catalogue is fixed to one name, so the serial ports present on the machine play no part
    // in the measurement.
    channel.connection().setPortCatalogue([] { return QStringList{"SIM"}; },
                                          [](const QString &name) { return name == "SIM"; });
    channel.link().setReplyDelay(options.replyDelay);
    channel.link().setPortName(SimulatedPort::simulatorPortName());

    int exchanges = 0;
    bool measuring = false;
    QElapsedTimer clock;
    double cpuAtStart = 0;
    qint64 firstNs = 0;
    qint64 lastNs = 0;
    // The rate is taken between the first and the last decode of the window, so a partly
    // counted exchange at either end does not skew it.
    QObject::connect(&channel.connection().liveData(), &LiveDataDecoder::decoded, [&] {
        // Decodes before the window opens are dropped. After that lastNs moves with each decode,
        // while the post-increment lets only the first one set firstNs.
        if (!measuring)
            return;
        lastNs = clock.nsecsElapsed();
        if (exchanges++ == 0)
            firstNs = lastNs;
    });
    // Measure the polling loop only, once the connect script has read the configuration.
    QObject::connect(&channel.engine(), &ScriptEngine::statusTextShown, [&](const QString &key) {
        // The flag makes this a one-time start: showing the same status again neither resets the
        // counters nor queues a second quit.
        if (measuring || key != QLatin1String("Error_Receiv_Data_Off"))
            return;
        measuring = true;
        exchanges = 0;
        cpuAtStart = cpuSeconds();
        clock.start();
        // quit() ends the loop with code 0, which is how main tells a finished window from the
        // timeout's code 1.
        QTimer::singleShot(options.seconds * 1000, &app, &QCoreApplication::quit);
    });
    // Allows 30 s for connecting on top of the window. With the default 10 s it fires at 40 s, so
    // a window opened at 29 s still ends first, at 39 s.
    QTimer::singleShot(30000 + options.seconds * 1000, &app, [&] {
        std::fprintf(stderr, "no connection to the simulated ECU\n");
        app.exit(1);
    });

    channel.start();
    if (app.exec() != 0)
        return 1;

    // Spans the whole window from the status text on, so it is longer than the first-to-last span
    // that the rate uses.
    const double elapsed = clock.nsecsElapsed() / 1e9;
    const double cpu = cpuSeconds() - cpuAtStart;
    const int replyBytes = channel.commands().lengths.liveData + 3;
    const double turnaround = PacedOutput::TurnaroundMicroseconds / 1e6;
    const double delay = options.replyDelay / 1000.0;
    // The simulated line paces the reply; a real line also carries the request.
    const double idealSim = 1.0 / (replyBytes / LineBytesPerSecond + delay + turnaround);
    // The 5 request bytes add 5 / 960 s, about 5.2 ms, to each exchange, so this limit is the
    // lower one.
    const double idealWire =
        1.0 / ((replyBytes + RequestBytes) / LineBytesPerSecond + delay + turnaround);
    // n decodes enclose n - 1 intervals: 61 decodes spread over 10 s are 6.0 exchanges a second.
    // With fewer than two there is no span to divide by and the rate is 0.
    const double achieved = exchanges > 1 ? (exchanges - 1) / ((lastNs - firstNs) / 1e9) : 0.0;

    std::printf("poll_rate: firmware %s, Reply_Delay %d ms, live data reply %d bytes, "
                "request %d bytes\n",
                qPrintable(options.firmware), options.replyDelay, replyBytes, RequestBytes);
    std::printf("measured             %.2f s, %d live data exchanges (%.2f s first to last)\n",
                elapsed, exchanges, (lastNs - firstNs) / 1e9);
    std::printf("achieved             %.3f exchanges/s\n", achieved);
    std::printf("ideal (sim line)     %.3f exchanges/s  (reply at 960 B/s + Reply_Delay + "
                "%.1f ms turnaround)\n",
                idealSim, turnaround * 1000);
    std::printf("ideal (real wire)    %.3f exchanges/s  (request and reply at 960 B/s)\n",
                idealWire);
    std::printf("ratio                %.3f  (achieved / ideal sim line; target >= 0.97)\n",
                achieved / idealSim);
    std::printf("cpu per exchange     %.3f ms\n", exchanges ? cpu * 1000 / exchanges : 0.0);
    std::printf("peak memory          %ld KiB\n", peakMemoryKiB());
    return 0;
}
