// A fault campaign over the assembled program: the session and main window against the
// simulated ECU in fast mode, driven for N simulated hours through the installer's operations
// while the line is noisy, the cable is pulled, the ignition goes off and the configuration
// folder's disk is full. After every operation it checks that nothing was lost and the ECU
// was not left half-written, and prints what it ran, what it injected, every violation (with
// the seed and operation number that replay it) and the peak memory.
#include "EcuSimulator.h"
#include "FirmwareFileBuilder.h"
#include "SimulatedPort.h"
#include "SimulatorPortSource.h"
#include "calibration/CalibrationMapModel.h"
#include "calibration/CorrectionTables.h"
#include "calibration/MapFrame.h"
#include "config/ConfigFile.h"
#include "config/ConfigModel.h"
#include "config/ConfigTransmitNow.h"
#include "config/EcuPassword.h"
#include "config/Key_Store.h"
#include "config/ParamCodec.h"
#include "config/ParamKindTable.h"
#include "config/ParamLists.h"
#include "link/EcuConnection.h"
#include "link/EcuLink.h"
#include "link/FirmwareLoader.h"
#include "link/LiveDataDecoder.h"
#include "link/ScriptEngine.h"
#include "session/AutoCalibrationChannel.h"
#include "session/CalibrationChannel.h"
#include "session/ConfigChannel.h"
#include "session/ConfigFileService.h"
#include "session/ConfigTransferStatus.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "session/MainWindowWiring.h"
#include "session/OverwriteQuestion.h"
#include "session/PasswordChannel.h"
#include "session/SessionPorts.h"
#include "settings/Settings_Class.h"
#include "shell/TForm_KestroGAS.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>
#include <utility>

namespace {

// One exchange cycle of the simulated car: Reply_Delay 1 + Delay_Compensation 159, as the
// auto-calibration counts it. Every receive event moves the simulated clock on by one.
constexpr int CycleMs = 160;
// Real milliseconds, not simulated ones: the longest the program may take to become connected and
// idle again after an operation.
constexpr int SettleTimeoutMs = 30000;

// untilOp below 0 means no limit on the number of operations.
struct Options {
    double hours = 1.0;
    quint32 seed = 1;
    qint64 untilOp = -1; // replay: stop after this operation
    bool verbose = false;
};

// Text that is not a number becomes 0 without a message: for hours that means a campaign that ends
// before its first operation. process() itself leaves the program on --help or an unknown option.
Options parse(const QCoreApplication &app) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Drives the assembled program against the simulated ECU through random operations and "
        "faults for the given simulated hours and checks nothing is lost on the way.");
    parser.addHelpOption();
    parser.addOption({"hours", "Simulated hours to run (default 1).", "hours", "1"});
    parser.addOption({"seed", "Seed of the random choices (default 1).", "seed", "1"});
    parser.addOption({"until-op", "Replay: stop after operation n.", "n", "-1"});
    parser.addOption({"verbose", "Print every operation."});
    parser.process(app);
    Options o;
    o.hours = parser.value("hours").toDouble();
    o.seed = parser.value("seed").toUInt();
    o.untilOp = parser.value("until-op").toLongLong();
    o.verbose = parser.isSet("verbose");
    return o;
}

// Reads the current resident size from Linux's /proc. From "VmRSS:   51234 kB" it cuts the label,
// trims and takes the first word, 51234. Returns 0 when the file or the line is missing, so 0
// means unknown.
long rssKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// The highest resident size since the process started, unlike rssKb, which can also go down. The
// unit is KiB on Linux.
long peakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// While it lives, files of this process may not grow past a few hundred bytes: a full disk.
class DiskFull {
public:
    // Lowers the file size limit to 512 bytes, so a write beyond that fails. The signal has to be
    // ignored first: SIGXFSZ by default ends the process, while ignored it lets write() return an
    // error the program can handle. Only the soft limit is lowered, since an unprivileged process
    // could not raise a hard limit again. The limit holds for the whole process, not just one
    // folder.
    DiskFull() {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_saved;
        small.rlim_cur = 512;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    // Undoes the constructor in reverse: the limit first, then the signal, so no oversized write
    // can meet the default action in between.
    ~DiskFull() {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    // A copy would restore the limit in its own destructor while the original still meant the disk
    // to be full.
    DiskFull(const DiskFull &) = delete;
    DiskFull &operator=(const DiskFull &) = delete;

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};

// The values index the names and the counters, and run() draws one at random. Add an entry before
// Count and its text at the same place in name(). Changing the order or the number makes an old
// seed produce a different campaign.
enum class Op {
    Receive,
    Transmit,
    ConfigDefault,
    MapTransmit,
    TablesTransmit,
    EditTransmitNow,
    CfgSave,
    CfgLoad,
    AutoCalibration,
    Firmware,
    Password,
    Count
};

// Count is a size, not an operation, and has no text here; do not pass it.
const char *name(Op op) {
    static const char *names[] = {"receive",
                                  "transmit",
                                  "config default",
                                  "map transmit",
                                  "tables transmit",
                                  "edit + transmit now",
                                  "cfg save",
                                  "cfg load",
                                  "auto-calibration",
                                  "firmware load",
                                  "password lock/unlock"};
    return names[int(op)];
}

// None must stay 0 and Count last: runOp draws from 1 to Count - 1 to get a real fault.
enum class Fault { None, Corrupt, Drop, Noise, Cable, Ignition, DiskFull, Count };

const char *name(Fault fault) {
    static const char *names[] = {"none",       "corrupt replies", "dropped replies",
                                  "line noise", "pulled cable",    "ignition off",
                                  "full disk"};
    return names[int(fault)];
}

// Drives one campaign. run() sets everything up and repeats runOp, which starts a fault, performs
// an operation, waits for the program to settle and checks the result. Time and fault starts hang
// on the receive event connected in setUp, so nothing moves on unless the event loop runs. One
// object serves one run.
class Campaign {
public:
    explicit Campaign(const Options &options)
        : m_options(options)
        , m_random(options.seed) {}

    int run();

private:
    bool setUp();
    bool waitUntil(const std::function<bool()> &done, int timeoutMs);
    void exchanges(int n);
    bool settled();
    QStringList unsettled();
    void runOp(qint64 number, Op op);
    bool doOp(Op op);
    void startFault(Fault fault, int delayExchanges, int durationMs);
    void endFaults();
    void check(qint64 number, Op op, Fault fault, bool reportedFailure);
    QStringList differences();
    bool checksWork();
    QStringList fileProblems();
    void violation(qint64 number, Op op, Fault fault, const QString &what);
    bool reportedFailure() const;

    // This and the next helpers reach through m_session or m_window, which are empty until setUp
    // has made them.
    ConfigChannel &config() { return m_session->config(); }
    EcuSimulator &ecu() { return m_sim.simulator(); }
    bool connected() { return m_session->ecu().connection().EcuConnected(); }
    QPushButton *button(const char *name) {
        return m_window->findChild<QPushButton *>(QLatin1String(name));
    }
    QString cfgDir() const { return m_session->settings().CFG_File_Path; }
    // Gives 0 to n - 1. The random choices all go through this one generator, so an added, removed
    // or reordered draw changes what follows for a given seed.
    int pick(int n) { return int(m_random.bounded(quint32(n))); }

    Options m_options;
    QRandomGenerator m_random;
    // Members are destroyed from the bottom up: the window goes before the session it refers to,
    // the session before the simulator that makes its ports, and the folder after them. Keep this
    // order.
    QTemporaryDir m_dir;
    SimulatorPortSource m_sim;
    std::unique_ptr<KestroSession> m_session;
    std::unique_ptr<TForm_KestroGAS> m_window;
    QString m_firmwarePath;

    qint64 m_simulatedMs = 0;
    qint64 m_exchanges = 0;
    qint64 m_ops = 0;
    qint64 m_faults = 0;
    qint64 m_violations = 0;
    qint64 m_refused = 0;
    qint64 m_reportedFailures = 0;
    std::array<qint64, int(Op::Count)> m_opCounts{};
    std::array<qint64, int(Fault::Count)> m_faultCounts{};
    // Holding a value is the full disk itself: emplace() starts it and reset() ends it.
    std::optional<DiskFull> m_diskFull;
    // True from startFault on, so also while a fault is still waiting for its exchange.
    bool m_faultActive = false;
    QString m_opFailure; // what an operation found wrong on its own
    QString m_lastPassword;
    // The fault waiting for m_faultAtExchange; the receive handler runs it and empties it.
    std::function<void()> m_pendingFault;
    bool m_liveSeen = false;
    int m_polls = 0; // live data replies in a row
    qint64 m_faultAtExchange = 0;
    // The value of m_failureMessages when the operation began, so that older messages are not
    // taken for this operation's.
    int m_messagesAtStart = 0;
    int m_failureMessages = 0;
    // Taken after operation 20 as the baseline for memory growth; it stays 0 in a shorter run.
    long m_rssAfterWarmUp = 0;
    long m_rssMax = 0;
};

// Keeps the event loop turning until done() holds or timeoutMs of real time have passed. done()
// runs on each pass, so it should be cheap and may be called many times. Handlers run inside this
// call, so state can change under the caller.
bool Campaign::waitUntil(const std::function<bool()> &done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// Waits for n more receive events. On a silent line, such as with the cable pulled, none come, and
// it returns after 5 s without telling the caller.
void Campaign::exchanges(int n) {
    const qint64 until = m_exchanges + n;
    waitUntil([&] { return m_exchanges >= until; }, 5000);
}

// Builds the assembled program in the order it needs: settings file, ECU identity, session,
// window, wiring, simulated port, and startUp() only after the handlers are connected, so that no
// exchange goes uncounted. Returns false if a file cannot be written or the ECU does not connect
// and settle.
bool Campaign::setUp() {
    QFile ini(m_dir.filePath(QStringLiteral("Campaign.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    // Transmit_Now starts off, so an edit stays in the program until an operation sends it;
    // checksWork depends on that. Save_Load_Data is on, without which differences() would leave
    // out the map.
    ini.write("Port_Name SIM\r\nSearch_Port False\r\nSimulator_ON True\r\nReply_Delay 1\r\n"
              "Delay_Compensation 159\r\nTransmit_Now False\r\nSave_Load_Data True\r\n");
    ini.close();
    // Not the default ECU: six cylinders, firmware 6.30.
    EcuIdentity identity = EcuIdentity::forModel(6);
    identity.firmwareVersion = QStringLiteral("6.30");
    identity.firmwareDate = QStringLiteral("2022.03.14");
    ecu().setIdentity(identity);
    m_sim.setFastMode(true);
    m_sim.setClockRunning(false);
    m_session = std::make_unique<KestroSession>(AppState(m_dir.path(), QStringLiteral("Campaign")));
    m_session->load();
    m_window = std::make_unique<TForm_KestroGAS>(*m_session);
    new MainWindowWiring(*m_session, *m_window);
    m_session->ports().setSimulator(
        {[this] { return m_sim.makePort(); }, [this] { return m_sim.isPlugged(); }});
    // Outages are noticed sooner than at the real 5 s: the replies of fast mode come at once.
    EcuLink &link = m_session->ecu().link();
    // Copies the present timing and changes one value, so the other times stay as the link has
    // them.
    EcuLink::Timing timing = link.timing();
    timing.watchdog = 2000;
    link.setTiming(timing);
    QObject::connect(&link, &EcuLink::receiveEventHandled, m_window.get(), [this] {
        // A port made after a reconnection is a new object, so its clock is stopped here again on
        // each event.
        if (SimulatedPort *port = m_sim.simulatedPort())
            port->setClockRunning(false);
        ecu().advance(CycleMs);
        m_simulatedMs += CycleMs;
        ++m_exchanges;
        // Counts live data replies in an unbroken row. The decoder sets m_liveSeen while a reply
        // is handled and this handler consumes it; an event without live data starts again from 0.
        // Live, live, parameter, live counts 1, 2, 0, 1.
        m_polls = m_liveSeen ? m_polls + 1 : 0;
        m_liveSeen = false;
        // std::exchange empties the member before the call, so the fault fires once.
        if (m_pendingFault && m_exchanges >= m_faultAtExchange)
            std::exchange(m_pendingFault, {})();
    });
    // Idle means polling: live data replies in a row, whatever started the last transfer (a
    // load with "transmit now" writes without a Transmit).
    QObject::connect(&m_session->ecu().connection().liveData(), &LiveDataDecoder::decoded,
                     m_window.get(), [this] { m_liveSeen = true; });
    QObject::connect(&link, &EcuLink::messagePosted, m_window.get(),
                     [this](int, const QString &text) {
                         // The session's failure messages are recognised by this prefix of their
                         // text; other messages are not counted.
                         if (text.startsWith(QLatin1String("Error_")))
                             ++m_failureMessages;
                     });
    // The overwrite question never comes up here (the car number is never edited), but a
    // campaign must not hang on it: Yes.
    QObject::connect(
        &m_session->configFiles().overwrite(), &OverwriteQuestion::questionWanted, m_window.get(),
        [this](const QString &path) {
            std::printf("  (overwrite question for %s answered Yes)\n", qPrintable(path));
            // The answer is given from the event loop, after the signal that asked the question
            // has returned.
            QTimer::singleShot(0, m_window.get(),
                               [this] { m_session->configFiles().overwrite().answer(true); });
        });
    m_window->startUp();
    m_window->show();
    m_window->activateWindow();
    waitUntil([this] { return m_window->windowActivated(); }, 5000);

    const QByteArray image = FirmwareFileBuilder::typical('L', QStringLiteral("4.35"), 2000, 11);
    m_firmwarePath = m_dir.filePath(QStringLiteral("campaign_.hex"));
    QFile hex(m_firmwarePath);
    // A firmware file that was cut short would make later loads fail for the wrong reason, so an
    // incomplete write stops the set-up.
    if (!hex.open(QIODevice::WriteOnly) || hex.write(image) != image.size())
        return false;
    hex.close();
    return waitUntil([this] { return connected(); }, 30000) && settled();
}

// What still keeps the program from being idle and connected; empty when it is.
QStringList Campaign::unsettled() {
    // Returns the reasons as text, so the same function serves as the condition settled() polls
    // and as the detail of a violation. It is not a pure query: it also types the last password if
    // the program is locked.
    const ScriptEngine &engine = m_session->ecu().engine();
    // A password the ECU took while its answer was lost locks the program on reconnection;
    // the installer types it.
    EcuPassword &password = m_session->password().password();
    // Runs before the locked test below, so a password that is accepted no longer counts as a
    // reason in the same pass.
    if (password.locked() && !m_lastPassword.isEmpty())
        password.check(m_lastPassword, true);
    QStringList why;
    const auto need = [&why](bool ok, const char *what) {
        if (!ok)
            why << QLatin1String(what);
    };
    need(connected(), "not connected");
    need(!password.locked(), "password locked");
    // A single live data reply could fall between two parts of a transfer; three in a row are
    // taken as idle.
    if (m_polls < 3) {
        // Where the exchange script stands, for a program that stays connected yet never polls.
        QStringList cells;
        for (int i = 1; i <= 16; ++i)
            cells << QString::number(engine.cells()[i]);
        why << QStringLiteral("not polling (script position %1, wait %2, cells %3)")
                   .arg(engine.position())
                   .arg(engine.waitFlag())
                   .arg(cells.join(u' '));
    }
    need(!config().transferStatus().busy(), "configuration transfer busy");
    need(!m_session->calibration().busy(), "calibration transfer busy");
    need(engine.RequestedOperation() == 0, "operation requested");
    need(!m_session->autoCalibration().run().running(), "auto-calibration running");
    // Both are needed: an edit may be waiting to be sent, or the timer that follows it may still
    // be running.
    need(!config().transmitNow().waiting() &&
             !config().transmitNow().Timer_Transmit_Save().isActive(),
         "transmit-now pending");
    need(!m_session->loader().LoaderMode(), "loader mode");
    return why;
}

// Waits until unsettled() is empty, then lets four more exchanges pass and looks again for a
// requested operation, since one may have been queued just as the program looked idle. False means
// the timeout passed or such an operation is there.
bool Campaign::settled() {
    const bool ok = waitUntil([this] { return unsettled().isEmpty(); }, SettleTimeoutMs);
    // A few polls more: whatever was staged has gone out.
    if (ok)
        exchanges(4);
    return ok && m_session->ecu().engine().RequestedOperation() == 0;
}

// The program's copy of what the ECU holds, side by side with the ECU's.
QStringList Campaign::differences() {
    // Returns one text for each parameter that differs and one each for the map, the correction
    // tables and the password block; empty means the two sides agree. Parameters that cannot be
    // compared are skipped without a word. Call it once the program has settled, or a transfer
    // under way shows up as a difference.
    QStringList found;
    ConfigTransfer &transfer = config().transfer();
    const Configuration_Class &record = config().record();
    for (const int code : ParamLists::Param_Block_List(record)) {
        if (!transfer.codec().canSend(code))
            continue;
        // A parameter without exactly two bytes in the simulated ECU has no value to compare.
        const QByteArray held = ecu().parameter(code);
        if (held.size() != 2)
            continue;
        // A value the program cannot show (out of its range) is read as the nearest it can;
        // only values that survive a read and a write unchanged can be compared.
        Configuration_Class scratch = record;
        // Decodes into a copy, so that looking at the ECU's value does not overwrite the program's
        // record.
        ParamCodec codec(scratch, config().catalogues());
        // Stored as a request carries them; a word comes back low byte first.
        const bool word = ParamKindTable::kindOf(code) == ParamKindTable::Kind::Word;
        // Swaps the bytes for words only: held bytes 0x12 0x34 are passed as 0x34, 0x12 for a word
        // and unchanged otherwise. Build_Param gives the order of a request again, so the
        // comparison below uses the held bytes unswapped.
        codec.Decode_Param(code, quint8(held[word ? 1 : 0]), quint8(held[word ? 0 : 1]));
        const ParamEntry roundTrip = codec.Build_Param(code);
        if (roundTrip.a != quint8(held[0]) || roundTrip.b != quint8(held[1]))
            continue;
        // Now the real record: the value it would send must match the one held.
        const ParamEntry entry = transfer.codec().Build_Param(code);
        if (quint8(held[0]) != entry.a || quint8(held[1]) != entry.b)
            found << QStringLiteral("parameter %1: program %2 %3, ECU %4 %5")
                         .arg(code)
                         .arg(entry.a)
                         .arg(entry.b)
                         .arg(quint8(held[0]))
                         .arg(quint8(held[1]));
    }
    // The map is compared only while this setting is on, as the set-up file has it.
    if (m_session->settings().Save_Load_Data &&
        MapFrame::payload(m_session->calibration().map().map()) != ecu().map())
        found << QStringLiteral("map");
    if (m_session->calibration().tables().payload() != ecu().correctionTables())
        found << QStringLiteral("correction tables");
    if (m_session->password().password().payload() != ecu().password())
        found << QStringLiteral("password block");
    return found;
}

// Every .cfg of the folder (history copies too) parses and is whole.
QStringList Campaign::fileProblems() {
    QStringList problems;
    // The search goes into subfolders and includes hidden files, so copies kept beside the main
    // files are checked as well.
    QDirIterator it(cfgDir(), {QStringLiteral("*.cfg")}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            problems << path + QStringLiteral(": unreadable");
            continue;
        }
        const QByteArray bytes = file.readAll();
        Key_Store store;
        // A whole file ends with the closing brace of its last entry and a line end. Testing the
        // raw bytes first catches a file cut in the middle of an entry, such as one stopped at the
        // 512 bytes of a full disk, and gives its size. Parsing is tried after that.
        if (!bytes.endsWith("}\r\n"))
            problems << path + QStringLiteral(": truncated (%1 bytes)").arg(bytes.size());
        else if (!store.Store_Open(path) || !ConfigFile::holdsConfiguration(store))
            problems << path + QStringLiteral(": no configuration");
    }
    return problems;
}

// Counts and prints, then lets the campaign go on. The line is flushed, so it is there even if the
// process dies in a later operation.
void Campaign::violation(qint64 number, Op op, Fault fault, const QString &what) {
    ++m_violations;
    std::printf("VIOLATION op %lld (%s, fault %s): %s\n  replay: bench_fault_campaign --seed %u "
                "--until-op %lld\n",
                static_cast<long long>(number), name(op), name(fault), qPrintable(what),
                m_options.seed, static_cast<long long>(number));
    std::fflush(stdout);
}

// One sign is enough: an error message since the operation began, a failed configuration transfer,
// or any calibration status text. runOp reads this before settling, because the recovery may
// change these states.
bool Campaign::reportedFailure() const {
    using State = ConfigTransferStatus::State;
    return m_failureMessages > m_messagesAtStart ||
           m_session->config().transferStatus().state() == State::Failed ||
           !m_session->calibration().statusText().isEmpty();
}

// A full disk begins at once and has no timer; runOp ends it. The other faults are stored and
// begin at an exchange: with m_exchanges at 500 and a delay of 7, on the first event that brings
// the count to 507. From there durationMs runs in real time.
void Campaign::startFault(Fault fault, int delayExchanges, int durationMs) {
    ++m_faults;
    ++m_faultCounts[int(fault)];
    m_faultActive = true;
    if (fault == Fault::DiskFull) {
        m_diskFull.emplace();
        return;
    }
    // It starts on a given exchange of the operation, so it lands inside short transfers too.
    m_pendingFault = [this, fault, durationMs] {
        ReplyFaults::Settings settings;
        switch (fault) {
        case Fault::Corrupt:
            // Gives 2 to 5, so every second to every fifth reply is hit and some still get
            // through.
            settings.corruptEvery = 2 + pick(4);
            break;
        case Fault::Drop:
            settings.dropEvery = 2 + pick(4);
            break;
        case Fault::Noise:
            settings.noiseEvery = 2 + pick(4);
            break;
        case Fault::Ignition:
            // With the ignition off the cable stays in but no reply arrives, which is the same as
            // dropping each one.
            settings.dropEvery = 1;
            break;
        case Fault::Cable:
            ecu().setPlugged(false);
            break;
        default:
            break;
        }
        ecu().faults().setSettings(settings);
        // The window is the context object, so the timer's call is dropped if the window is gone.
        QTimer::singleShot(durationMs, m_window.get(), [this] { endFaults(); });
    };
    m_faultAtExchange = m_exchanges + delayExchanges;
}

// Clears every kind of fault without asking which one ran, so it can be called twice, by the timer
// and by runOp. It does not remove a fault that is still pending; runOp does that.
void Campaign::endFaults() {
    ecu().faults().setSettings({});
    ecu().setPlugged(true);
    m_diskFull.reset();
    m_faultActive = false;
}

// Performs one operation through the same buttons and services an installer uses. False means it
// was refused or did not complete, which counts as refused and not as a violation. True says that
// it was started or carried through, not that the data arrived; check() finds that out. Problems
// only the operation can see go into m_opFailure.
bool Campaign::doOp(Op op) {
    ConfigModel &model = config().model();
    CalibrationChannel &calibration = m_session->calibration();
    Settings_Class &settings = m_session->settings();
    constexpr int ConfigurationPage = 1;
    constexpr int AutoCalibrationPage = 4;
    switch (op) {
    case Op::Receive:
        m_window->selectPage(ConfigurationPage);
        button("Button_CFG_Receiv")->click();
        return true;
    case Op::Transmit: {
        // Gives 20 to 29. It is drawn before the button is tested, so a refusal uses up as many
        // random numbers as a success.
        const int range = 20 + pick(10);
        m_window->selectPage(ConfigurationPage);
        QPushButton *transmit = button("Button_CFG_Transmitt");
        if (!transmit->isEnabled() || !transmit->isVisible())
            return false;
        model.edit([range](Configuration_Class &c) { c.Inject_Range = range; });
        transmit->click();
        return true;
    }
    case Op::ConfigDefault:
        m_window->selectPage(ConfigurationPage);
        button("Button_CFG_Default")->click();
        button("Button_CFG_Transmitt")->click();
        return true;
    case Op::MapTransmit: {
        CalibrationMap map = calibration.map().map();
        const int step = pick(2) ? 100 : -100;
        // Moves each point one step up or down within 5000 to 19000: 18950 plus 100 becomes 19000.
        // The bounds keep many repeated steps from running away.
        for (int &factor : map.Factor_Point)
            factor = qBound(5000, factor + step, 19000);
        calibration.map().edit(map);
        return calibration.transmit();
    }
    case Op::TablesTransmit: {
        // Picks one of three tables, then clears it or sets the factory values. The change leaves
        // the program with the configuration's Transmit button.
        const auto kind = CorrectionTable::Kind(pick(3));
        if (pick(2))
            calibration.tables().clear(kind);
        else
            calibration.tables().setFactory(kind);
        m_window->selectPage(ConfigurationPage);
        button("Button_CFG_Transmitt")->click();
        return true;
    }
    case Op::EditTransmitNow: {
        settings.set(&Settings_Class::Transmit_Now, true);
        m_window->selectPage(ConfigurationPage);
        auto *range = m_window->findChild<QSpinBox *>(QStringLiteral("UpDown_CFG_Inject_Range"));
        if (!range || !range->isEnabled())
            return false;
        // Switches between 25 and 26 because a spin box reports no change when it is set to the
        // value it already has.
        range->setValue(range->value() == 25 ? 26 : 25);
        // The setting has to stay on until the edit is no longer waiting, so it is switched off
        // after this.
        waitUntil([this] { return !config().transmitNow().waiting(); }, 5000);
        settings.set(&Settings_Class::Transmit_Now, false);
        return true;
    }
    case Op::CfgSave:
        // Three file names are shared by save and load, so saves soon overwrite earlier files and
        // loads find something to read.
        m_session->configFiles().saveChosen(
            QDir(cfgDir()).filePath(QStringLiteral("CAR%1.cfg").arg(pick(3))));
        return true;
    case Op::CfgLoad: {
        const QString path = QDir(cfgDir()).filePath(QStringLiteral("CAR%1.cfg").arg(pick(3)));
        // Early in a campaign the chosen file may not have been saved yet; that counts as refused.
        if (!QFile::exists(path))
            return false;
        // Loaded with "transmit now": the ECU gets what the file holds.
        settings.set(&Settings_Class::Transmit_Now, true);
        m_window->selectPage(ConfigurationPage);
        m_session->configFiles().loadChosen(path);
        waitUntil([this] { return m_session->ecu().engine().RequestedOperation() == 0; }, 5000);
        // The write the load started has not sent its first frame yet: older polls are stale.
        m_polls = 0;
        settings.set(&Settings_Class::Transmit_Now, false);
        return true;
    }
    case Op::AutoCalibration: {
        AutoCalibrationChannel &acb = m_session->autoCalibration();
        // Both maps are noted before the start, as a stopped calibration must leave them as they
        // were.
        const QByteArray before = ecu().map();
        const QByteArray programBefore = MapFrame::payload(calibration.map().map());
        m_window->selectPage(AutoCalibrationPage);
        if (!acb.startStop(true))
            return false;
        // Stops the run after 20 to 219 exchanges, which is 3.2 to about 35 simulated seconds, so
        // the stop lands at different stages.
        exchanges(20 + pick(200));
        acb.startStop(false);
        waitUntil([&] { return !acb.run().running(); }, 20000);
        // Lets the writes that follow the stop go out before the maps are compared.
        settled();
        // The ECU is held to this only if both sides agreed at the start; after an earlier failed
        // write they may differ, and the stop then has a different map to put back.
        if (programBefore == before && ecu().map() != before)
            m_opFailure = QStringLiteral("the ECU's map is not the one of Start after Stop");
        if (MapFrame::payload(calibration.map().map()) != programBefore)
            m_opFailure = QStringLiteral("the program's map is not the one of Start after Stop");
        return true;
    }
    case Op::Firmware: {
        FirmwareLoader &loader = m_session->loader();
        bool completed = false;
        // The lambda refers to the local flag, so the connection is cut below before the function
        // returns; a later signal would write to a variable that is gone.
        const QMetaObject::Connection done = QObject::connect(
            &loader, &FirmwareLoader::transferCompleted, m_window.get(), [&] { completed = true; });
        loader.open();
        const bool ready = waitUntil([&] { return loader.LoaderConnected(); }, 15000);
        if (ready) {
            loader.setCheckVersion(false);
            loader.Button_Loader_BrowseChosen(m_firmwarePath);
            // The load button stays disabled for a file the loader did not accept; the operation
            // then ends as not completed.
            if (loader.loadEnabled()) {
                loader.Button_Loader_LoadClick();
                waitUntil([&] { return completed; }, 60000);
            }
        }
        QObject::disconnect(done);
        // Runs whether the load succeeded or not, because unsettled() counts loader mode as a
        // reason not to be idle.
        loader.Button_Loader_ExitClick();
        return ready && completed;
    }
    case Op::Password: {
        PasswordChannel &channel = m_session->password();
        PasswordBlock block;
        block.password = QStringLiteral("%1").arg(1000 + pick(9000));
        // Remembered before the password is set: if the ECU takes it but the answer is lost,
        // unsettled() needs it to unlock the program.
        m_lastPassword = block.password;
        block.date = PasswordBlock::today();
        block.name = QStringLiteral("Campaign");
        if (!channel.password().establish(block))
            return false;
        channel.requestPasswordWrite();
        // The lock is written and settled before the removal is requested, so the ECU sees two
        // separate writes. The operation thus ends with no password in the program.
        settled();
        channel.password().remove();
        channel.requestPasswordWrite();
        return true;
    }
    case Op::Count:
        break;
    }
    return false;
}

// Looks first at the files, then at what the operation itself found, then at program against ECU.
// With failureReported, a difference is accepted at first, but it must be gone after a Receive.
// Without it the difference is a violation straight away, and the Receive is still tried so the
// next operation starts from agreement.
void Campaign::check(qint64 number, Op op, Fault fault, bool failureReported) {
    for (const QString &problem : fileProblems())
        violation(number, op, fault, problem);
    if (!m_opFailure.isEmpty())
        violation(number, op, fault, m_opFailure);
    QStringList diff = differences();
    if (diff.isEmpty())
        return;
    if (!failureReported) {
        using State = ConfigTransferStatus::State;
        const ConfigTransferStatus &status = config().transferStatus();
        violation(number, op, fault,
                  QStringLiteral("program and ECU differ, no failure shown (transfer %1, %2 "
                                 "unsent): ")
                          .arg(status.state() == State::Transmitted ? "transmitted"
                               : status.state() == State::Received  ? "received"
                               : status.state() == State::Failed    ? "failed"
                                                                    : "idle")
                          .arg(status.unsentKeys().size()) +
                      diff.join(u"; "));
    }
    // What an installer does after a failed write: Receive, and the two agree again.
    button("Button_CFG_Receiv")->click();
    // The result is not needed here: if the Receive did not work, the comparison that follows
    // reports it.
    settled();
    diff = differences();
    if (!diff.isEmpty())
        violation(number, op, fault,
                  QStringLiteral("program and ECU differ after Receive: ") + diff.join(u"; "));
}

// Runs one numbered operation from drawing its fault to checking the outcome. The order matters:
// counters and messages are reset before the fault starts, the fault ends before settling, and
// settling comes before check(), which would otherwise compare a transfer half done.
void Campaign::runOp(qint64 number, Op op) {
    // Every operation draws from the same generator; the seed and number replay it.
    Fault fault = Fault::None;
    // 35 operations in 100 get a fault, drawn evenly from the six real ones.
    if (pick(100) < 35)
        fault = Fault(1 + pick(int(Fault::Count) - 1));
    // The delay of 0 to 11 exchanges and the duration of 500 to 2999 ms are drawn even without a
    // fault, which keeps the sequence of draws simple.
    const int delayExchanges = pick(12);
    const int durationMs = 500 + pick(2500);
    m_messagesAtStart = m_failureMessages;
    m_opFailure.clear();
    ++m_ops;
    ++m_opCounts[int(op)];
    if (m_options.verbose)
        std::printf("op %lld: %s, fault %s\n", static_cast<long long>(number), name(op),
                    name(fault));
    if (fault != Fault::None)
        startFault(fault, delayExchanges, durationMs);
    // Only polls after the operation count towards settling.
    m_polls = 0;
    // A refused operation is still settled and checked below: refusing must not lose anything
    // either.
    if (!doOp(op)) {
        ++m_refused;
        if (m_options.verbose)
            std::printf("  refused or not completed\n");
    }
    // The fault ends, then the program finds its feet (reconnects, reads the ECU again).
    waitUntil([this] { return !m_faultActive || m_diskFull; }, 10000);
    // Drops a fault whose exchange did not come within the wait, so it cannot strike during
    // settling or in the next operation.
    m_pendingFault = {};
    if (m_faultActive)
        endFaults();
    const bool faulted = fault != Fault::None;
    // Read before settled(), so it describes the operation and not the reconnection after it.
    const bool failure = reportedFailure();
    if (failure)
        ++m_reportedFailures;
    // Without a settled program a comparison would say nothing, so the operation ends with this
    // one violation.
    if (!settled()) {
        violation(number, op, fault,
                  QStringLiteral("the program did not settle (connected, idle): ") +
                      unsettled().join(u", "));
        return;
    }
    // An injected fault counts like a shown failure: a difference is then allowed until the
    // Receive in check().
    check(number, op, fault, failure || faulted);
}

// The checks must see a difference when there is one, and none on a fresh connection.
bool Campaign::checksWork() {
    // Tests the tests before the campaign: a comparison that reported differences here, or missed
    // the edit made below, would make the violation count worthless. On false run() stops with
    // exit code 1.
    if (!differences().isEmpty() || !fileProblems().isEmpty()) {
        std::fprintf(stderr, "differences on a fresh connection: %s\n",
                     qPrintable(differences().join(u"; ")));
        return false;
    }
    // An edit the ECU has not got.
    ConfigModel &model = config().model();
    const int range = config().record().Inject_Range;
    // Uses a value other than the present one, so the edit is a real change. It stays in the
    // program because Transmit_Now is off, and is taken back afterwards.
    model.edit([range](Configuration_Class &c) { c.Inject_Range = range == 25 ? 26 : 25; });
    const bool seen = !differences().isEmpty();
    model.edit([range](Configuration_Class &c) { c.Inject_Range = range; });
    if (!seen)
        std::fprintf(stderr, "an unsent edit went unseen\n");
    return seen && differences().isEmpty();
}

// Returns 0 for a campaign without violations, 2 if there was one, and 1 if it could not begin, so
// a script can tell a finding from a broken set-up.
int Campaign::run() {
    if (!setUp()) {
        std::fprintf(stderr, "the simulated ECU did not connect\n");
        return 1;
    }
    // The simulated ECU starts with blank memory: a first write gives it values the program
    // can show, as an installer's first Transmit does.
    m_window->selectPage(1);
    button("Button_CFG_Transmitt")->click();
    if (!settled() || !checksWork())
        return 1;
    QElapsedTimer clock;
    clock.start();
    // One hour is 3600000 ms, or 22500 exchanges of 160 ms. The count began in setUp, so
    // connecting and the first Transmit are included.
    const qint64 target = qint64(m_options.hours * 3600.0 * 1000.0);
    qint64 number = 0;
    // Both limits hold together: a replay with --until-op 57 runs operations 1 to 57, unless the
    // simulated time is used up before. The time is tested between operations, so the last one may
    // run past it.
    while (m_simulatedMs < target && (m_options.untilOp < 0 || number < m_options.untilOp)) {
        ++number;
        // The firmware load is rare: it takes the longest.
        Op op = Op(pick(int(Op::Count)));
        // Three of four firmware draws become a Receive, so a load comes up about once in 44
        // operations.
        if (op == Op::Firmware && pick(4) != 0)
            op = Op::Receive;
        runOp(number, op);
        const long rss = rssKb();
        if (number == 20)
            m_rssAfterWarmUp = rss;
        m_rssMax = std::max(m_rssMax, rss);
        if (number % 100 == 0) {
            std::printf("... %lld operations, %lld faults, %.2f simulated h, %lld violations, "
                        "RSS %ld kB, peak %ld kB, %.0f s\n",
                        static_cast<long long>(number), static_cast<long long>(m_faults),
                        m_simulatedMs / 3.6e6, static_cast<long long>(m_violations), rss, peakKb(),
                        clock.elapsed() / 1000.0);
            std::fflush(stdout);
        }
    }
    std::printf("fault campaign, seed %u\n", m_options.seed);
    std::printf("simulated time       %.2f h (%lld exchanges of %d ms)\n", m_simulatedMs / 3.6e6,
                static_cast<long long>(m_exchanges), CycleMs);
    std::printf("real time            %.0f s\n", clock.elapsed() / 1000.0);
    std::printf("operations           %lld (refused by the program: %lld)\n",
                static_cast<long long>(m_ops), static_cast<long long>(m_refused));
    for (int i = 0; i < int(Op::Count); ++i)
        std::printf("  %-22s %lld\n", name(Op(i)), static_cast<long long>(m_opCounts[i]));
    std::printf("faults injected      %lld\n", static_cast<long long>(m_faults));
    // Starts at 1 because None is not a fault and startFault is not called for it.
    for (int i = 1; i < int(Fault::Count); ++i)
        std::printf("  %-22s %lld\n", name(Fault(i)), static_cast<long long>(m_faultCounts[i]));
    std::printf("failures shown       %lld\n", static_cast<long long>(m_reportedFailures));
    std::printf("invariant violations %lld\n", static_cast<long long>(m_violations));
    std::printf("memory               RSS after 20 ops %ld kB, largest %ld kB, at the end %ld "
                "kB, peak %ld kB\n",
                m_rssAfterWarmUp, m_rssMax, rssKb(), peakKb());
    return m_violations == 0 ? 0 : 2;
}

} // namespace

// The offscreen platform's notes on raise() and size hints say nothing about the program.
void quietPlatform(QtMsgType type, const QMessageLogContext &, const QString &text) {
    // Drops messages that begin with this text and sends the rest to stderr, apart from the
    // results on stdout.
    if (text.startsWith(QLatin1String("This plugin does not support")))
        return;
    std::fprintf(stderr, "%s%s\n", type == QtDebugMsg ? "" : "warning: ", qPrintable(text));
}

int main(int argc, char *argv[]) {
    // Installed before QApplication, so messages from loading the platform plugin go through it
    // too.
    qInstallMessageHandler(quietPlatform);
    // A platform set by the caller wins, so the campaign can also be watched on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    QApplication app(argc, argv);
    const Options options = parse(app);
    // Created after the application object and so destroyed before it, as widgets must not outlive
    // QApplication.
    Campaign campaign(options);
    return campaign.run();
}
