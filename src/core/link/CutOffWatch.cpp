/*
 * Restarts a timer whenever the petrol times change. Once the timer has run out, check() returns
 * true until the first entry differs from the remembered one, which starts the timer again.
 */
#include "link/CutOffWatch.h"

CutOffWatch::CutOffWatch(QObject *parent)
    : QObject(parent) {
    m_timer.setObjectName(QStringLiteral("Timer_Cut_Off"));
    m_timer.setInterval(CutOffMs);
    connect(&m_timer, &QTimer::timeout, this, &CutOffWatch::onTimeout);
    m_timer.start();
}

void CutOffWatch::restart() {
    m_timer.start();
}

bool CutOffWatch::check(const Times &petrolTimes) {
    if (running()) {
        if (petrolTimes != m_remembered) {
            m_timer.start();
            m_remembered = petrolTimes;
        }
        return false;
    }
    if (petrolTimes[0] == m_remembered[0])
        return true;
    m_remembered = petrolTimes;
    m_timer.start();
    return false;
}
