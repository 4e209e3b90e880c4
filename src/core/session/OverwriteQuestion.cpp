/*
 * Holds back steps that would write a file until an exchange of signals and replies settles
 * whether they may run. whenAllowed queues a step and asks, answer and otherNameChosen move the
 * state on, and release runs the queue in order of arrival. A reply that does not fit the current
 * state is ignored.
 */
#include "session/OverwriteQuestion.h"

#include <utility>

OverwriteQuestion::OverwriteQuestion(Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_hooks(std::move(hooks)) {}

void OverwriteQuestion::whenAllowed(Step next) {
    if (m_state == State::Idle && !due()) {
        if (next)
            next();
        return;
    }
    if (next)
        m_waiting.push_back(std::move(next));
    if (m_state == State::Idle)
        ask();
}

void OverwriteQuestion::ask() {
    m_state = State::Asking;
    emit questionWanted(m_hooks.path ? m_hooks.path() : QString());
}

void OverwriteQuestion::answer(bool overwrite) {
    if (m_state != State::Asking)
        return;
    if (!overwrite) {
        m_state = State::ChoosingName;
        emit otherNameWanted();
        return;
    }
    if (m_hooks.keepNames)
        m_hooks.keepNames();
    release();
}

void OverwriteQuestion::otherNameChosen(const QString &path) {
    if (m_state != State::ChoosingName)
        return;
    if (path.isEmpty()) {
        m_waiting.clear();
        m_state = State::Idle;
        emit settled(false);
        return;
    }
    if (m_hooks.takeName)
        m_hooks.takeName(path);
    // The name chosen may be yet another car's file.
    if (due()) {
        ask();
        return;
    }
    if (m_hooks.keepNames)
        m_hooks.keepNames();
    release();
}

void OverwriteQuestion::release() {
    m_state = State::Idle;
    // The queue is emptied and the state set to Idle first, so a step that calls whenAllowed again
    // cannot alter the vector being walked.
    const std::vector<Step> steps = std::exchange(m_waiting, {});
    emit settled(true);
    for (const Step &step : steps)
        step();
}
