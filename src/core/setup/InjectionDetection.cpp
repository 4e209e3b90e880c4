/*
 * Carries one detection from request to self-closing window. open() resets the state and requests
 * the script operation; receive events then move the running light until showResult() starts the
 * timer, whose ticks count down and finally call close(). An active timer marks the second phase
 * and stops the light. Closing leaves a pending read, which a later main window activation turns
 * into a request once an ECU is connected.
 */
#include "InjectionDetection.h"

#include "config/ConfigModel.h"
#include "link/Command.h"
#include "link/CommandSet.h"
#include "link/ScriptCodes.h"
#include "link/ScriptEngine.h"

namespace {
constexpr int WaitSpokes = 21;
}

InjectionDetection::InjectionDetection(const SetupParts &parts, QObject *parent)
    : QObject(parent)
    , m_parts(parts) {
    connect(&m_timer, &QTimer::timeout, this, &InjectionDetection::onTimerTick);
}

void InjectionDetection::install() {
    m_parts.engine.setAction(ScriptAction::ShowDetection, [this] { showResult(); });
}

void InjectionDetection::open(Owner owner) {
    m_owner = owner;
    m_open = true;
    m_waiting = false;
    m_parts.engine.clearDataSaved();
    m_waitStep = 0;
    m_blinkStep = -1;
    m_timer.setInterval(m_timing.tickMs);
    for (SetupPanelColour &c : m_colours)
        c = SetupPanelColour::Neutral;
    m_countdownVisible = false;
    m_countdown = CountdownStart;
    // Start.
    m_waiting = true;
    m_timer.stop();
    m_parts.commands.ServiceFlags |= Command::InjectionDetection;
    m_parts.engine.setRequestedOperation(ScriptOperation::InjectionDetection);
    emit changed();
}

void InjectionDetection::close() {
    if (!m_open)
        return;
    m_open = false;
    m_pendingRead = true;
    m_waiting = false;
    m_timer.stop();
    m_countdownVisible = false;
    emit changed();
    emit closed(m_owner);
}

void InjectionDetection::onMainWindowActivated() {
    if (!m_pendingRead || !m_parts.connected())
        return;
    m_pendingRead = false;
    m_parts.engine.setRequestedOperation(ScriptOperation::ReadConfiguration);
}

void InjectionDetection::onReceiveEvent() {
    if (!m_waiting)
        return;
    m_waitStep = (m_waitStep + 1) % WaitSpokes;
    if (!m_timer.isActive()) {
        // The running light: steps 1, 2, 3 over the three panels.
        if (m_blinkStep > 2)
            m_blinkStep = 0;
        // Starting from -1, the first event gives step 0, which shows all three panels in the
        // plain running colour. Later events give 1, 2, 3 and then 1 again, because 3 is set back
        // to 0 before the increment.
        ++m_blinkStep;
        for (int p = 0; p < PanelCount; ++p)
            m_colours[p] =
                p + 1 == m_blinkStep ? SetupPanelColour::RunningOn : SetupPanelColour::Running;
    }
    emit changed();
}

void InjectionDetection::showResult() {
    m_parts.engine.clearDataSaved();
    // Closed during the detection: the script finishes without the window.
    if (!m_open)
        return;
    const Configuration_Class &c = m_parts.model.record();
    // MonoInject is tested first, so it decides even when NoSequentInject is set too.
    const PanelIndex found = c.MonoInject ? Mono : c.NoSequentInject ? NoSequent : Sequent;
    for (int p = 0; p < PanelCount; ++p)
        m_colours[p] = p == found ? SetupPanelColour::Success : SetupPanelColour::Neutral;
    m_countdownVisible = true;
    m_countdown = CountdownStart;
    // The previous countdown left this set; without the reset the first tick would close the
    // window at once.
    m_closing = false;
    m_timer.start(m_timing.tickMs);
    emit changed();
}

void InjectionDetection::onTimerTick() {
    if (m_closing) {
        close();
        return;
    }
    // With the default timing the ticks show 2, 1 and 0 a second apart, and the shorter last
    // interval then closes the window 3.5 s after the result.
    --m_countdown;
    if (m_countdown < 1) {
        m_closing = true;
        m_timer.setInterval(m_timing.closeMs);
    }
    emit changed();
}
