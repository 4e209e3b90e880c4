/*
 * Tracks what the pump test panel shows and derives its texts and colours from a single display
 * state. The show methods and reset() pass through setDisplay(), which emits the signals; requests
 * to start a test leave as signals too.
 */
#include "PumpTestState.h"

#include <algorithm>

PumpTestState::PumpTestState(QObject *parent)
    : QObject(parent) {}

void PumpTestState::setTextLookup(TextLookup lookup) {
    m_tr = std::move(lookup);
}

// The service flag is requested even without a connection; the operation needs one.
void PumpTestState::requestRun(bool connected) {
    emit serviceFlagRequested(ServiceFlag);
    if (connected)
        emit operationRequested(Operation);
}

void PumpTestState::showRunning(int pumpLevel, int pumpPressure) {
    // The gauge runs opposite to the level, and levels outside the range stop at its ends.
    m_gauge = std::clamp(GaugeMaximum - pumpLevel, 0, GaugeMaximum);
    m_pumpPressure = pumpPressure;
    // Hiding the pressure lasts for one run: repeated updates keep it hidden, and a new run shows
    // it again.
    if (m_display != Display::Running)
        m_pressureHidden = false;
    setDisplay(Display::Running);
}

void PumpTestState::showIdle() {
    setDisplay(Display::Idle);
}

void PumpTestState::showResult(bool passed) {
    setDisplay(passed ? Display::Passed : Display::Failed);
}

void PumpTestState::hidePressureLabel() {
    m_pressureHidden = true;
    emit changed();
}

void PumpTestState::setLevellingSeconds(int seconds) {
    m_levellingSeconds = seconds;
    emit changed();
}

void PumpTestState::reset() {
    m_gauge = 0;
    m_pressureHidden = false;
    setDisplay(Display::Failed);
}

QString PumpTestState::okText() const {
    switch (m_display) {
    case Display::Running:
        return m_tr(QStringLiteral("Test"));
    case Display::Passed:
        return QStringLiteral("OK");
    default:
        return QString();
    }
}

StatusColour PumpTestState::panelColour() const {
    switch (m_display) {
    case Display::Passed:
        return StatusColour::Blue;
    case Display::Failed:
        return StatusColour::Red;
    default:
        return StatusColour::ButtonFace;
    }
}

StatusColour PumpTestState::textColour() const {
    const bool result = m_display == Display::Passed || m_display == Display::Failed;
    return result ? StatusColour::White : StatusColour::Black;
}

QString PumpTestState::pressureText() const {
    return QString::number(m_pumpPressure / 100.0, 'f', 2);
}

void PumpTestState::setDisplay(Display display) {
    const bool wasRunning = running();
    m_display = display;
    // runningChanged goes out when the running state flips, ahead of changed, and both come after
    // the new state is stored.
    if (wasRunning != running())
        emit runningChanged(running());
    emit changed();
}
