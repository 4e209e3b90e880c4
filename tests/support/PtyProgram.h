/*
 * Runs the real session and window against a simulator process and logs each request the ECU at
 * address 29 answered well. start() launches the simulator, writes the settings, builds session
 * and window, and waits for steady polling. A caller can then note requests.size(), act through
 * press() or click(), and pass the noted size to commands(), pollingAfter() or writeAfter() to see
 * what followed.
 */
#pragma once

#include "TestPaths.h"
#include "link/EcuLink.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "session/MainWindowWiring.h"
#include "shell/TForm_KestroGAS.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <utility>

// The program's window in this process; kestro-ecusim in another (by default an 8-cylinder ECU
// with firmware 6.27), reached over a pseudo-terminal as over a serial cable.
struct PtyProgram {
    static constexpr int WaitMs = 20000;
    static constexpr int AnnounceCommand = 35;
    static constexpr int LiveCommand = 49;
    static constexpr int ReadMapCommand = 54;

    QTemporaryDir dir;
    QProcess sim;
    std::unique_ptr<KestroSession> session;
    std::unique_ptr<TForm_KestroGAS> window;
    // Every request the ECU answered, in order.
    QList<QByteArray> requests;

    // Connected, the connect exchange read, and polling.
    bool start(const QStringList &simArguments = {"--model", "8", "--firmware", "6.27"}) {
        const QString link = dir.filePath(QStringLiteral("ecu"));
        sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sim.start(TestPaths::binaryDir() + QStringLiteral("/src/kestro-ecusim"),
                  QStringList{"--fast", "--link", link} + simArguments);
        // A started process is not enough: the settings below name the link as the port, so it has
        // to exist before the window connects.
        if (!sim.waitForStarted(WaitMs) ||
            !QTest::qWaitFor([&] { return QFileInfo(link).isSymLink(); }, WaitMs))
            return false;
        QFile ini(dir.filePath(QStringLiteral("Demo.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        ini.write("Port_Name " + QFile::encodeName(link) + "\r\nSearch_Port False\r\n" +
                  "Full_Screen False\r\n");
        // Closing flushes the buffered text to disk before the session is built on this folder.
        ini.close();
        session = std::make_unique<KestroSession>(AppState(dir.path(), QStringLiteral("Demo")));
        session->load();
        window = std::make_unique<TForm_KestroGAS>(*session);
        new MainWindowWiring(*session, *window);
        EcuLink &link_ = session->ecu().link();
        // Connected before startUp() so the connect exchange is logged too. The window is the
        // context object, so the connection ends with it.
        QObject::connect(&link_, &EcuLink::goodReply, window.get(), [this, &link_](int address) {
            if (address == 29)
                requests.append(link_.ActiveRequest());
        });
        window->startUp();
        window->show();
        auto *transmit = window->findChild<QPushButton *>(QStringLiteral("Button_CLB_Transmitt"));
        return QTest::qWaitFor(
            [&] {
                return transmit->isEnabled() && commands().contains(ReadMapCommand) &&
                       pollingAfter(0);
            },
            WaitMs);
    }
    ~PtyProgram() {
        // The window holds a reference to the session and so goes first; the simulator stays up
        // until both are gone, keeping the far end of the port alive.
        window.reset();
        session.reset();
        sim.terminate();
        sim.waitForFinished(3000);
    }

    QList<int> commands(qsizetype from = 0) const {
        QList<int> codes;
        // Through quint8 a byte such as 160 stays 160 instead of becoming -96 where char is
        // signed. Each request must have at least two bytes.
        for (const QByteArray &r : requests.mid(from))
            codes << quint8(r.at(1));
        return codes;
    }
    bool pollingAfter(qsizetype from) const {
        // Two live requests in a row at the end count as polling: 54, 49, 49 passes, while 49, 54,
        // 49 does not. Fewer than two requests after from give false.
        const QList<int> codes = commands(from);
        return codes.size() >= 2 && codes.last() == LiveCommand &&
               codes.at(codes.size() - 2) == LiveCommand;
    }
    // The request with this command after from, and the announcement just before it.
    std::pair<QByteArray, QByteArray> writeAfter(qsizetype from, int command) const {
        // The index counts from from: with from 10 and codes 35, 51, looking for 51 gives at 1 and
        // returns requests 10 and 11. At 0 the preceding request would lie before from, and -1
        // means not found, so both return an empty pair.
        const qsizetype at = commands(from).indexOf(command);
        if (at < 1)
            return {};
        return {requests.at(from + at - 1), requests.at(from + at)};
    }
    void press(int key) {
        // Keys go to the focused widget as real typing would, or to the window when nothing has
        // focus.
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : window.get(), Qt::Key(key));
    }
    void click(const char *button) {
        window->findChild<QPushButton *>(QLatin1String(button))->click();
    }
    template <typename T> T *child(const char *name) const {
        return window->findChild<T *>(QLatin1String(name));
    }
};

// The length an announcement request carries.
inline int announced(const QByteArray &announce) {
    // High byte first: bytes 1 and 44 give 256 + 44 = 300. The request needs at least four bytes.
    return quint8(announce.at(2)) << 8 | quint8(announce.at(3));
}
