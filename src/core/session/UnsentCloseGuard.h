#pragma once

#include <QObject>
#include <QString>

#include <functional>

// Closing the main window while connected with edits the ECU has not got asks once: write
// them now, close anyway, or stay open. "Write now" runs the whole-configuration write and
// lets the window close only once it has gone out; a failed write keeps the program open.
// A close from outside (a signal, a newer copy) never asks.
class UnsentCloseGuard : public QObject {
    Q_OBJECT
public:
    enum class Answer { WriteNow, CloseAnyway, Cancel };
    enum class State { Idle, Asking, Writing, Approved };

    struct Hooks {
        std::function<bool()> connected;
        std::function<int()> unsentCount; // 0 while edits are sent at once
        std::function<void()> startWrite; // the whole configuration to the ECU
    };

    explicit UnsentCloseGuard(Hooks hooks, QObject *parent = nullptr);

    // The window wants to close: true when it may close now. Otherwise the question is
    // wanted (questionWanted), or already open, or the write of "write now" still runs.
    bool mayClose();
    // The user's answer to the question.
    void answer(Answer answer);
    // The whole-configuration write ended (only acted on while writing for a close).
    void writeFinished(bool ok);
    // The connection ended: a write for a close cannot finish any more.
    void connectionLost();
    // A close from outside: never ask, whatever is open.
    void approve();

    State state() const { return m_state; }
    int unsentCount() const { return m_hooks.unsentCount ? m_hooks.unsentCount() : 0; }

signals:
    void questionWanted(int unsentCount);
    // Close the window now; it will not ask again.
    void closeApproved();
    // The write of "write now" failed; the program stays open.
    void writeFailed(const QString &textKey);

private:
    bool connected() const { return m_hooks.connected && m_hooks.connected(); }
    void fail();

    Hooks m_hooks;
    State m_state = State::Idle;
};
