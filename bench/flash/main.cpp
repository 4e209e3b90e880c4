// Firmware flashing rate against the simulated boot loader at real 9600-baud pacing, through
// the program's own port, link, script engine and firmware loader.
#include "EcuSimulator.h"
#include "FirmwareFileBuilder.h"
#include "SimulatedPort.h"
#include "link/FirmwareFile.h"
#include "link/FirmwareLoader.h"
#include "session/EcuChannel.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

// 9600 baud at ten line bits per byte gives 960 bytes a second.
constexpr double LineBytesPerSecond = 960.0;
constexpr int HeaderRequestBytes = 5;
constexpr int AckBytes = 3;

struct Options {
    int size = 60000;
    int replyDelay = 60;
};

Options parse(const QCoreApplication &app) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Flashes a generated firmware file into the simulated boot loader at 9600-baud pacing "
        "and prints the achieved rate against the line's limit.");
    parser.addHelpOption();
    parser.addOption({"size", "Firmware file size in bytes (default 60000).", "bytes", "60000"});
    parser.addOption({"reply-delay", "Reply_Delay in ms (default 60).", "ms", "60"});
    parser.process(app);
    Options options;
    // Text that is not a number makes toInt return 0, which the bound lifts to 100 rather than to
    // the default of 60000. The ceiling is 16777216 bytes.
    options.size = qBound(100, parser.value("size").toInt(), 1 << 24);
    options.replyDelay = qBound(1, parser.value("reply-delay").toInt(), 999);
    return options;
}

// Seconds the line needs for the whole file: every byte of every frame at 960 bytes/s (on the
// simulated line only the replies are paced), plus Reply_Delay and the turnaround before each
// of the two exchanges of a record.
double idealSeconds(const FirmwareFile &file, int replyDelayMs, bool requestsOnTheLine) {
    // Milliseconds and microseconds are both brought to seconds here, so a Reply_Delay of 60
    // contributes 0.06 s to every exchange.
    const double perExchange = replyDelayMs / 1000.0 + PacedOutput::TurnaroundMicroseconds / 1e6;
    double seconds = 0;
    for (const FirmwareFile::Record &record : file.records()) {
        // Each of the two exchanges ends in a 3-byte reply, so a record costs at least 6 bytes, or
        // 6.25 ms at 960 bytes/s.
        int bytes = 2 * AckBytes;
        // With a 64-byte body frame, for example, the record grows to 6 + 5 + 64 = 75 bytes, about
        // 78 ms of line time before the fixed waits are added.
        if (requestsOnTheLine)
            bytes += HeaderRequestBytes + record.bodyFrameLength();
        seconds += bytes / LineBytesPerSecond + 2 * perExchange;
    }
    return seconds;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const Options options = parse(app);

    QTemporaryDir dir;
    const QByteArray image =
        FirmwareFileBuilder::typical('L', QStringLiteral("4.35"), options.size, 11);
    const QString path = dir.filePath(QStringLiteral("bench_.hex"));
    QFile out(path);
    // A short write counts as a failure too, so a truncated image never reaches the loader.
    if (!out.open(QIODevice::WriteOnly) || out.write(image) != image.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    // Closing flushes QFile's buffer, so the whole image is on disk before the loader is given the
    // path.
    out.close();
    // Parsed separately from the loader's own reading, to supply the record count that ends the
    // run and the frame lengths behind the ideal times.
    const FirmwareFile file = FirmwareFile::parse(image);

    EcuSimulator sim;
    EcuChannel channel;
    // The factory keeps a reference to sim, which is declared before channel and therefore
    // outlives it. Any other port name yields no port.
    channel.port().setFactory([&sim](const QString &name) -> std::unique_ptr<SerialPort> {
        if (name != SimulatedPort::simulatorPortName())
            return nullptr;
        return std::make_unique<SimulatedPort>(&sim); // paced: 1/960 s per byte
    });
    channel.connection().setPortCatalogue([] { return QStringList{"SIM"}; },
                                          [](const QString &name) { return name == "SIM"; });
    channel.link().setReplyDelay(options.replyDelay);
    channel.link().setPortName(SimulatedPort::simulatorPortName());

    FirmwareLoader loader(channel.link(), channel.engine());
    FirmwareLoader::Hooks hooks;
    hooks.ecuConnected = [&] { return channel.connection().EcuConnected(); };
    hooks.ecuVersionCode = [&] { return channel.connection().identification().versionCode(); };
    hooks.showMainNotConnected = [&] { channel.connection().enterNotConnected(); };
    // Reports success without storing anything, as the bench has no configuration to keep.
    hooks.saveConfiguration = [] { return true; };
    loader.setHooks(hooks);
    channel.link().setLoader(&loader);

    QElapsedTimer clock;
    // Latches once the flash begins, so later connection or state changes can neither reopen the
    // loader nor start a second load.
    bool started = false;
    QObject::connect(&channel.connection(), &EcuConnection::connectedChanged, [&](bool on) {
        if (on && !loader.LoaderMode() && !started)
            loader.open();
    });
    QObject::connect(&loader, &FirmwareLoader::stateChanged, [&] {
        if (started || !loader.LoaderConnected())
            return;
        // Set before the calls below, so a stateChanged raised from within them returns at the
        // guard above.
        started = true;
        loader.Button_Loader_BrowseChosen(path);
        if (!loader.loadEnabled()) {
            std::fprintf(stderr, "the generated file was refused\n");
            app.exit(1);
            return;
        }
        // Started only now, so connecting, entering the loader and choosing the file stay out of
        // the measured time.
        clock.start();
        loader.Button_Loader_LoadClick();
    });
    // Done when the boot loader has acknowledged the last record.
    QObject::connect(&channel.link(), &EcuLink::receiveEventHandled, [&] {
        if (started && sim.bootLoader().records().size() == file.records().size())
            app.quit();
    });
    // The time limit is one minute plus three times the ideal wire time; the factor 3000 both
    // triples it and turns seconds into milliseconds. An ideal of 100 s gives 360000 ms, or six
    // minutes.
    QTimer::singleShot(60000 + int(idealSeconds(file, options.replyDelay, true) * 3000), &app, [&] {
        std::fprintf(stderr, "the flash did not complete\n");
        app.exit(1);
    });

    channel.start();
    // A refused file and the time limit both exit with 1, so no figures are printed for an
    // incomplete flash.
    if (app.exec() != 0)
        return 1;

    const double elapsed = clock.nsecsElapsed() / 1e9;
    const double achieved = image.size() / elapsed;
    // Both ideals divide the same file size, but the simulated line is charged for fewer bytes per
    // record, so its figure is the higher one.
    const double idealSim = image.size() / idealSeconds(file, options.replyDelay, false);
    const double idealWire = image.size() / idealSeconds(file, options.replyDelay, true);
    std::printf("flash: %lld bytes in %lld records, Reply_Delay %d ms\n",
                static_cast<long long>(image.size()), static_cast<long long>(file.records().size()),
                options.replyDelay);
    std::printf("total time           %.2f s\n", elapsed);
    std::printf("achieved             %.1f file bytes/s\n", achieved);
    std::printf("ideal (sim line)     %.1f file bytes/s  (replies at 960 B/s + Reply_Delay + "
                "%.1f ms turnaround per exchange)\n",
                idealSim, PacedOutput::TurnaroundMicroseconds / 1000.0);
    std::printf("ideal (real wire)    %.1f file bytes/s  (requests and replies at 960 B/s)\n",
                idealWire);
    // The target is only printed: the exit code stays 0 whatever the ratio.
    std::printf("ratio                %.3f  (achieved / ideal sim line; target >= 0.98)\n",
                achieved / idealSim);
    return 0;
}
