#pragma once

#include "link/EcuConnection.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

// The program's own event loop for ms, sleeping between events as the real program does.
inline void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Waits for the simulated ECU and the configuration read of its connect script. False (with a
// word on stderr) when it never connects.
inline bool awaitConnectedAndRead(const EcuConnection &connection) {
    const QDeadlineTimer deadline(30000);
    while (!connection.EcuConnected() && !deadline.hasExpired())
        runFor(100);
    if (!connection.EcuConnected()) {
        std::fprintf(stderr, "the simulated ECU did not connect\n");
        return false;
    }
    runFor(5000);
    return true;
}
