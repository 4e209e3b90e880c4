/*
 * Splits the live data's mode byte into a work mode and a CPU clock bit and passes mode changes on
 * to the panel, the lamps and the force-gas buttons. update() handles the clock first, then calls
 * showMode() if the mode differs, and in gas mode also refreshes the buttons from the gas mask.
 */
#include "WorkModeDisplay.h"

#include "dashboard/ForceGasButtons.h"
#include "dashboard/SwitchLamps.h"

WorkModeDisplay::WorkModeDisplay(ForceGasButtons &forceGas, SwitchLamps &lamps, QObject *parent)
    : QObject(parent)
    , m_forceGas(forceGas)
    , m_lamps(lamps) {}

void WorkModeDisplay::update(quint8 modeByte, quint8 gasMask, bool connected) {
    const bool clockHigh = modeByte & CpuClockBit;
    // The first reply counts as a change even if the bit equals the stored default, since the
    // shown text leaves "0" either way.
    const bool clockChanged = !m_seenReply || clockHigh != m_cpuClockHigh;
    m_cpuClockHigh = clockHigh;
    m_seenReply = true;
    if (clockChanged)
        emit cpuClockChanged();
    // A byte of 0x84 gives mode 4, Gas, with the clock bit set.
    const int mode = modeByte & ModeMask;
    if (mode != m_mode)
        showMode(mode, connected);
    // Gas mode refreshes the buttons on every reply, because the mask can change while the mode
    // does not. This is why showMode() leaves them alone for Gas.
    if (m_mode != Gas)
        return;
    if (connected)
        m_forceGas.mirrorGasMask(gasMask);
    else
        m_forceGas.releaseAll();
}

void WorkModeDisplay::reset() {
    // Saved before the flag is cleared: the clock text changes only if a reply had replaced the
    // "0".
    const bool clockShown = m_seenReply;
    m_seenReply = false;
    m_cpuClockHigh = false;
    m_mode = Automat;
    m_textKey = QStringLiteral("Automat");
    m_colour = StatusColour::Aqua;
    m_forceGas.releaseAll();
    m_lamps.reset();
    emit panelChanged();
    if (clockShown)
        emit cpuClockChanged();
}

QString WorkModeDisplay::cpuClockText() const {
    if (!m_seenReply)
        return QStringLiteral("0");
    return m_cpuClockHigh ? QStringLiteral("8") : QStringLiteral("64");
}

void WorkModeDisplay::showMode(int mode, bool connected) {
    // Stored before the signals go out, so their slots already read the new mode.
    m_mode = mode;
    switch (mode) {
    case Petrol:
        m_textKey = QStringLiteral("Petrol");
        m_colour = StatusColour::Yellow;
        m_forceGas.releaseAll();
        m_forceGas.setControlsEnabled(connected);
        emit enableEcuControlsRequested();
        break;
    case Automat:
        m_textKey = QStringLiteral("Automat");
        m_colour = StatusColour::Aqua;
        m_forceGas.releaseAll();
        m_forceGas.setControlsEnabled(false);
        break;
    case Gas:
        m_textKey = QStringLiteral("Gas");
        m_colour = StatusColour::Lime;
        break;
    default:
        // Unknown modes are remembered but leave the panel and the lamps as they were.
        emit modeChanged(mode);
        return;
    }
    m_lamps.setMode(mode);
    emit panelChanged();
    emit modeChanged(mode);
}
