// Time to the main window's first show, and the cost of what runs on every identification of
// an ECU: the firmware rules applied to the record and the whole Configuration tab refilled
// from it. The program runs connected to the built-in simulated ECU with the Configuration tab
// shown; the identification signal is sent again and again.
#include "../support/BenchLoop.h"
#include "link/EcuConnection.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "session/MainWindowWiring.h"
#include "shell/TForm_KestroGAS.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char *argv[]) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("times"),
                      QStringLiteral("Identifications to time (default 200)."), QStringLiteral("n"),
                      QStringLiteral("200")});
    parser.process(app);
    const int times = std::max(1, parser.value(QStringLiteral("times")).toInt());

    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("KestroGAS.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    ini.write("Port_Name SIM\r\nSearch_Port False\r\nSimulator_ON True\r\nFull_Screen False\r\n"
              "Page_Number 1\r\n");
    ini.close();

    KestroSession session(AppState(dir.path(), QStringLiteral("KestroGAS")));
    session.load();
    TForm_KestroGAS window(session);
    new MainWindowWiring(session, window);
    window.startUp();
    window.show();
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    QCoreApplication::processEvents();
    const double firstShowMs = double(sinceStart.nsecsElapsed()) / 1e6;

    EcuConnection &connection = session.ecu().connection();
    if (!awaitConnectedAndRead(connection))
        return 1;

    std::vector<double> ms;
    ms.reserve(size_t(times));
    for (int i = 0; i < times; ++i) {
        QElapsedTimer clock;
        clock.start();
        emit connection.identificationDecoded();
        QCoreApplication::sendPostedEvents(); // what the refill queued, laid out now
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("main window shown %.1f ms after start (offscreen)\n", firstShowMs);
    std::printf("identification (firmware rules + Configuration tab refill), %d times: "
                "median %.3f ms, 95th %.3f ms, max %.3f ms\n",
                times, ms[ms.size() / 2], ms[ms.size() * 95 / 100], ms.back());
    return 0;
}
