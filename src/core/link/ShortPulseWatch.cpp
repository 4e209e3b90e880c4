/*
 * Turns petrol pulse times into one status warning, which it adds, replaces and removes through
 * signals. The single-shot timer doubles as the state: the warning counts as shown while it runs,
 * so check() restarts it and onTimeout() ends it.
 */
#include "link/ShortPulseWatch.h"

ShortPulseWatch::ShortPulseWatch(QObject *parent)
    : QObject(parent)
    , m_text([](const QString &key) { return key; }) {
    m_timer.setObjectName(QStringLiteral("Timer_Short_Pulse"));
    m_timer.setInterval(ExpiryMs);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ShortPulseWatch::onTimeout);
}

void ShortPulseWatch::check(int petrolTimeUs) {
    if (petrolTimeUs <= 0 || petrolTimeUs >= ShortBelowUs)
        return;
    if (m_filterOn && petrolTimeUs <= m_filterTimeUs) {
        // The ECU handles pulses this short itself.
        if (m_timer.isActive()) {
            m_timer.stop();
            emit warningRemoved(m_warning);
        }
        return;
    }
    // The text and m_longest outlive an expired warning: after 870 us (shown as 0.8), a later 500
    // us pulse brings back 0.8.
    QString text = m_warning;
    // A pulse under 0.1 ms is not longer than none: still name the longest (0.0 ms).
    if (petrolTimeUs / 100 > m_longest || text.isEmpty()) {
        m_longest = std::max(m_longest, petrolTimeUs / 100);
        text = warningText();
    }
    if (m_timer.isActive()) {
        m_timer.start();
        // The removal must carry the old text, so it goes out before m_warning changes. An
        // unchanged text only gets more time.
        if (text != m_warning) {
            emit warningRemoved(m_warning);
            m_warning = text;
            emit warningAdded(m_warning);
        }
        return;
    }
    m_warning = text;
    m_timer.start();
    emit warningAdded(m_warning);
}

void ShortPulseWatch::onTimeout() {
    m_timer.stop();
    emit warningRemoved(m_warning);
}

QString ShortPulseWatch::warningText() const {
    return m_text(QStringLiteral("Error_Short_Pulse_ON")) + QLatin1Char(' ') +
           QString::number(m_longest / 10.0, 'f', 1) + QLatin1Char(' ') +
           m_text(QStringLiteral("Dim_MS_Short"));
}
