// Opening and saving a huge settings file: a real settings file padded with unknown keys to the
// given size. Prints the time of the start-up read, of the save at exit, and the peak memory.
#include "config/Key_Store.h"
#include "settings/CodePage.h"
#include "settings/Settings_Class.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace {

// The peak over the whole process, so writing the padded file and the staged read in main count as
// well as the open and the save. Linux gives KiB; main divides by 1024.
long peakMemoryKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The program's own keys first, then filler lines until the file has `megabytes`.
bool writeFile(const QString &path, int megabytes) {
    Settings_Class defaults(path, QFileInfo(path).path(), QStringLiteral("KestroGAS"));
    if (!defaults.writeAtExit())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::Append))
        return false;
    // Widened before multiplying: 2048 megabytes is 2^31 bytes, one more than an int holds.
    const qint64 target = qint64(megabytes) * 1024 * 1024;
    QByteArray chunk;
    // Written and pending bytes are counted together, so the file ends at the target or less than
    // one line past it. The line number makes each key distinct.
    for (int line = 0; file.size() + chunk.size() < target; ++line) {
        chunk += Key_Store::formatLine(QStringLiteral("Extra_Key_%1").arg(line),
                                       QStringLiteral("value %1").arg(line),
                                       QStringLiteral("kept as it is"))
                     .toLatin1() +
                 "\r\n";
        // Writing in pieces of about 1 MiB keeps the padding itself from raising the peak memory
        // by the size of the file.
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    file.write(chunk);
    return true;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("megabytes"), QStringLiteral("File size (default 50)."),
                      QStringLiteral("n"), QStringLiteral("50")});
    parser.process(app);
    // Zero, a negative number or text that toInt() cannot read gives a 1 MB file.
    const int megabytes = std::max(1, parser.value(QStringLiteral("megabytes")).toInt());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KestroGAS.ini"));
    if (!writeFile(path, megabytes)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        return 1;
    }
    const qint64 size = QFileInfo(path).size();

    QElapsedTimer timer;
    timer.start();
    {
        // The stages run in their own block so that their buffers are gone before the real open is
        // timed. restart() returns the elapsed time and begins the next stage at once.
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        std::printf("  read bytes       %lld ms\n", static_cast<long long>(timer.restart()));
        const CodePage::FileText text = CodePage::readFile(bytes, CodePage::defaultName());
        std::printf("  decode           %lld ms\n", static_cast<long long>(timer.restart()));
        Key_Store store;
        // Starts again from the raw bytes, so its time contains a decode of its own: with 100 ms
        // for the decode above and 250 ms here, parsing takes about 150 ms.
        store.Store_Open_Bytes(bytes);
        std::printf("  decode + parse   %lld ms\n", static_cast<long long>(timer.restart()));
        store.Store_Close();
        std::printf("  close            %lld ms\n", static_cast<long long>(timer.restart()));
    }
    Settings_Class settings(path, dir.path(), QStringLiteral("KestroGAS"));
    // Restarted after the constructor, so only load() is timed.
    timer.restart();
    const bool loaded = settings.load();
    const qint64 openMs = timer.elapsed();
    settings.Reply_Delay = 61; // something to write back
    timer.restart();
    const bool saved = settings.writeAtExit();
    const qint64 saveMs = timer.elapsed();

    std::printf("settings file      %.1f MB\n", size / 1048576.0);
    std::printf("open (read all)    %lld ms%s\n", static_cast<long long>(openMs),
                loaded ? "" : "  FAILED");
    std::printf("save at exit       %lld ms%s\n", static_cast<long long>(saveMs),
                saved ? "" : "  FAILED");
    std::printf("peak memory        %ld MiB\n", peakMemoryKiB() / 1024);
    std::printf("size after save    %.1f MB\n", QFileInfo(path).size() / 1048576.0);
    // A failed load or save still prints its times, marked FAILED; the exit code is what a script
    // can test.
    return loaded && saved ? 0 : 1;
}
