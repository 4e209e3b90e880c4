// CPU per live-data reply of the assembled program: the main window on the General tab (or the
// page given by --page, e.g. 2 for the Calibration tab), connected to the built-in simulated ECU at
// real 9600-baud pacing. Measured once with the window shown and once hidden; the difference is the
// cost of showing a reply.
#include "../support/BenchLoop.h"
#include "link/EcuConnection.h"
#include "link/LiveDataDecoder.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "session/MainWindowWiring.h"
#include "shell/TForm_KestroGAS.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>

namespace {

// User plus system time of the whole process, in milliseconds, across all its threads.
double cpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Time of the calling thread alone, so work done meanwhile by other threads is not charged to the
// event being timed.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Charges the CPU time of every event to what it did: the event that decoded a live-data reply
// (link, scripts, decoding and the new values set on the panels), or a repaint of the window.
class TimingApplication : public QApplication {
public:
    using QApplication::QApplication;
    double decodeMs = 0;
    double paintMs = 0;
    // Marks the outermost event now being delivered; notify reads and clears the mark when that
    // event returns.
    void replyDecoded() { m_decoded = true; }

    // Only outermost events add to decodeMs and paintMs, because their time already contains
    // whatever they deliver in turn. If an update request uses 5 ms, 2 of them in a nested paint,
    // paintMs gains 5 and the widget's own entry gains 2.
    bool notify(QObject *receiver, QEvent *event) override {
        if (m_depth > 0) {
            if (event->type() != QEvent::Paint)
                return QApplication::notify(receiver, event);
            const double start = threadCpuMs();
            const bool result = QApplication::notify(receiver, event);
            notePaint(receiver, threadCpuMs() - start);
            return result;
        }
        ++m_depth;
        // Read before delivery, so the tests afterwards need not touch the event again.
        const QEvent::Type type = event->type();
        const double start = threadCpuMs();
        const bool result = QApplication::notify(receiver, event);
        const double used = threadCpuMs() - start;
        --m_depth;
        // Decoding takes precedence: an event that decodes a reply and also repaints goes wholly
        // to decodeMs. Events that do neither show up only in the process total.
        if (m_decoded)
            decodeMs += used;
        else if (type == QEvent::UpdateRequest || type == QEvent::Paint)
            paintMs += used;
        if (type == QEvent::Paint)
            notePaint(receiver, used);
        // Cleared after every outermost event, or the next one would be charged as decoding as
        // well.
        m_decoded = false;
        return result;
    }

    // Paint events by widget (class and object name): count and CPU ms.
    struct PaintCost {
        int count = 0;
        double ms = 0;
    };
    QMap<QString, PaintCost> paints;

private:
    void notePaint(QObject *receiver, double used) {
        // Widgets sharing both class and object name share one entry, which starts at zero on its
        // first paint.
        PaintCost &cost = paints[QString::fromLatin1(receiver->metaObject()->className()) +
                                 QLatin1Char(' ') + receiver->objectName()];
        ++cost.count;
        cost.ms += used;
    }

    // Above zero while an event is being delivered, which is how notify recognises nested calls.
    int m_depth = 0;
    bool m_decoded = false;
};

struct Figures {
    int replies = 0;
    double cpu = 0;
    double decode = 0;
    double paint = 0;
    // A phase without replies gives 0 instead of dividing by zero.
    double perReply(double ms) const { return replies ? ms / replies : 0; }
};

// Runs the event loop for the given time and returns that phase's totals. The application's
// counters are reset first, so phases do not add up.
Figures measure(TimingApplication &app, LiveDataDecoder &decoder, int seconds) {
    int replies = 0;
    const auto counter = QObject::connect(&decoder, &LiveDataDecoder::decoded, [&] {
        ++replies;
        app.replyDecoded();
    });
    app.decodeMs = app.paintMs = 0;
    app.paints.clear();
    const double start = cpuMs();
    runFor(seconds * 1000);
    Figures figures{replies, cpuMs() - start, app.decodeMs, app.paintMs};
    // The handler refers to the local reply counter, so it must be gone before this function
    // returns.
    QObject::disconnect(counter);
    return figures;
}

void print(const char *name, const Figures &f, int seconds) {
    // CPU milliseconds over seconds * 1000, times 100, reduces to a division by seconds * 10: 250
    // ms in 10 s is 2.5 %. Several busy threads can take it past 100 %.
    std::printf("%-18s %4d replies | whole process %6.3f ms per reply (%.2f %% of a core) | "
                "decoding and showing %6.3f ms per reply (decode event %.3f + painting %.3f)\n",
                name, f.replies, f.perReply(f.cpu), f.cpu / (seconds * 10.0),
                f.perReply(f.decode + f.paint), f.perReply(f.decode), f.perReply(f.paint));
}

} // namespace

int main(int argc, char *argv[]) {
    // Must precede the application object, which picks its platform plugin when constructed. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimingApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("seconds"), QStringLiteral("Seconds per phase (default 10)."),
                      QStringLiteral("s"), QStringLiteral("10")});
    parser.addOption({QStringLiteral("page"),
                      QStringLiteral("Page shown: 0 General (default), 2 Calibration, ..."),
                      QStringLiteral("n"), QStringLiteral("0")});
    parser.process(app);
    const int seconds = std::max(1, parser.value(QStringLiteral("seconds")).toInt());
    // Text that is not a number becomes 0, the General page.
    const int page = std::clamp(parser.value(QStringLiteral("page")).toInt(), 0, 7);

    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("KestroGAS.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    ini.write("Port_Name SIM\r\nSearch_Port False\r\nSimulator_ON True\r\nFull_Screen False\r\n"
              "Page_Number " +
              QByteArray::number(page) + "\r\n");
    // Flushes the settings to disk before the session loads them from this directory.
    ini.close();

    KestroSession session(AppState(dir.path(), QStringLiteral("KestroGAS")));
    session.load();
    TForm_KestroGAS window(session);
    new MainWindowWiring(session, window);
    window.resize(1024, 700);
    window.startUp();
    window.show();

    EcuConnection &connection = session.ecu().connection();
    // Measuring begins only after this wait succeeds; otherwise the run ends without figures.
    if (!awaitConnectedAndRead(connection))
        return 1;

    LiveDataDecoder &decoder = connection.liveData();
    const Figures shown = measure(app, decoder, seconds);
    // Printed before the second phase, because measure clears the paint table. A parent's time
    // includes paints nested in it, so the rows can sum to more than the painting total.
    std::printf("paint events per reply while shown, by widget (nested paints counted too):\n");
    for (auto it = app.paints.cbegin(); it != app.paints.cend(); ++it)
        std::printf("  %-48s %6.2f paints %7.3f ms\n", qPrintable(it.key()),
                    shown.replies ? double(it->count) / shown.replies : 0.0,
                    shown.replies ? it->ms / shown.replies : 0.0);
    window.hide();
    // Half a second for the events caused by hiding to drain, so they do not count in the hidden
    // phase.
    runFor(500);
    const Figures hidden = measure(app, decoder, seconds);

    print(qPrintable(QStringLiteral("page %1 shown").arg(page)), shown, seconds);
    print("window hidden", hidden, seconds);
    std::printf(
        "(the whole process includes the built-in simulated ECU and its 9600-baud pacing)\n");
    return 0;
}
