/*
 * Holds reply bytes back until each one is due. push() stores a due time beside each byte,
 * schedule() arms a one-shot timer for the first, and flushDue() emits what is due and arms the
 * timer again. The two lists must stay the same length.
 */
#include "PacedOutput.h"

PacedOutput::PacedOutput(QObject *parent)
    : QObject(parent) {
    m_clock.start();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &PacedOutput::flushDue);
}

void PacedOutput::push(const QByteArray &bytes, int delayMs) {
    if (bytes.isEmpty())
        return;
    const qint64 now = m_clock.nsecsElapsed() / 1000;
    qint64 due = now + qMax(0, delayMs) * 1000LL;
    if (m_paced) {
        due += TurnaroundMicroseconds;
        // A reply queued behind another waits for its last byte, so paced replies never
        // interleave.
        if (!m_dueMicroseconds.isEmpty())
            due = qMax(due, m_dueMicroseconds.last());
    }
    for (const char byte : bytes) {
        if (m_paced)
            due += ByteMicroseconds;
        m_bytes.append(byte);
        m_dueMicroseconds.append(due);
    }
    schedule();
}

void PacedOutput::clear() {
    m_timer.stop();
    m_bytes.clear();
    m_dueMicroseconds.clear();
}

void PacedOutput::flushDue() {
    const qint64 now = m_clock.nsecsElapsed() / 1000;
    qsizetype count = 0;
    while (count < m_dueMicroseconds.size() && m_dueMicroseconds.at(count) <= now)
        ++count;
    if (count > 0) {
        // Taken out of the queue before the signal, so a slot may call push() or clear().
        const QByteArray ready = m_bytes.first(count);
        m_bytes.remove(0, count);
        m_dueMicroseconds.remove(0, count);
        emit bytesReady(ready);
    }
    schedule();
}

void PacedOutput::schedule() {
    if (m_dueMicroseconds.isEmpty() || m_timer.isActive())
        return;
    const qint64 now = m_clock.nsecsElapsed() / 1000;
    // Rounded up to whole milliseconds, so the timer isn't set short: 1041 us gives 2 ms.
    const qint64 waitUs = qMax<qint64>(0, m_dueMicroseconds.first() - now);
    m_timer.start(static_cast<int>((waitUs + 999) / 1000));
}
