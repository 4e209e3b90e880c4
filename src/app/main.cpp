#include "session/AppState.h"
#include "session/KestroSession.h"
#include "session/MainWindowWiring.h"
#include "session/SingleInstance.h"
#include "session/TerminationSignals.h"
#include "shell/TForm_KestroGAS.h"

#include <QApplication>

#include <memory>

int main(int argc, char *argv[]) {
    // On X, repaints go to the server as plain images rather than through shared memory. The
    // program repaints small panels several times a second, and a shared-memory image makes
    // each repaint of a spot just sent wait for a round trip to the server first. Anyone can
    // still choose otherwise in the environment.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    const AppState state = AppState::fromProcess(QString::fromLocal8Bit(argv[0]));
    // The task-bar title (Title_Text and the version) is the main window's icon text: a display
    // name would be appended to every window's caption.
    app.setApplicationName(QStringLiteral("KestroGAS"));

    std::unique_ptr<KestroSession> session;
    std::unique_ptr<TForm_KestroGAS> window;
    // Closing from outside (a newer copy, SIGTERM, SIGINT) runs the window's shutdown, but
    // never waits for a question nobody may be there to answer. Asked before the window
    // exists, the program ends without making it.
    bool closing = false;
    const auto closeProgram = [&] {
        closing = true;
        if (window)
            window->closeWithoutQuestion();
        else
            QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    };

    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &app, closeProgram);

    SingleInstance instance(state.programName());
    QObject::connect(&instance, &SingleInstance::closeRequested, &app, closeProgram);
    QObject::connect(&instance, &SingleInstance::ready, &app, [&] {
        if (closing)
            return;
        session = std::make_unique<KestroSession>(state);
        session->load();
        window = std::make_unique<TForm_KestroGAS>(*session);
        // Once the main window has shut down, a side window still open (the port search at
        // start) must not keep the program running.
        QObject::connect(window.get(), &TForm_KestroGAS::shuttingDown, &app,
                         &QCoreApplication::quit, Qt::QueuedConnection);
        new MainWindowWiring(*session, *window);
        window->startUp();
        window->showFromSettings();
    });
    instance.start();

    const int result = app.exec();
    window.reset();
    session.reset();
    return result;
}
