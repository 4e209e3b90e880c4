/*
 * Holds a short queue of status messages and steps the panel through it. Changes to the panel and
 * the timer go out as signals, so the queue works without a widget; attachTimer() connects a timer
 * that calls rotate() back.
 */
#include "KestroMSG_Class.h"

#include <QTimer>

KestroMSG_Class::KestroMSG_Class(QObject *parent)
    : QObject(parent) {}

void KestroMSG_Class::showNow(StatusColour colour, const QString &text) {
    setTimerRunning(true);
    showPanel(colour, text, true);
}

// A repeated text or a full queue is dropped without touching the panel. Otherwise the cursor
// jumps to the new last entry, and the next rotation wraps to the first.
void KestroMSG_Class::add(StatusColour colour, const QString &text) {
    if (contains(text) || m_entries.size() >= MaxEntries)
        return;
    m_entries.append({colour, text});
    m_cursor = int(m_entries.size()) - 1;
    showNow(colour, text);
}

void KestroMSG_Class::remove(const QString &text) {
    setTimerRunning(false);
    if (m_entries.isEmpty())
        return;
    const int index = indexOf(text);
    if (index >= 0) {
        m_entries.removeAt(index);
        // Keep the cursor on the entry before, so the rotation goes on with the one that
        // moved into the removed place.
        if (index <= m_cursor)
            --m_cursor;
    }
    // Runs even when the text was not found. With A, B, C and B on show, removing A moves the
    // cursor from 1 to 0, and this step then shows C.
    rotate();
}

void KestroMSG_Class::rotate() {
    setTimerRunning(false);
    if (m_entries.isEmpty()) {
        m_cursor = -1;
        showPanel(StatusColour::ButtonFace, QString(), false);
        return;
    }
    // From -1 this gives the first entry; a single entry is simply shown again.
    m_cursor = (m_cursor + 1) % int(m_entries.size());
    const Entry &entry = m_entries.at(m_cursor);
    showPanel(entry.colour, entry.text, true);
    setTimerRunning(true);
}

void KestroMSG_Class::restart() {
    m_entries.clear();
    m_cursor = -1;
    rotate();
}

bool KestroMSG_Class::contains(const QString &text) const {
    return indexOf(text) >= 0;
}

void KestroMSG_Class::attachTimer(QTimer *timer) {
    timer->setInterval(RotateIntervalMs);
    timer->setSingleShot(false);
    connect(timer, &QTimer::timeout, this, &KestroMSG_Class::rotate);
    connect(this, &KestroMSG_Class::timerRunningChanged, timer, [timer](bool running) {
        if (running)
            timer->start();
        else
            timer->stop();
    });
    // Applies the current state by hand, since signals emitted before the connection never reached
    // this timer.
    if (m_timerRunning)
        timer->start();
    else
        timer->stop();
}

void KestroMSG_Class::setTimerRunning(bool running) {
    // A restart is a change too: the full interval starts again.
    m_timerRunning = running;
    emit timerRunningChanged(running);
}

void KestroMSG_Class::showPanel(StatusColour colour, const QString &text, bool shown) {
    m_colour = colour;
    m_text = text;
    m_shown = shown;
    emit panelChanged();
}

int KestroMSG_Class::indexOf(const QString &text) const {
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).text == text)
            return i;
    }
    return -1;
}
