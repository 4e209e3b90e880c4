#pragma once

#include "link/PanelColours.h"

#include <QObject>
#include <QTimer>

// The connection stability percentage: 100 on every valid reply, then falling step by step
// so that it reaches 0 just before the watchdog would drop the connection.
// The timer only calls onTick(); tests drive the machine through the plain methods.
class ConnectionStability : public QObject {
    Q_OBJECT
public:
    static constexpr int ConnectWatchdogMs = 5000;
    static constexpr int FirstTickExtraMs = 20;

    struct Step {
        int n = 1;
        int intervalMs = 1;
        bool operator==(const Step &) const = default;
    };

    explicit ConnectionStability(QObject *parent = nullptr);

    // Step n and tick interval v for a watchdog of watchdogMs and a reply delay.
    static Step stepFor(int watchdogMs, int replyDelayMs);
    static PanelColours coloursFor(int percent);

    void setReplyDelay(int replyDelayMs) { m_replyDelay = replyDelayMs; }
    void onValidReply();
    void onTick();
    void stop();

    int percent() const { return m_percent; }
    QString text() const { return QString::number(m_percent) + QLatin1Char('%'); }
    PanelColours colours() const { return coloursFor(m_percent); }
    const Step &step() const { return m_step; }
    bool timerActive() const { return m_timer.isActive(); }
    int timerInterval() const { return m_timer.interval(); }

signals:
    void percentChanged(int percent);

private:
    void setPercent(int percent);

    QTimer m_timer;
    int m_replyDelay = 60;
    int m_percent = 0;
    Step m_step;
};
