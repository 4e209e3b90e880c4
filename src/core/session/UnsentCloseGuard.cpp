/*
 * Holds back a window close while edits are unsent, as a small state machine. mayClose() goes from
 * Idle to Asking, answer() leads on to Writing, Approved or back to Idle, and writeFinished() or
 * connectionLost() ends the write. Calls that do not fit the current state are ignored.
 */
#include "session/UnsentCloseGuard.h"

namespace {
const QString WriteFailed = QStringLiteral("Error_CFG_Transmitt");
} // namespace

UnsentCloseGuard::UnsentCloseGuard(Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_hooks(std::move(hooks)) {}

bool UnsentCloseGuard::mayClose() {
    switch (m_state) {
    case State::Approved:
        return true;
    case State::Asking:
    case State::Writing:
        return false; // the question is open, or the write it asked for still runs
    case State::Idle:
        break;
    }
    // Without a connection nothing could be written; the marks stay for the next file save.
    const int unsent = unsentCount();
    if (!connected() || unsent == 0)
        return true;
    m_state = State::Asking;
    emit questionWanted(unsent);
    return false;
}

void UnsentCloseGuard::answer(Answer answer) {
    if (m_state != State::Asking)
        return;
    switch (answer) {
    case Answer::Cancel:
        m_state = State::Idle;
        return;
    case Answer::CloseAnyway:
        approve();
        emit closeApproved();
        return;
    case Answer::WriteNow:
        break;
    }
    if (unsentCount() == 0) { // written meanwhile
        approve();
        emit closeApproved();
        return;
    }
    if (!connected()) {
        fail();
        return;
    }
    // Set before the hook runs: a write that ends at once calls writeFinished(), which ignores
    // results outside Writing.
    m_state = State::Writing;
    if (m_hooks.startWrite)
        m_hooks.startWrite();
}

void UnsentCloseGuard::writeFinished(bool ok) {
    if (m_state != State::Writing)
        return;
    if (!ok) {
        fail();
        return;
    }
    approve();
    emit closeApproved();
}

void UnsentCloseGuard::connectionLost() {
    if (m_state == State::Writing)
        fail();
}

// Emits nothing itself, so answer() and writeFinished() add closeApproved(). No method leaves
// Approved again.
void UnsentCloseGuard::approve() {
    m_state = State::Approved;
}

// Idle comes before the signal, so a later close attempt is judged afresh and can ask again.
void UnsentCloseGuard::fail() {
    m_state = State::Idle;
    emit writeFailed(WriteFailed);
}
