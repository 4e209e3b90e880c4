#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

// Lets reply bytes out as a 9600-baud line would: each byte 1/960 s after the one before,
// after a short turnaround. Unpaced, a reply comes out whole on the next event-loop pass.
class PacedOutput : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 ByteMicroseconds = 1000000 / 960;
    static constexpr qint64 TurnaroundMicroseconds = 2000;

    explicit PacedOutput(QObject *parent = nullptr);

    void setPaced(bool paced) { m_paced = paced; }
    bool isPaced() const { return m_paced; }

    // Queues a reply that starts after delayMs (plus the turnaround when paced).
    void push(const QByteArray &bytes, int delayMs);
    void clear();
    bool isEmpty() const { return m_bytes.isEmpty(); }

signals:
    void bytesReady(const QByteArray &bytes);

private:
    void flushDue();
    void schedule();

    bool m_paced = true;
    QElapsedTimer m_clock;
    QTimer m_timer;
    QByteArray m_bytes;
    QList<qint64> m_dueMicroseconds;
};
