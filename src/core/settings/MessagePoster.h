#pragma once

#include "MessageView.h"

#include <QObject>
#include <QTimer>

#include <optional>

class Language;

// The message window's queue: any part of the program posts a message by type, text and
// colour; the window opens shortly after from a timer, so posting never blocks the exchange.
// The window only shows what this class decides.
class MessagePoster : public QObject {
    Q_OBJECT
public:
    static constexpr int OpenDelayMs = 100; // Timer_MSG_run
    static constexpr int TickMs = 100;      // Timer_MSG, one countdown step
    static constexpr int ConfigSavedCountdownMs = 3000;
    static constexpr int SpokeCount = 26;
    static constexpr quint32 Black = 0x000000;

    enum Type {
        PlainText = 4,     // the posted text as it stands
        ConfigSaved = 6,   // the loader saved the configuration; closes by itself
        TextKey = 7,       // the text of the posted key
        ProgramTooOld = 10 // the ECU needs a newer program; dismissing it ends the program
    };

    explicit MessagePoster(Language &language, QObject *parent = nullptr);

    void post(int type, const QString &textOrKey, quint32 colour = Black);

    bool isOpen() const { return m_open; }
    bool hasPending() const { return m_pending.has_value(); }
    const MessageView &current() const { return m_current; }
    int remainingMs() const { return m_remainingMs; }
    int spoke() const { return m_spoke; }

    // Steps driven by the timers; tests call them directly.
    void onOpenTimer();
    void onTick();
    // OK, the close icon or the end of the countdown.
    void dismiss();

    // Real-time pacing only; the countdown still counts 100 ms per step.
    void setIntervals(int openDelayMs, int tickMs);

signals:
    void opened(const MessageView &view);
    void countdownChanged(const QString &text, int spoke);
    void closed();
    void programEndRequested();

private:
    struct Pending {
        int type = 0;
        QString text;
        quint32 colour = Black;
    };

    MessageView buildView(const Pending &message) const;
    QString messageText(const Pending &message) const;

    Language &m_language;
    QTimer m_openTimer;
    QTimer m_tickTimer;
    std::optional<Pending> m_pending;
    MessageView m_current;
    bool m_open = false;
    int m_remainingMs = 0;
    int m_ticksLeft = 0;
    int m_spoke = 0;
    QString m_closeText;
    QString m_secondsText;
};
