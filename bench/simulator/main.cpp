// Figures of the simulated ECU: how fast it answers in-process, and how closely the paced SIM
// port follows a 9600-baud line.

#include "EcuSimulator.h"
#include "SimulatedPort.h"
#include "link/Frame.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <QTimer>

namespace {

// The payload is the command byte twice, so its length is always 2.
QByteArray simple(quint8 command) {
    const char payload[] = {static_cast<char>(command), static_cast<char>(command)};
    return Frame::make(Frame::EcuAddress, command, QByteArrayView(payload, 2));
}

void replyRate(QTextStream &out) {
    EcuSimulator ecu;
    const QByteArray live = simple(49);
    constexpr int Rounds = 200000;
    QElapsedTimer timer;
    timer.start();
    qsizetype bytes = 0;
    for (int i = 0; i < Rounds; ++i) {
        for (const auto &reply : ecu.receive(live))
            bytes += reply.bytes.size();
        // Every tenth round moves the simulated clock, 20 000 times by 100 in all, so the replies
        // do not all come from one frozen moment. The cost of advancing is part of the measured
        // time.
        if (i % 10 == 0)
            ecu.advance(100);
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    // The second figure compares bytes with the line: 96 000 bytes a second would print as 100.
    out << "live data replies in process: " << qRound(Rounds / seconds) << " per s ("
        << qRound(bytes / seconds / 960.0) << " x a 9600-baud line)" << Qt::endl;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    replyRate(out);

    EcuSimulator ecu;
    SimulatedPort port(&ecu);
    port.setClockRunning(false);
    port.open();
    const int expected = ecu.correctionLength();
    QElapsedTimer timer;
    qsizetype received = 0;
    QObject::connect(&port, &SerialPort::readyRead, &app, [&] {
        // The reply may arrive in pieces, so bytes are added up and the time is taken only when
        // the last expected one is in.
        received += port.read(4096).size();
        if (received < expected)
            return;
        const double ms = timer.nsecsElapsed() / 1e6;
        // The bare line time: 480 bytes would need 500 ms. A ratio above 1 means the port is
        // slower than the line.
        const double wire = expected * 1000.0 / 960.0;
        out << "paced correction table read, " << expected << " bytes: " << ms << " ms (line "
            << wire << " ms, ratio " << ms / wire << ")" << Qt::endl;
        app.quit();
    });
    // Deferred until the event loop runs, since a quit() before exec() would have no effect. The
    // clock starts just before the write and so includes any wait for the first byte.
    QTimer::singleShot(0, &app, [&] {
        timer.start();
        port.write(simple(55));
    });
    return app.exec();
}
