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
    // The percentage first falls Reply_Delay + 20 ms and one step after the reply. The pause
    // and the first step are one timer run: while replies keep coming, the next one restarts
    // the timer before it ever fires, and the link's exchanges wake nothing else.
    m_step = stepFor(ConnectWatchdogMs, m_replyDelay);
    m_timer.stop();
    m_timer.setInterval(m_replyDelay + FirstTickExtraMs + m_step.intervalMs);
    m_timer.start();
    setPercent(100);
}

void ConnectionStability::onTick() {
    if (m_timer.interval() != m_step.intervalMs) {
        m_timer.stop();
        m_timer.setInterval(m_step.intervalMs);
        m_timer.start();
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
