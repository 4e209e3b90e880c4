/*
 * Keeps the displayed priming and dry start values in step with three sources: live temperature,
 * the settings' sensor flag and the configuration. Changes from them meet in announceDisplay,
 * which remembers what is shown and signals the display. Live replies first pass a comparison with
 * that memory. The window mode is shared state: it selects which set of bands an edit goes to and
 * whether a band is highlighted.
 */
#include "session/PrimingChannel.h"

#include "config/ConfigModel.h"
#include "config/ConfigTransmitNow.h"
#include "config/EditorLockSet.h"
#include "link/LiveDataDecoder.h"
#include "session/ConfigChannel.h"
#include "settings/Settings_Class.h"

PrimingChannel::PrimingChannel(ConfigChannel &config, LiveDataDecoder &liveData,
                               Settings_Class &settings, QObject *parent)
    : QObject(parent)
    , m_config(config)
    , m_liveData(liveData)
    , m_settings(settings) {
    // Every live reply is decoded, but the editors and the window are refreshed only when
    // what they show moves.
    connect(&liveData, &LiveDataDecoder::decoded, this, [this] {
        // The new temperature must be stored before shown() is called, since the band and both
        // band values are worked out from it.
        m_aux1Tenths = m_liveData.data().aux1Temp;
        if (shown() != m_lastShown)
            announceDisplay();
    });
    settings.follow(&Settings_Class::TempAUX1_OK, this,
                    [this](bool usable) { onSensorChanged(usable); });
    // Switching dry start off closes its window and disables its button.
    connect(&config.model(), &ConfigModel::changed, this, [this] {
        // The mode holds the numeric value of the kind, so this test is false for a closed window
        // (0) and for the priming window.
        if (m_windowMode == int(Kind::DryStart) && !m_config.record().PG_Dry_Start_ON)
            closeWindow();
        announceDisplay();
    });
    connect(&config.locks(), &EditorLockSet::changed, this, &PrimingChannel::announceDisplay);
}

void PrimingChannel::announceDisplay() {
    // Remembered before the signal, so that a live reply is compared with what was last announced.
    m_lastShown = shown();
    emit displayChanged();
}

const Configuration_Class &PrimingChannel::record() const {
    return m_config.record();
}

bool PrimingChannel::sensorUsable() const {
    return m_settings.TempAUX1_OK;
}

int PrimingChannel::Band_Value(Kind kind) const {
    return PrimingBands::bandValue(kind, m_config.record(), sensorUsable(), m_aux1Tenths);
}

void PrimingChannel::onSensorChanged(bool usable) {
    if (!usable)
        closeWindow();
    announceDisplay();
}

bool PrimingChannel::openWindow(Kind kind) {
    const bool allowed = kind == Kind::Priming ? primingButtonEnabled() : dryStartButtonEnabled();
    // An open window is closed even when the new kind is then refused. Going from one mode to the
    // other therefore signals 0 first and the new mode after it.
    closeWindow();
    if (!allowed)
        return false;
    m_windowMode = int(kind);
    emit windowModeChanged(m_windowMode);
    announceDisplay();
    return true;
}

void PrimingChannel::closeWindow() {
    if (m_windowMode == 0)
        return;
    m_windowMode = 0;
    emit windowModeChanged(0);
}

int PrimingChannel::highlightedBand() const {
    return m_windowMode != 0 && sensorUsable() ? currentBand() : 0;
}

int PrimingChannel::setBandValue(int band, int value) {
    // With no window open, or a band outside the valid range, the value is handed back unchanged
    // and nothing is stored or sent.
    if (m_windowMode == 0 || band < 1 || band > PrimingBands::Count)
        return value;
    const Kind kind = Kind(m_windowMode);
    m_config.model().edit(
        [&](Configuration_Class &c) { PrimingBands::setValue(kind, band, value, c); });
    m_config.transmitNow().Transmit_Change(PrimingBands::code(kind, band));
    // Read back from the record rather than returned as typed, so the caller gets what was really
    // stored.
    return PrimingBands::value(kind, band, m_config.record());
}

bool PrimingChannel::dryStartButtonEnabled() const {
    return m_config.record().PG_Dry_Start_ON && sensorUsable();
}

bool PrimingChannel::dryStartEditorEnabled() const {
    return m_config.record().PG_Dry_Start_ON && !sensorUsable();
}

std::optional<int> PrimingChannel::primingShown() const {
    if (primingEditorEnabled() && !m_config.locks().isLocked(PrimingParam))
        return std::nullopt;
    const int reported = ECU_Priming_Time();
    // A reported time wins over the band value: with 3 reported and 2 in the band, 3 is shown. A
    // report of 0 counts as none, and the band value is used.
    return reported != 0 ? reported : Band_Value(Kind::Priming);
}

std::optional<int> PrimingChannel::dryStartShown() const {
    if (dryStartEditorEnabled())
        return std::nullopt;
    return Band_Value(Kind::DryStart);
}
