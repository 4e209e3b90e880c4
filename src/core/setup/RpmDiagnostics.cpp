/*
 * Keeps the threshold level that the user clicks or a script sweep walks, and collects a speed
 * sample per threshold index. startStop() requests the search script, which calls back through the
 * handlers set in install(): actions raise or restore the level, the condition reports the upper
 * limit, and live data fills the samples in between. m_startDown marks the sweep from Start until
 * the end action or a lost connection clears it.
 */
#include "RpmDiagnostics.h"

#include "config/ConfigModel.h"
#include "config/ConfigTransmitNow.h"
#include "link/ScriptCodes.h"
#include "link/ScriptEngine.h"
#include "settings/Settings_Class.h"

#include <algorithm>

namespace {
constexpr int DividerParameter = 94;
constexpr int SensitivityParameter = 70;
} // namespace

RpmDiagnostics::RpmDiagnostics(const SetupParts &parts, ConfigTransmitNow &transmit,
                               Settings_Class &settings, QObject *parent)
    : QObject(parent)
    , m_parts(parts)
    , m_transmit(transmit)
    , m_settings(settings) {}

void RpmDiagnostics::install() {
    ScriptEngine &engine = m_parts.engine;
    for (int code : {ScriptAction::SensitivityUp, ScriptAction::SensitivityFromTab,
                     ScriptAction::SensitivityEnd})
        engine.setAction(code, [this, code] { action(code); });
    engine.setCondition(ScriptCondition::SensitivityAtLimit, [this] { return atLimit(); });
    // The end step can be entered as an operation of its own or through its chain, so the same
    // handler is registered for both and the wait notice appears either way.
    const auto showWait = [this] {
        m_waitVisible = true;
        emit changed();
    };
    engine.setOperation(ScriptOperation::SensitivityFinal, showWait);
    engine.setChainPrelude(ScriptChain::SensitivityFinal, showWait);
}

int RpmDiagnostics::sensitiv() const {
    return m_parts.model.record().RPM_Sensitiv;
}

void RpmDiagnostics::setSensitiv(int level) {
    m_parts.model.set(&Configuration_Class::RPM_Sensitiv, level);
}

void RpmDiagnostics::open() {
    if (m_open)
        return;
    m_open = true;
    // Only the working level is clamped; the configuration keeps its value. The index comes from
    // the unclamped threshold, and below 5 it stays at the last one.
    m_level = std::clamp(sensitiv(), RpmLevels::Lowest, RpmLevels::Highest);
    m_index = RpmLevels::Level_Index(sensitiv(), m_index);
    m_shown = m_index;
    emit changed();
    emit samplesChanged();
}

void RpmDiagnostics::close() {
    if (!m_open)
        return;
    // A sweep must not leave the car at a swept threshold: the end step puts the old one back.
    if (m_startDown && m_parts.connected())
        m_parts.engine.setRequestedOperation(ScriptOperation::SensitivityFinal);
    m_open = false;
    emit changed();
}

void RpmDiagnostics::setStartDown(bool down) {
    if (m_startDown == down)
        return;
    m_startDown = down;
    emit sweepingChanged(down);
}

void RpmDiagnostics::startStop() {
    // Stop only requests the end step. m_startDown stays set until SensitivityEnd runs, so live
    // replies are still sampled until then.
    if (m_startDown) {
        m_parts.engine.setRequestedOperation(ScriptOperation::SensitivityFinal);
        return;
    }
    if (!m_parts.connected())
        return;
    // Must be taken before the script moves the threshold, since SensitivityFromTab puts this
    // value back.
    m_levelBefore = sensitiv();
    m_level = RpmLevels::Lowest;
    m_waitVisible = true;
    setStartDown(true);
    m_parts.engine.setRequestedOperation(ScriptOperation::SensitivitySearch);
    emit changed();
}

void RpmDiagnostics::clickLevel(bool up) {
    m_level = up ? RpmLevels::stepUp(m_level) : RpmLevels::stepDown(m_level);
    setSensitiv(m_level);
    m_transmit.Transmit_Change_Always(SensitivityParameter);
    emit changed();
}

void RpmDiagnostics::choosePrescaler(const QString &text) {
    // An unknown text leaves the record alone, but changed() is still emitted so that a view can
    // show the stored divider again.
    if (m_parts.dividers.contains(text))
        m_parts.model.set(&Configuration_Class::RPM_Divider, text);
    m_transmit.Transmit_Change_Always(DividerParameter);
    emit changed();
}

int RpmDiagnostics::changeTime() const {
    return std::clamp(m_settings.RPM_Change_Time, 0, MaxChangeTime);
}

void RpmDiagnostics::setChangeTime(int seconds) {
    m_settings.set(&Settings_Class::RPM_Change_Time, std::clamp(seconds, 0, MaxChangeTime));
    emit changed();
}

void RpmDiagnostics::onLiveData() {
    if (!m_startDown) {
        if (m_open)
            emit changed();
        return;
    }
    m_index = RpmLevels::Level_Index(sensitiv(), m_index);
    // Index 0 means no threshold of 5 or more has been seen yet and has no slot. A threshold of
    // 120 gives index 12, stored at [11]; a negative speed is stored as 0.
    if (m_index >= 1)
        m_samples[size_t(m_index - 1)] = std::max(0, m_parts.rpm());
    m_shown = m_index;
    emit samplesChanged();
    emit changed();
}

void RpmDiagnostics::onConnectionLost() {
    m_waitVisible = false;
    // Cleared before closeRequested, so a close() made in answer does not request the end step.
    setStartDown(false);
    if (m_open)
        emit closeRequested();
    emit changed();
}

void RpmDiagnostics::action(int code) {
    switch (code) {
    case ScriptAction::SensitivityUp:
        // The sweep goes 290, 300, 350 and so on, and the cap keeps it from passing 2000.
        m_level = std::min(RpmLevels::Highest, m_level + RpmLevels::sweepStep(m_level));
        setSensitiv(m_level);
        break;
    case ScriptAction::SensitivityFromTab:
        m_level = m_levelBefore;
        setSensitiv(m_level);
        break;
    case ScriptAction::SensitivityEnd:
        m_waitVisible = false;
        setStartDown(false);
        m_shown = RpmLevels::SampleCount;
        emit samplesChanged();
        break;
    default:
        return;
    }
    emit changed();
}

// Asking the condition also hides the wait notice that Start put up.
bool RpmDiagnostics::atLimit() {
    m_waitVisible = false;
    emit changed();
    return m_level >= RpmLevels::Highest;
}
