#pragma once

#include "SimulatorPortSource.h"
#include "session/KestroSession.h"
#include "shell/TForm_KestroGAS.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class EcuSimulator;

// The real session and main window against the simulated ECU, started in a start folder of
// its own as an installer starts the program. Set up the simulator and the folder's files
// first, then start().
class AssembledProgram {
public:
    // folder: the start folder of an earlier run (the same PC); empty for a new one.
    explicit AssembledProgram(const QString &folder = QString());
    virtual ~AssembledProgram();

    // Writes the settings file (the simulated port, fast replies, then moreSettings: what an
    // earlier run left there), builds the session and window and starts connecting.
    void start(const QByteArray &moreSettings = {});
    // A file in the start folder.
    void write(const QString &name, const QByteArray &bytes) const;
    // Connected, and the connect exchange has read the ECU.
    bool connectedAndRead(int timeoutMs = 15000) const;
    // The settings file's lines whose key starts with prefix, lower-cased (keys are case-blind).
    QByteArray settingsLines(const char *prefix) const;

    template <typename T> T *child(const char *name) const {
        return window->findChild<T *>(QLatin1String(name));
    }
    EcuSimulator &ecu() { return simulator.simulator(); }

    QTemporaryDir dir;
    const QString startDir;
    // The executable's base name: it names the settings file and chooses the edition.
    QString programName = QStringLiteral("Demo");
    // Port_Name of the settings file start() writes.
    QByteArray portName = "SIM";
    std::unique_ptr<KestroSession> session;
    std::unique_ptr<TForm_KestroGAS> window;
    SimulatorPortSource simulator;
};
