// The clients database over generated folders of N configuration files (client texts in the
// code page, some long comments, a few unreadable files). For each N it prints the first
// (cold) index build, the clients window opened on a warm index, a search as you type (first
// match and Again), a rescan after 100 files changed, the longest stall of the event loop
// during the scans, and the peak memory of the process so far.
#include "clients/ClientIndex.h"
#include "clients/ClientSearch.h"
#include "clients/ClientsDatabase.h"
#include "clients/ClientsWindow.h"
#include "clients/TForm_DTB.h"
#include "config/Catalogues.h"
#include "config/ConfigFile.h"
#include "config/Configuration_Class.h"
#include "session/AppState.h"
#include "session/KestroSession.h"
#include "settings/CodePage.h"
#include "settings/Settings_Class.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

namespace {

// CPU time of the whole process (every thread) in ms: what the work costs on an idle machine.
double cpuMs() {
    // Adds user and system time, seconds and microseconds apart. Because threads are summed, the
    // difference of two readings can exceed the real time between them.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// On Linux ru_maxrss is in KiB. It is a high-water mark that does not fall, so the figure for a
// later folder size also covers the sizes measured before it.
long peakMemoryKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The longest gap between two ticks of a 5 ms timer while work runs on the event loop: what
// the window would freeze for.
class StallWatch {
public:
    // The timer can tick only while the event loop runs, so work that blocks the loop shows up as
    // a long gap. Ticks at 5, 10 and 90 ms give a longest gap of 80. An idle loop still reports
    // about the 5 ms interval, so that is the floor of the figure.
    StallWatch() {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.elapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    // Restarts the clock together with m_last, so the first gap counts from here and one object
    // can serve several measurements in turn.
    void start() {
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    qint64 stop() {
        m_timer.stop();
        return m_longest;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// Has no timeout: a condition that does not come true hangs the benchmark. Connect the signal that
// sets the flag before starting the work.
void runUntil(const std::function<bool()> &done) {
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// A whole configuration file as the program writes it, without the client keys.
QByteArray templateFile(const QString &dir) {
    // Lets ConfigFile write a default record and then filters the text, so the generated files
    // follow the real format. The client keys are dropped because clientFile appends its own, and
    // a key must not appear twice.
    Configuration_Class record;
    Catalogues catalogues;
    ConfigFile file(record, catalogues);
    const QString path = QDir(dir).filePath(QStringLiteral("template.cfg"));
    file.Save_Config(path);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    QByteArray kept;
    static const QList<QByteArray> clientKeys{"CAR_MODEL",  "CAR_ENGINE",    "CAR_JET",
                                              "DATE_SAVE",  "DATE_MOUNTING", "USER_NAME",
                                              "USER_PHONE", "USER_ADDRESS",  "CAR_COMMENTS"};
    // Splitting at '\n' leaves the '\r' on each line, so adding '\n' back restores the line
    // ending. The key is the text before the first blank, in upper case to match the list.
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QByteArray key = line.left(line.indexOf(' ')).toUpper();
        if (!line.trimmed().isEmpty() && !clientKeys.contains(key))
            kept += line + '\n';
    }
    QFile::remove(path);
    return kept;
}

// Pads the key to 29 columns, so "Car_Jet" gets 22 blanks, then adds the value in the default code
// page and the empty braces that end an entry.
QByteArray line(const char *key, const QString &value) {
    return QByteArray(key).leftJustified(29, ' ') +
           CodePage::encode(value, CodePage::defaultName()) + " {}\r\n";
}

// Base 36 in five places keeps the names short and of one length: 35 gives K0000Z and 36 gives
// K00010. Different n give different file names.
QString carNumber(int n) {
    return QStringLiteral("K%1").arg(QString::number(n, 36).toUpper(), 5, QLatin1Char('0'));
}

// Builds the content from n and owner alone, so a file can be written again later with just its
// owner changed. For n = 9 the model is "Opel Astra 1999", the engine "1.9" and the saving date
// 10.10.2024.
QByteArray clientFile(const QByteArray &base, int n, const QString &owner) {
    static const QStringList models{"Ford Focus",     "Opel Astra", "Skoda Octavia", "VW Golf",
                                    "Renault Mégane", "Fiat Punto", "Lada Niva",     "Citroën C4"};
    static const QStringList streets{"Hauptstraße", "Rue de la Paix", "Calle Mayor", "Main St"};
    QByteArray bytes = base;
    bytes += line("Car_Model",
                  models.at(n % models.size()) + QLatin1Char(' ') + QString::number(1990 + n % 35));
    bytes += line("Car_Engine", QStringLiteral("%1.%2").arg(1 + n % 3).arg(n % 10));
    bytes += line("Car_Jet", QStringLiteral("Rail Horizon"));
    // The day stays within 1 to 28, so it exists in whichever month it is paired with.
    bytes += line("Date_Save", QStringLiteral("%1.%2.2024")
                                   .arg(1 + n % 28, 2, 10, QLatin1Char('0'))
                                   .arg(1 + n % 12, 2, 10, QLatin1Char('0')));
    bytes += line("Date_Mounting", QStringLiteral("01.03.2023"));
    bytes += line("User_Name", owner);
    bytes += line("User_Phone", QStringLiteral("+49 151 %1").arg(1000000 + n));
    bytes += line("User_Address",
                  QStringLiteral("%1 %2, Köln").arg(streets.at(n % streets.size())).arg(n % 200));
    QString comments = QStringLiteral("Installed with care");
    // One file in ten gets the long comment, 40 repeats of a 39-character sentence, so the scan
    // also meets large entries.
    if (n % 10 == 0)
        comments = QStringLiteral("Long note about the car and its owner. ").repeated(40) +
                   QStringLiteral("\x1d\x1aSecond line.");
    bytes += line("Car_Comments", comments);
    return bytes;
}

// The number makes each owner unique while the names repeat every ten files: 998 gives "Øberg
// 998".
QString ownerOf(int n) {
    static const QStringList names{"Müller", "Schmidt", "García", "Dubois", "Sørensen",
                                   "Novak",  "Rossi",   "Smith",  "Øberg",  "Zoë Quinn"};
    return names.at(n % names.size()) + QStringLiteral(" %1").arg(n);
}

// True only when the file opened and took the whole content; a short write counts as failure.
bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Times are in ms. The stalls are whole ms because they come from the 5 ms timer's clock.
struct Figures {
    double coldCpu = 0, warmOpenCpu = 0;
    double generate = 0, cold = 0, coldWrites = 0, warmOpen = 0, warmScan = 0, searchFirst = 0,
           searchAgain = 0, searchNone = 0, rescan = 0;
    qint64 stallCold = 0, stallWarm = 0, stallRescan = 0;
    int unreadable = 0;
    double indexRead = 0;
    int indexRows = 0;
};

// Keeps the fraction of a millisecond, which matters for single search steps.
double ms(const QElapsedTimer &t) {
    return double(t.nsecsElapsed()) / 1e6;
}

Figures measure(int count) {
    Figures f;
    QTemporaryDir start;
    const QString folder = start.filePath(QStringLiteral("Config"));
    QDir().mkpath(folder);
    QElapsedTimer t;
    t.start();
    const QByteArray base = templateFile(start.path());
    for (int n = 0; n < count; ++n) {
        const QString path = QDir(folder).filePath(carNumber(n) + QStringLiteral(".cfg"));
        QByteArray bytes = clientFile(base, n, ownerOf(n));
        // Replaces one file in a thousand with 2000 zero bytes: number 999 in a folder of 1000,
        // ten files in a folder of 10000.
        if (n % 1000 == 999)
            bytes = QByteArray(2000, '\0'); // binary, unreadable
        writeFile(path, bytes);
    }
    // One file far too big to be a car's.
    writeFile(QDir(folder).filePath(QStringLiteral("ZZHUGE.cfg")), QByteArray(5 << 20, 'x'));
    // Covers the template, the numbered files and the 5 MiB one.
    f.generate = ms(t);

    StallWatch stall;
    {
        KestroSession session(AppState(start.path(), QStringLiteral("Bench")));
        ClientsDatabase &db = session.clients();
        bool done = false;
        // Connected before refresh(), so the end of the scan cannot be missed. The flag is a local
        // of this block, like the session that emits the signal.
        QObject::connect(&db, &ClientsDatabase::scanFinished, [&done] { done = true; });
        stall.start();
        t.restart();
        const double cpu = cpuMs();
        db.refresh();
        runUntil([&] { return done; });
        f.cold = ms(t);
        f.coldCpu = cpuMs() - cpu;
        // The end of the scan is not the end of the work: the wait goes on until the database has
        // settled. The clock is not restarted, so coldWrites includes cold.
        runUntil([&] { return db.settled(); });
        f.coldWrites = ms(t);
        f.stallCold = stall.stop();
        f.unreadable = db.unreadableCount();
        // The index alone, as the window's first look reads it.
        t.restart();
        // Reads the index file directly while the session is still open. This has to follow the
        // settled() wait above, which lets the index reach the disk first.
        const ClientIndex::Read read =
            ClientIndex::read(db.index().path(), db.folder(), CodePage::defaultName());
        f.indexRead = ms(t);
        f.indexRows = int(read.entries.size());
    }
    {
        // A new run of the program: the window opened on the index of the last one.
        KestroSession session(AppState(start.path(), QStringLiteral("Bench")));
        // The first session is gone by now and this one starts on the same path, which is how it
        // finds the index left behind.
        ClientsDatabase &db = session.clients();
        TForm_DTB window(session.clientsWindow(), nullptr);
        // The numbered files plus the oversized one. The wait below relies on the unreadable files
        // having rows too.
        const int rows = count + 1;
        bool done = false;
        QObject::connect(&db, &ClientsDatabase::scanFinished, [&done] { done = true; });
        stall.start();
        t.restart();
        const double cpu = cpuMs();
        window.show();
        runUntil([&] { return session.clientsWindow().model().rowCount() >= rows; });
        QCoreApplication::processEvents(); // the first paint of the rows
        f.warmOpen = ms(t);
        f.warmOpenCpu = cpuMs() - cpu;
        // No refresh() is called in this block before this point: the scan awaited here comes from
        // opening the window. warmScan runs on the same clock as warmOpen and includes it.
        runUntil([&] { return done; });
        f.warmScan = ms(t);
        f.stallWarm = stall.stop();

        ClientSearch &search = session.clientSearch();
        search.setFindDown(true);
        // Waits for one more scan after the search is opened, so that it does not run into the
        // search timings. The flag is cleared after setFindDown, so the scan has to end in the
        // event loop.
        done = false;
        runUntil([&] { return done; });
        // Typed letter by letter; the owner of the last file matches only near the end.
        const QString typed = ownerOf(count - 2).toLower();
        for (int k = 1; k <= typed.size(); ++k) {
            t.restart();
            search.setFindText(typed.left(k));
            f.searchFirst = std::max(f.searchFirst, ms(t));
        }
        search.setFindText(QStringLiteral("sch"));
        // Keeps the slowest of the 20 steps rather than the mean, as one slow step is what a user
        // notices.
        for (int k = 0; k < 20; ++k) {
            t.restart();
            search.again();
            f.searchAgain = std::max(f.searchAgain, ms(t));
        }
        t.restart();
        // A text found in none of the generated files, to time a search that ends without a match.
        search.setFindText(QStringLiteral("nobody by this name"));
        f.searchNone = ms(t);
        search.setFindDown(false);

        for (int n = 0; n < std::min(count, 100); ++n) {
            // Spreads the changed files over the folder: with 10000 files the step is 100, giving
            // 0, 100, 200 up to 9900. A folder of fewer than 100 files is rewritten whole.
            const int at = n * (count / std::min(count, 100));
            writeFile(QDir(folder).filePath(carNumber(at) + QStringLiteral(".cfg")),
                      clientFile(base, at, QStringLiteral("Changed Owner %1").arg(n)));
        }
        // The flag is still set from the previous scan; without clearing it the wait below would
        // return at once.
        done = false;
        stall.start();
        t.restart();
        db.refresh();
        runUntil([&] { return done; });
        runUntil([&] { return db.settled(); });
        f.rescan = ms(t);
        f.stallRescan = stall.stop();
    }
    return f;
}

} // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("files"),
                      QStringLiteral("Comma-separated folder sizes (default 1000,10000,100000)."),
                      QStringLiteral("list"), QStringLiteral("1000,10000,100000")});
    parser.process(app);
    std::printf("%8s %9s %9s %8s %9s %8s %9s %8s %9s %8s %8s %8s %9s %7s %7s %7s %9s\n", "files",
                "generate", "cold", "coldCPU", "+index", "idxread", "warmopen", "openCPU",
                "warmscan", "search", "again", "nomatch", "rescan100", "stallC", "stallW", "stallR",
                "peakMiB");
    for (const QString &n : parser.value(QStringLiteral("files")).split(QLatin1Char(','))) {
        // toInt() gives 0 for text that is not a number, so such entries are skipped, as are zero
        // and negative sizes.
        const int count = n.toInt();
        if (count <= 0)
            continue;
        const Figures f = measure(count);
        std::printf(
            "%8d %9.0f %9.0f %8.0f %9.0f %8.0f %9.1f %8.0f %9.0f %8.2f %8.2f %8.2f %9.0f %7lld "
            "%7lld %7lld %9.1f\n",
            count, f.generate, f.cold, f.coldCpu, f.coldWrites, f.indexRead, f.warmOpen,
            f.warmOpenCpu, f.warmScan, f.searchFirst, f.searchAgain, f.searchNone, f.rescan,
            static_cast<long long>(f.stallCold), static_cast<long long>(f.stallWarm),
            static_cast<long long>(f.stallRescan), double(peakMemoryKiB()) / 1024.0);
        // A large folder takes long, so each row is pushed out as soon as it is known, even into a
        // pipe.
        std::fflush(stdout);
    }
    std::printf("times in ms (CPU: of every thread of the process); cold: first look at the folder "
                "without an index (+index: until its rows and snapshot are "
                "written); idxread: the index alone read back; warmopen: window shown until its "
                "rows are in (index of an earlier "
                "run); warmscan: until that look at the folder ended; search: longest step of "
                "typing an owner's name letter by letter; again: longest of 20 Again; "
                "rescan100: after 100 files changed, index written; stall: longest event-loop "
                "stall during the cold build, warm open, rescan; peak: the process so far\n");
    return 0;
}
