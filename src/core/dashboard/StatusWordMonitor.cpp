/*
 * Compares each reply's status word with the one kept in m_last and turns the bits that differ
 * into messages, pump displays and signals. update() is the entry point: it works out the changed
 * and the risen bits, hands engine, pressure and pump bits to their handlers and treats the others
 * itself. The first comparison is against InitialWord, so a first reply of 0x0003 reports nothing.
 */
#include "StatusWordMonitor.h"

#include "dashboard/ForceGasButtons.h"
#include "dashboard/KestroMSG_Class.h"
#include "dashboard/PumpTestState.h"

// The three objects are held by reference and not owned, so they must outlive the monitor.
StatusWordMonitor::StatusWordMonitor(KestroMSG_Class &messages, ForceGasButtons &forceGas,
                                     PumpTestState &pump, QObject *parent)
    : QObject(parent)
    , m_messages(messages)
    , m_forceGas(forceGas)
    , m_pump(pump) {}

void StatusWordMonitor::setTextLookup(TextLookup lookup) {
    // Messages are added and removed by their looked-up text, so a lookup swapped in between can
    // hand remove() a different string than add() got. An empty function would throw at the next
    // text() call.
    m_tr = std::move(lookup);
}

void StatusWordMonitor::update(const Reply &reply) {
    const quint16 w = reply.word;
    // Stands before the test for changes because level and pressure move while the word stays the
    // same; the running display needs them from every reply.
    if (w & (PumpTestStart | PumpLevelling))
        m_pump.showRunning(reply.pumpLevel, reply.pumpPressure);
    // From 0x0003 to 0x0009, changed is 0x000A and risen is 0x0008: pressure is no longer normal,
    // and data has just been stored.
    const quint16 changed = w ^ m_last;
    if (changed & EngineRunning)
        emit engineRunningChanged(w & EngineRunning);
    if (changed == 0)
        return;
    const quint16 risen = changed & w;

    if (changed & EngineRunning)
        handleEngine(w & EngineRunning);
    if (changed & PressureNormal)
        handlePressure(w);
    if (changed & NeedIdle) {
        if (w & NeedIdle)
            m_messages.add(StatusColour::Red, text("Error_Not_Save_Data"));
        else
            m_messages.remove(text("Error_Not_Save_Data"));
    }
    // Acts on the rise alone, so a bit that stays set over many replies gives one message and one
    // signal.
    if (risen & DataStored) {
        m_messages.remove(text("Error_Transmission"));
        m_messages.showNow(StatusColour::Lime, text("Error_Save_Data"));
        emit dataSavedReported();
    }
    handlePump(w, changed, risen, reply);
    if (changed & GasPumpOn) {
        if (w & GasPumpOn)
            m_messages.showNow(StatusColour::Lime, text("Error_Gas_Pump_ON"));
        else
            m_messages.showNow(StatusColour::Aqua, text("Error_Gas_Pump_OFF"));
    }
    if (changed & PressureDrop) {
        if (w & PressureDrop)
            m_messages.add(StatusColour::Red, text("Error_Pressure_Drop"));
        else
            m_messages.remove(text("Error_Pressure_Drop"));
    }
    if (risen & SensitivitySet) {
        m_messages.showNow(StatusColour::Lime, text("Error_Sensitivity"));
        emit sensitivityEventReported();
    }
    // Stored last, so a directly connected slot that calls lastWord() during update() still gets
    // the previous word.
    m_last = w;
}

void StatusWordMonitor::handleEngine(bool running) {
    if (running) {
        m_messages.remove(text("Error_Engine_off"));
        m_messages.showNow(StatusColour::Lime, text("Error_Engine_on"));
    } else {
        m_messages.add(StatusColour::Red, text("Error_Engine_off"));
    }
    m_forceGas.setControlsEnabled(running);
}

void StatusWordMonitor::handlePressure(quint16 word) {
    // The normal bit is tested first and outranks PressureHigh. With both clear the pressure
    // counts as low, as there is no bit of its own for that.
    if (word & PressureNormal) {
        m_messages.remove(text("Error_High_pressure"));
        m_messages.remove(text("Error_Low_pressure"));
        m_messages.showNow(StatusColour::Lime, text("Error_Normal_pressure"));
    } else if (word & PressureHigh) {
        m_messages.add(StatusColour::Red, text("Error_High_pressure"));
    } else {
        m_messages.add(StatusColour::Red, text("Error_Low_pressure"));
    }
    m_forceGas.setControlsEnabled(word & PressureNormal);
}

void StatusWordMonitor::handlePump(quint16 word, quint16 changed, quint16 risen,
                                   const Reply &reply) {
    if (risen & PumpTestStart) {
        m_pump.showRunning(reply.pumpLevel, reply.pumpPressure);
        emit pumpTestStarted();
    }
    if (changed & PumpTestDone) {
        // The verdict is read from the same word: 0x0600 shows a pass, 0x0200 a failure. It comes
        // after the showRunning() calls, so a reply that carries start and done together ends on
        // the result.
        if (word & PumpTestDone) {
            m_pump.showResult(word & PumpTestPassed);
            emit enableEcuControlsRequested();
        } else if (word & GasPumpOn) {
            m_pump.showIdle();
        }
    }
    if (risen & PumpLabelHidden)
        m_pump.hidePressureLabel();
    // Taken once, when levelling begins: a pumpLevel of 30 in that reply gives 60 seconds.
    if (risen & PumpLevelling)
        m_pump.setLevellingSeconds(reply.pumpLevel * 2);
}

QString StatusWordMonitor::text(const char *key) const {
    return m_tr(QString::fromLatin1(key));
}
