#include "session/ScopeChannel.h"

#include "session/EcuChannel.h"
#include "settings/Language.h"
#include "settings/MessagePoster.h"
#include "settings/Settings_Class.h"

ScopeChannel::ScopeChannel(EcuChannel &ecu, Settings_Class &settings, Language &language,
                           MessagePoster &messages, QObject *parent)
    : QObject(parent)
    , m_settings(settings) {
    m_model.setTexts([&language](const QString &key) { return language.text(key); });
    m_model.setMessages([&messages](int type, const QString &text) { messages.post(type, text); });
    m_model.setFileChosenHook([&settings](const OscilloscopeModel::FileSettings files) {
        settings.set(&Settings_Class::OSC_File_Path, files.folder);
        settings.set(&Settings_Class::OSC_File_Name, files.name);
        if (!settings.write(Settings_Class::OscPathKeys))
            qWarning("Settings not saved: %s", qPrintable(settings.errorString()));
    });
    connect(&m_model, &OscilloscopeModel::viewEdited, this, [this] {
        // Each field stored is a change of the settings; the view is whole only at the end.
        m_storing = true;
        m_model.view().storeIn(m_settings);
        m_storing = false;
    });
    const LiveDataDecoder &decoder = ecu.connection().liveData();
    connect(&decoder, &LiveDataDecoder::decoded, this,
            [this, &decoder] { m_model.onLiveData(decoder.data(), m_settings.TempAUX1_OK); });
    connect(&ecu, &EcuChannel::ecuControlsRequested, &m_model, &OscilloscopeModel::setEcuControls);
    // Until the first connection, as the window's ECU controls.
    m_model.setEcuControls(false);
    // A load or the Default button changes the view from outside.
    connect(&settings, &Settings_Class::changed, this, &ScopeChannel::applySettings);
    applySettings();
}

void ScopeChannel::applySettings() {
    if (m_storing)
        return;
    m_model.setFileSettings({m_settings.OSC_File_Path, m_settings.OSC_File_Name});
    const TraceViewSettings view =
        TraceViewSettings::fromSettings(m_settings, m_model.scale().rows());
    // Slot 2's flags start as slot 1's once, at start-up.
    if (!m_started || !(view == m_model.view()))
        m_model.applyView(view, !m_started);
    m_started = true;
}
