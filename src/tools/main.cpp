// kestro-ecusim: the simulated ECU on a pseudo-terminal, so KestroGAS (or any serial tool) can
// talk to it through a real serial device.

#include "EcuSimulator.h"
#include "FirmwareFileBuilder.h"
#include "PtyServer.h"
#include "SimConsole.h"
#include "SimEncoding.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The handler writes to end 1 and the event loop watches end 0. Both are globals because a signal
// handler receives no context pointer. They stay at -1 until quitOnSignals() has made the pair.
int signalPipe[2] = {-1, -1};

// Runs in signal context, where only async-signal-safe calls such as write() are allowed, so it
// must not call quit() or other Qt code. The single byte wakes the notifier, which then quits from
// the event loop.
void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

// SIGINT / SIGTERM end the event loop so the symlink is removed on the way out.
void quitOnSignals(QCoreApplication &app) {
    // Without a socket pair no handler is installed. The two signals then keep their default
    // action and end the process at once, skipping the server.stop() that follows exec() in
    // main().
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    // The handlers go in last, when both descriptors and the notifier exist, so onSignal() cannot
    // write to descriptor -1.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
}

// Reads an option as a decimal number. The fallback covers empty text, text that is no number and
// values too large for an int: "--seed abc" gives 1 in main(). No range is checked here, so
// callers clamp the result where they need to.
int intOption(const QCommandLineParser &parser, const QString &name, int fallback) {
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    return ok ? value : fallback;
}

// An entry with a value name takes an argument, and one without is a plain switch. A fourth
// element is a default that value() returns although isSet() stays false. Code that must know
// whether the user gave an option therefore has to ask isSet(), not look at the value.
void addOptions(QCommandLineParser &parser) {
    parser.setApplicationDescription(QStringLiteral(
        "Serves a simulated gas-injection ECU on a pseudo-terminal and prints the device path.\n"
        "Point KestroGAS's Port_Name at that path (or at the --link symlink).\n"
        "Standard input takes commands while it runs; 'help' lists them."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("model"),
         QStringLiteral("ECU model: 4, 6 or 8 cylinders, 0 = unknown device name (default 4)."),
         QStringLiteral("n"), QStringLiteral("4")},
        {QStringLiteral("firmware"),
         QStringLiteral(
             "Firmware version, four characters such as 4.30, 6.05, 8.99 (default: by model)."),
         QStringLiteral("version")},
        {QStringLiteral("date"), QStringLiteral("Firmware date yyyy.mm.dd."),
         QStringLiteral("date")},
        {QStringLiteral("generation"),
         QStringLiteral("Protocol generation byte, 0..255 (16 or more asks for a newer program)."),
         QStringLiteral("n")},
        {QStringLiteral("seed"), QStringLiteral("Seed of the engine model (default 1)."),
         QStringLiteral("n"), QStringLiteral("1")},
        {QStringLiteral("fast"), QStringLiteral("Answer at once instead of at 9600-baud pace.")},
        {QStringLiteral("link"),
         QStringLiteral("Keep a symlink at this path pointing at the device."),
         QStringLiteral("path")},
        {QStringLiteral("auto-drive"), QStringLiteral("Rev the engine in a repeating cycle.")},
        {QStringLiteral("engine-off"), QStringLiteral("Start with the engine stopped.")},
        {QStringLiteral("drop"), QStringLiteral("Lose every n-th reply."), QStringLiteral("n")},
        {QStringLiteral("corrupt"), QStringLiteral("Spoil the checksum of every n-th reply."),
         QStringLiteral("n")},
        {QStringLiteral("noise"), QStringLiteral("Put line noise before every n-th reply."),
         QStringLiteral("n")},
        {QStringLiteral("noise-bytes"), QStringLiteral("Bytes of noise (default 3)."),
         QStringLiteral("n"), QStringLiteral("3")},
        {QStringLiteral("delay"), QStringLiteral("Delay every reply by ms."), QStringLiteral("ms")},
        {QStringLiteral("sensor-faults"),
         QStringLiteral("Error bits of broken sensors (e.g. 1 = AUX1 temperature, 2 = pressure)."),
         QStringLiteral("bits")},
        {QStringLiteral("fault"),
         QStringLiteral("Break the sensor of this error kind (repeatable): injectors, pump,\n"
                        "solenoid, pressure-sensor, pressure-low, pressure-high, voltage-low,\n"
                        "voltage-high, rpm, temperature-sensor."),
         QStringLiteral("kind")},
        {QStringLiteral("unplug-after"), QStringLiteral("Pull the cable after s seconds."),
         QStringLiteral("s")},
        {QStringLiteral("log-replies"),
         QStringLiteral("Print \"reply <address> <command>\" for every reply sent.")},
        {QStringLiteral("write-temperature-table"),
         QStringLiteral("Write the temperature table matching this ECU's sensor to the file (the\n"
                        "program's ProgramName.dat) and exit; an existing file is left alone."),
         QStringLiteral("path")},
        {QStringLiteral("replug-after"),
         QStringLiteral("Plug it in again s seconds after pulling it."), QStringLiteral("s")},
        {QStringLiteral("boot-device"),
         QStringLiteral("Device letter of the boot loader (default L)."), QStringLiteral("letter"),
         QStringLiteral("L")},
        {QStringLiteral("boot-version"),
         QStringLiteral("Boot loader version, 0..255 (default 17 = 0.17; below 5 asks for an "
                        "ignition cycle)."),
         QStringLiteral("n"), QStringLiteral("17")},
        {QStringLiteral("password"),
         QStringLiteral("Protect the ECU with this access password (1..8 characters)."),
         QStringLiteral("pw")},
        {QStringLiteral("installer"),
         QStringLiteral("Installer's name in the password note (with --password)."),
         QStringLiteral("name")},
        {QStringLiteral("write-firmware"),
         QStringLiteral("Write a firmware file for this boot loader to path (version from "
                        "--file-version) before serving."),
         QStringLiteral("path")},
        {QStringLiteral("cylinders"),
         QStringLiteral("Injectors in the ECU's configuration (default: the model's)."),
         QStringLiteral("n")},
        {QStringLiteral("dual-injection"),
         QStringLiteral("Dual injection system on with this scheme (1..3, by cylinder count)."),
         QStringLiteral("scheme")},
        {QStringLiteral("injection-config"),
         QStringLiteral("Petrol injection the ECU is configured for (and the car has):\n"
                        "sequential, non-sequential or mono."),
         QStringLiteral("type")},
        {QStringLiteral("lambda-type"),
         QStringLiteral("Lambda sensor type 1..3 (1 = 0 - 1 V, 2 = 0 - 5 V, 3 = 0.8 - 1.6 V)."),
         QStringLiteral("n")},
        {QStringLiteral("petrol-pulse"),
         QStringLiteral("Report petrol pulses of this length (us) on every cylinder."),
         QStringLiteral("us")},
        {QStringLiteral("rpm-signal"),
         QStringLiteral("The car's RPM signal: amplitude in volts (default 8.00); no speed is\n"
                        "read above it."),
         QStringLiteral("V")},
        {QStringLiteral("rpm-noise"),
         QStringLiteral("Noise level of the RPM signal in volts (default 0.30); below it the\n"
                        "speed reads wrong and jumpy."),
         QStringLiteral("V")},
        {QStringLiteral("pulses"),
         QStringLiteral("RPM pulses per engine revolution, 1..12 (default 1)."),
         QStringLiteral("n")},
        {QStringLiteral("virtual-rpm"),
         QStringLiteral("The ECU takes its speed from the injection signals (no RPM wire).")},
        {QStringLiteral("idle"), QStringLiteral("Warm idle speed in rpm (default 800)."),
         QStringLiteral("rpm")},
        {QStringLiteral("injection"),
         QStringLiteral("Petrol injection the detection finds: sequential (default), pairs, mono."),
         QStringLiteral("type")},
        {QStringLiteral("detection-ms"),
         QStringLiteral("Time the injection-type detection takes (default 3000)."),
         QStringLiteral("ms")},
        {QStringLiteral("file-version"),
         QStringLiteral("Version d.dd written into that file (default: the ECU's firmware)."),
         QStringLiteral("version")},
    });
}

// Starts from the complete identity of the chosen model and then replaces only the fields whose
// options were given, so "--model 6 --date 2010.01.01" keeps the model's own firmware version. The
// two strings are taken as typed.
EcuIdentity identityFrom(const QCommandLineParser &parser) {
    EcuIdentity identity = EcuIdentity::forModel(intOption(parser, QStringLiteral("model"), 4));
    if (parser.isSet(QStringLiteral("firmware")))
        identity.firmwareVersion = parser.value(QStringLiteral("firmware"));
    if (parser.isSet(QStringLiteral("date")))
        identity.firmwareDate = parser.value(QStringLiteral("date"));
    // Clamped before the cast, which would otherwise wrap: 300 becomes 255 rather than 44, and -1
    // becomes 0. Text that is no number gives 3.
    if (parser.isSet(QStringLiteral("generation")))
        identity.generation = static_cast<std::uint8_t>(
            qBound(0, intOption(parser, QStringLiteral("generation"), 3), 255));
    return identity;
}

// Turns the fault options into settings with bounded values. An interval that is missing,
// unreadable or negative becomes 0.
ReplyFaults::Settings faultsFrom(const QCommandLineParser &parser) {
    ReplyFaults::Settings faults;
    faults.dropEvery = qMax(0, intOption(parser, QStringLiteral("drop"), 0));
    faults.corruptEvery = qMax(0, intOption(parser, QStringLiteral("corrupt"), 0));
    faults.noiseEvery = qMax(0, intOption(parser, QStringLiteral("noise"), 0));
    // Noise stays between 1 and 64 bytes and the delay between 0 and 60000 ms, so "--noise-bytes
    // 0" still gives 1 and "--delay 90000" gives 60000.
    faults.noiseBytes = qBound(1, intOption(parser, QStringLiteral("noise-bytes"), 3), 64);
    faults.delayMs = qBound(0, intOption(parser, QStringLiteral("delay"), 0), 60000);
    return faults;
}

// Arms the timers for pulling and replugging the cable. They fire only while the event loop runs,
// and having the server as their context they are dropped if it is destroyed. The stream is
// captured by reference, so it must outlive the loop.
void scheduleUnplug(const QCommandLineParser &parser, PtyServer &server, QTextStream &out) {
    // The fallback of -1 stands for "not given", which leaves 0 usable as "pull as soon as the
    // loop runs". A replug time without an unplug time has no effect, because of this early
    // return.
    const int unplugAfter = intOption(parser, QStringLiteral("unplug-after"), -1);
    if (unplugAfter < 0)
        return;
    const int replugAfter = intOption(parser, QStringLiteral("replug-after"), -1);
    // The second timer starts inside the first one's callback, so its time counts from the pull:
    // "--unplug-after 5 --replug-after 3" pulls at 5 s and replugs at 8 s. The replug time is
    // captured by value because this function has returned by then.
    QTimer::singleShot(unplugAfter * 1000, &server, [&server, &out, replugAfter] {
        server.unplug();
        out << "unplugged" << Qt::endl;
        if (replugAfter < 0)
            return;
        // A failed replug is only reported. The process keeps running and does not try again by
        // itself.
        QTimer::singleShot(replugAfter * 1000, &server, [&server, &out] {
            QString error;
            if (!server.replug(&error))
                out << "replug failed: " << error << Qt::endl;
        });
    });
}

// A firmware file the simulated boot loader takes, for trying the loader by hand.
bool writeFirmware(const QCommandLineParser &parser, EcuSimulator &ecu) {
    // Uses the ECU's identity and its boot loader's device letter, so both must be set before this
    // is called.
    const QString path = parser.value(QStringLiteral("write-firmware"));
    const QString version = parser.isSet(QStringLiteral("file-version"))
                                ? parser.value(QStringLiteral("file-version"))
                                : ecu.identity().firmwareVersion;
    const QByteArray image =
        FirmwareFileBuilder::typical(ecu.bootLoader().deviceLetter, version, 4000);
    // QSaveFile writes to a temporary file and renames it on commit(). When any step fails, a file
    // already at that path keeps its old content.
    QSaveFile file(path);
    // The order of the tests matters: commit() is reached only after the file was opened and every
    // byte was accepted, so a short write never replaces the target.
    if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size() || !file.commit()) {
        QTextStream(stderr) << "kestro-ecusim: cannot write " << path << Qt::endl;
        return false;
    }
    return true;
}

// Console commands from standard input, one per line; answers go to standard output.
void readCommands(QCoreApplication &app, SimConsole &console, QTextStream &out) {
    // The descriptor is read directly, not through a buffered stream. A stream could take several
    // lines into its own buffer, and the notifier, which sees only the descriptor, would not fire
    // for the ones left there.
    auto *notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
    // Holds the start of a line between two activations. It is shared with the lambda because it
    // has to live on after this function returns. Input arriving as "he" and then "lp\nidle 900\n"
    // still yields the two commands "help" and "idle 900".
    auto pending = std::make_shared<QByteArray>();
    QObject::connect(notifier, &QSocketNotifier::activated, &app,
                     [notifier, pending, &console, &out] {
                         char buffer[512];
                         const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
                         // A closed input stays readable for ever, so without disabling the
                         // notifier it would fire again and again and keep the processor busy. A
                         // read error is treated the same way.
                         if (count <= 0) {
                             notifier->setEnabled(false); // input closed: keep serving
                             return;
                         }
                         pending->append(buffer, count);
                         qsizetype end;
                         // One read can bring several lines, so all complete ones are run now.
                         // Text after the last newline waits for more input, and if the input
                         // closes first it is never run.
                         while ((end = pending->indexOf('\n')) >= 0) {
                             const QString line = QString::fromLocal8Bit(pending->left(end));
                             pending->remove(0, end + 1);
                             const QString answer = console.execute(line);
                             if (!answer.isEmpty())
                                 out << answer << Qt::endl;
                         }
                     });
}

// The program reads the same curve the simulated sensor follows, so it shows real temperatures.
int writeTemperatureTable(const QString &path) {
    QTextStream err(stderr);
    // An existing file counts as success, with exit status 0, and its content is not compared with
    // the table. Starting the tool twice with the same path therefore does not fail.
    if (QFileInfo::exists(path)) {
        err << path << " exists; left as it is" << Qt::endl;
        return 0;
    }
    QSaveFile file(path);
    const QByteArray table = SimEncoding::temperatureTable();
    // The return value is the exit status of the process, as main() returns it unchanged. The
    // target is replaced only when the whole table was written.
    if (!file.open(QIODevice::WriteOnly) || file.write(table) != table.size() || !file.commit()) {
        err << "kestro-ecusim: cannot write " << path << ": " << file.errorString() << Qt::endl;
        return 1;
    }
    return 0;
}

// The car behind the ECU: its RPM signal and petrol injection, set as the console sets them.
bool applyCarOptions(const QCommandLineParser &parser, EcuSimulator &ecu) {
    // Translates the options into console commands, collects them and then runs them, so they pass
    // the same parsing and checks as typed ones. This console is temporary; what it changes stays
    // in the ECU it refers to.
    SimConsole console(ecu);
    QStringList commands;
    const auto option = [&parser](const char *name) { return parser.value(QLatin1String(name)); };
    // The console command takes amplitude and noise together, so when only one option is given the
    // other is filled in from the car's present setting. That is stored in hundredths of a volt:
    // with an amplitude of 800, "--rpm-noise 0.5" becomes "rpm-signal 8 0.5".
    if (parser.isSet(QStringLiteral("rpm-signal")) || parser.isSet(QStringLiteral("rpm-noise"))) {
        const SimRpmInput::Car &car = ecu.rpmInput().car();
        const QString amplitude = parser.isSet(QStringLiteral("rpm-signal"))
                                      ? option("rpm-signal")
                                      : QString::number(car.amplitude / 100.0);
        const QString noise = parser.isSet(QStringLiteral("rpm-noise"))
                                  ? option("rpm-noise")
                                  : QString::number(car.noise / 100.0);
        // The two-argument form of arg() substitutes both texts in one pass, so a "%2" typed
        // inside the amplitude is not replaced by the noise.
        commands << QStringLiteral("rpm-signal %1 %2").arg(amplitude, noise);
    }
    if (parser.isSet(QStringLiteral("pulses")))
        commands << QStringLiteral("pulses ") + option("pulses");
    if (parser.isSet(QStringLiteral("virtual-rpm")))
        commands << QStringLiteral("virtual-rpm on");
    if (parser.isSet(QStringLiteral("idle")))
        commands << QStringLiteral("idle ") + option("idle");
    if (parser.isSet(QStringLiteral("injection")))
        commands << QStringLiteral("injection ") + option("injection");
    if (parser.isSet(QStringLiteral("detection-ms")))
        commands << QStringLiteral("detection-time ") + option("detection-ms");
    // Runs in the order collected and stops at the first answer other than "ok". Earlier commands
    // stay applied, which does not matter to main(), since it then exits.
    for (const QString &command : commands) {
        const QString answer = console.execute(command);
        if (answer != QLatin1String("ok")) {
            QTextStream(stderr) << "kestro-ecusim: " << answer << Qt::endl;
            return false;
        }
    }
    return true;
}

} // namespace

// Configures the ECU completely from the options before the server opens the device, so a client
// never meets a half-configured one. A refused option or a failed start ends with status 1;
// otherwise the event loop's result is returned.
int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kestro-ecusim"));
    QCommandLineParser parser;
    addOptions(parser);
    // Ends the process itself for --help, unknown options and missing values, so nothing below
    // runs in those cases.
    parser.process(app);
    // Handled before any ECU or device is created, because this mode only writes a file.
    if (parser.isSet(QStringLiteral("write-temperature-table")))
        return writeTemperatureTable(parser.value(QStringLiteral("write-temperature-table")));

    const auto seed = static_cast<quint32>(intOption(parser, QStringLiteral("seed"), 1));
    EcuSimulator ecu(identityFrom(parser), seed);
    ecu.faults().setSettings(faultsFrom(parser));
    ecu.engine().setAutoDrive(parser.isSet(QStringLiteral("auto-drive")));
    if (parser.isSet(QStringLiteral("engine-off")))
        ecu.engine().stop();
    // Base 0 lets the prefix choose the number system: "3" and "0x3" are equal, while "010" is
    // octal and means 8. Text that is no number gives 0, and the cast keeps the low 16 bits.
    if (parser.isSet(QStringLiteral("sensor-faults")))
        ecu.setSensorFaults(
            static_cast<quint16>(parser.value(QStringLiteral("sensor-faults")).toUInt(nullptr, 0)));

    // Only the first character counts, so "Lx" means L. An option given with empty text also falls
    // back to L.
    const QString bootDevice = parser.value(QStringLiteral("boot-device"));
    ecu.bootLoader().deviceLetter = bootDevice.isEmpty() ? 'L' : bootDevice.at(0).toLatin1();
    ecu.bootLoader().bootVersion =
        static_cast<quint8>(qBound(0, intOption(parser, QStringLiteral("boot-version"), 17), 255));
    // Has to follow the boot loader settings, because the file is built for that device letter.
    // After a successful write the program goes on to serve.
    if (parser.isSet(QStringLiteral("write-firmware")) && !writeFirmware(parser, ecu))
        return 1;
    if (parser.isSet(QStringLiteral("password"))) {
        QString error;
        const QString password = parser.value(QStringLiteral("password"));
        // An empty password is refused before protectWith() is called. The error text is then
        // still empty, which is why the message below supplies its own word.
        if (password.isEmpty() ||
            !ecu.protectWith(password, parser.value(QStringLiteral("installer")), &error)) {
            QTextStream(stderr) << "kestro-ecusim: --password: "
                                << (error.isEmpty() ? QStringLiteral("empty") : error) << Qt::endl;
            return 1;
        }
    }

    // The installation, in the order the console would set it up (cylinders before schemes).
    for (const char *name :
         {"cylinders", "dual-injection", "injection-config", "lambda-type", "petrol-pulse"}) {
        // Each name serves both as the option and as the console command, so the two must stay
        // spelled alike: "--cylinders 6" runs "cylinders 6".
        const QString option = QLatin1String(name);
        if (!parser.isSet(option))
            continue;
        const QString answer =
            SimConsole(ecu).execute(option + QLatin1Char(' ') + parser.value(option));
        if (answer != QLatin1String("ok")) {
            QTextStream(stderr) << "kestro-ecusim: --" << option << ": " << answer << Qt::endl;
            return 1;
        }
    }

    // values() returns every occurrence in command-line order, so "--fault pump --fault rpm" runs
    // two commands. The first refused kind ends the program.
    for (const QString &kind : parser.values(QStringLiteral("fault"))) {
        const QString answer = SimConsole(ecu).execute(QStringLiteral("fault ") + kind);
        if (answer != QLatin1String("ok")) {
            QTextStream(stderr) << "kestro-ecusim: --fault: " << answer << Qt::endl;
            return 1;
        }
    }
    if (!applyCarOptions(parser, ecu))
        return 1;

    PtyServer server(&ecu);
    server.setPaced(!parser.isSet(QStringLiteral("fast")));
    server.setLinkPath(parser.value(QStringLiteral("link")));
    QString error;
    if (!server.start(&error)) {
        QTextStream(stderr) << "kestro-ecusim: " << error << Qt::endl;
        return 1;
    }
    // Used by reference in the callbacks below. They run from the event loop, which ends before
    // this stream is destroyed.
    QTextStream out(stdout);
    // The path is the first line on standard output. Qt::endl flushes it, so a program reading
    // through a pipe gets it at once instead of when a buffer fills.
    out << server.devicePath() << Qt::endl;
    // Connected only after start() has succeeded, so a change signalled while starting does not
    // print the path twice.
    QObject::connect(&server, &PtyServer::devicePathChanged, &app,
                     [&out](const QString &path) { out << path << Qt::endl; });
    if (parser.isSet(QStringLiteral("log-replies")))
        QObject::connect(&server, &PtyServer::replyQueued, &app, [&out](const QByteArray &reply) {
            // The first two bytes are printed as address and command, so shorter replies are
            // passed over. The casts make the stream print numbers, not characters: bytes 0x40 and
            // 0x03 appear as "reply 64 3".
            if (reply.size() >= 2)
                out << "reply " << quint8(reply[0]) << ' ' << quint8(reply[1]) << Qt::endl;
        });
    scheduleUnplug(parser, server, out);
    // Unlike the temporary consoles above, this one also gets the server. It must live until
    // exec() returns, because the input callback keeps a reference to it.
    SimConsole console(ecu, &server);
    readCommands(app, console, out);
    quitOnSignals(app);
    const int result = app.exec();
    // Reached after a signal as well, since the handler only ends the loop. The shutdown thus runs
    // in normal context, not inside the handler.
    server.stop();
    return result;
}
