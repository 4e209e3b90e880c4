#pragma once

#include "dashboard/StatusColour.h"

#include <QList>
#include <QObject>
#include <QString>

class QTimer;

// The rotating list of status messages shown on Panel_ErrorStatus. Any part of the program
// posts here; Timer_Error steps the list through rotate().
class KestroMSG_Class : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxEntries = 10;
    static constexpr int RotateIntervalMs = 2000;

    struct Entry {
        StatusColour colour = StatusColour::ButtonFace;
        QString text;
        bool operator==(const Entry &) const = default;
    };

    explicit KestroMSG_Class(QObject *parent = nullptr);

    // Shows a message without queueing it; the next rotation replaces it.
    void showNow(StatusColour colour, const QString &text);
    // Queues a message (once per text, at most MaxEntries) and shows it.
    void add(StatusColour colour, const QString &text);
    void remove(const QString &text);
    // Timer_Error's step: shows the next queued message, or hides the panel when none is left.
    void rotate();
    // A newly opened port starts with no messages of the last one: the list is emptied and the
    // panel refreshed once.
    void restart();

    bool contains(const QString &text) const;
    const QList<Entry> &entries() const { return m_entries; }
    // Index of the entry on show, -1 when none.
    int cursor() const { return m_cursor; }

    bool isShown() const { return m_shown; }
    StatusColour colour() const { return m_colour; }
    QString text() const { return m_text; }
    bool timerRunning() const { return m_timerRunning; }

    // Lets a timer (Timer_Error) drive the rotation and follow start/stop requests.
    void attachTimer(QTimer *timer);

signals:
    void panelChanged();
    void timerRunningChanged(bool running);

private:
    void setTimerRunning(bool running);
    void showPanel(StatusColour colour, const QString &text, bool shown);
    int indexOf(const QString &text) const;

    QList<Entry> m_entries;
    int m_cursor = -1;
    bool m_shown = false;
    StatusColour m_colour = StatusColour::ButtonFace;
    QString m_text;
    bool m_timerRunning = false;
};
