/*
 * Keeps the wizard's current page and works out, from the live connection and engine state, which
 * way it may turn. back() and next() use the same tests the getters report, then go through
 * showPage(), which on the write page requests the write and starts the timer. The running timer
 * is itself the waiting flag that locks the buttons. changed() is emitted after the fields are
 * set, so listeners can read the getters at once.
 */
#include "setup/StepByStep.h"

StepByStep::StepByStep(Parts parts, QObject *parent)
    : QObject(parent)
    , m_parts(std::move(parts)) {
    m_timer.setInterval(TickMs);
    connect(&m_timer, &QTimer::timeout, this, &StepByStep::onTick);
}

StepByStep::Range StepByStep::allowedRange(bool connected, bool engineRunning) {
    if (connected && engineRunning)
        return {2, LastPage};
    return {FirstPage, FirstPage};
}

StepByStep::Range StepByStep::range() const {
    return allowedRange(m_parts.connected(), m_parts.engineRunning());
}

// Derived from the state at every moment, so a stalled or restarted engine never leaves a
// button leading outside the pages.
bool StepByStep::backEnabled() const {
    // If the engine stops on page 5, the range becomes 1 to 1: Back still works (5 > 1) and Next
    // is off.
    return !waiting() && m_page > range().first;
}

bool StepByStep::nextEnabled() const {
    return !waiting() && m_page < range().last;
}

StepByStep::EnginePanel StepByStep::enginePanel() const {
    if (!m_parts.connected())
        return {EngineLook::AsConnection, QStringLiteral("Error_Engine_off")};
    if (m_parts.engineRunning())
        return {EngineLook::Running, QStringLiteral("Error_Engine_on")};
    return {EngineLook::Stopped, QStringLiteral("Error_Engine_off")};
}

void StepByStep::open() {
    m_open = true;
    m_timer.stop();
    m_page = range().first;
    emit opened();
    emit changed();
}

void StepByStep::close() {
    if (!m_open)
        return;
    m_open = false;
    // A write already requested finishes on its own.
    m_timer.stop();
    emit closed();
    emit changed();
}

void StepByStep::back() {
    if (backEnabled())
        showPage(m_page - 1);
}

void StepByStep::next() {
    if (nextEnabled())
        showPage(m_page + 1);
}

void StepByStep::showPage(int page) {
    m_timer.stop();
    m_page = page;
    if (m_page == WritePage) {
        if (m_parts.connected())
            m_parts.writeConfiguration();
        m_countdown = WaitSeconds;
        m_timer.start();
    }
    emit changed();
}

void StepByStep::onEngineRunningChanged() {
    if (m_open)
        emit changed();
}

void StepByStep::onConnectionLost() {
    if (!m_open)
        return;
    m_timer.stop();
    m_page = FirstPage;
    emit changed();
}

void StepByStep::onPumpTestStarted() {
    close();
}

void StepByStep::onTick() {
    // The count goes 5, 4 ... 0 and the tick after 0 stops the timer, so six ticks pass before
    // waiting() ends.
    if (m_countdown > 0)
        --m_countdown;
    else
        m_timer.stop();
    emit changed();
}
