/*
 * Starts the real session and main window on a simulated port for tests, and gives them access to
 * the program's settings file. start() has a fixed order: the settings file is written before
 * load(), and the simulator is attached before startUp().
 */
#include "AssembledProgram.h"

#include "EcuSimulator.h"
#include "session/MainWindowWiring.h"
#include "session/SessionPorts.h"

#include <QDir>
#include <QFile>
#include <QTest>

// Without a folder, the object's own directory is used; dir must therefore be constructed before
// startDir.
AssembledProgram::AssembledProgram(const QString &folder)
    : startDir(folder.isEmpty() ? dir.path() : folder) {}

AssembledProgram::~AssembledProgram() = default;

void AssembledProgram::start(const QByteArray &moreSettings) {
    write(programName + QStringLiteral(".ini"),
          "Port_Name " + portName + "\r\nSearch_Port False\r\nSimulator_ON True\r\n" +
              moreSettings);
    simulator.setFastMode(true);
    session = std::make_unique<KestroSession>(AppState(startDir, programName));
    session->load();
    window = std::make_unique<TForm_KestroGAS>(*session);
    new MainWindowWiring(*session, *window);
    session->ports().setSimulator(
        {[this] { return simulator.makePort(); }, [this] { return simulator.isPlugged(); }});
    window->startUp();
    window->show();
}

// A failed check leaves only this function, so the caller carries on.
void AssembledProgram::write(const QString &name, const QByteArray &bytes) const {
    QFile file(QDir(startDir).filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The work mode button becoming enabled is the sign of readiness; a missing button returns false
// at once.
bool AssembledProgram::connectedAndRead(int timeoutMs) const {
    QWidget *workMode = child<QWidget>("Button_WorkMode");
    return workMode && QTest::qWaitFor([&] { return workMode->isEnabled(); }, timeoutMs);
}

QByteArray AssembledProgram::settingsLines(const char *prefix) const {
    QFile file(QDir(startDir).filePath(programName + QStringLiteral(".ini")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray wanted = QByteArray(prefix).toLower();
    QByteArray lines;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.toLower().startsWith(wanted))
            lines += line.trimmed().toLower() + "\r\n";
    }
    return lines;
}
