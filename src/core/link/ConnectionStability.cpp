#include "link/ConnectionStability.h"

#include <algorithm>

ConnectionStability::ConnectionStability(QObject *parent)
    : QObject(parent) {
    m_timer.setObjectName(QStringLiteral("Timer_Connect_Stabil"));
    connect(&m_timer, &QTimer::timeout, this, &ConnectionStability::onTick);
}

ConnectionStability::Step ConnectionStability::stepFor(int watchdogMs, int replyDelayMs) {
    const int span = watchdogMs - replyDelayMs;
    Step step;
    // The percentage must fall to 0 in about span - 600/n ms, at least 60 ms per step.
    for (step.n = 1; step.n < 100; ++step.n) {
        if ((span - 600 / step.n) * step.n / 100 >= 60)
            break;
    }
    const int target = span - 600 / step.n;
    step.intervalMs = std::max(1, target * step.n / 100);
    while (step.intervalMs * 100 / step.n < target)
        ++step.intervalMs;
    return step;
}

PanelColours ConnectionStability::coloursFor(int percent) {
    if (percent <= 30)
        return PanelColours::bad();
    if (percent <= 50)
        return {0xff8000, PanelColours::White};
    if (percent <= 60)
        return {0xffac00, PanelColours::Blue};
    if (percent <= 70)
        return {0xffc600, PanelColours::Blue};
    if (percent <= 80)
        return {0xdefe01, PanelColours::Blue};
    if (percent <= 90)
        return {0xb9ff00, PanelColours::Blue};
    return PanelColours::good();
}

void ConnectionStability::onValidReply() {
    m_timer.stop();
    m_timer.setInterval(m_replyDelay + FirstTickExtraMs);
    m_timer.start();
    m_firstTick = true;
    setPercent(100);
}

void ConnectionStability::onTick() {
    // A flag rather than the interval marks the first tick: v can equal Reply_Delay + 20
    // (Reply_Delay 73), and the percentage would then never fall.
    if (m_firstTick) {
        m_firstTick = false;
        m_timer.stop();
        m_step = stepFor(ConnectWatchdogMs, m_replyDelay);
        m_timer.setInterval(m_step.intervalMs);
        m_timer.start();
        return;
    }
    setPercent(std::max(0, m_percent - m_step.n));
}

void ConnectionStability::stop() {
    m_timer.stop();
}

void ConnectionStability::setPercent(int percent) {
    if (percent == m_percent)
        return;
    m_percent = percent;
    emit percentChanged(percent);
}
