/*
 * Connects the ECU channel with the dashboard, the message display and the indicator windows.
 * Decoded live data goes through onDecoded() to the dashboard and then out as liveDataShown, while
 * the dashboard's requests travel back to the engine and its command set. Configuration and
 * settings changes arrive through followConfiguration() and followSettings(), which also fill the
 * page options that generalValues() uses. wireTexts() supplies the lookup that turns status keys
 * into shown texts.
 */
#include "session/DashboardChannel.h"

#include "config/ConfigModel.h"
#include "config/Key_Store.h"
#include "link/ScriptCodes.h"
#include "session/EcuChannel.h"
#include "settings/Language.h"
#include "settings/Settings_Class.h"

namespace {
// PG_Yellow_Wire's function that drives the gas increaser.
constexpr int YellowWireIncreaser = 2;

StatusColour colourOf(ColourRole role) {
    switch (role) {
    case ColourRole::Good:
        return StatusColour::Lime;
    case ColourRole::Failed:
        return StatusColour::Red;
    case ColourRole::Busy:
        return StatusColour::Blue;
    case ColourRole::Notice:
        return StatusColour::Aqua;
    default:
        return StatusColour::ButtonFace;
    }
}
} // namespace

DashboardChannel::DashboardChannel(EcuChannel &ecu, QObject *parent)
    : QObject(parent)
    , m_ecu(ecu)
    , m_dashboard(m_messages) {
    EcuConnection &connection = ecu.connection();
    connect(&connection.liveData(), &LiveDataDecoder::decoded, this, &DashboardChannel::onDecoded);
    connect(&connection, &EcuConnection::connectedChanged, &m_dashboard, &Dashboard::setConnected);
    connect(&ecu, &EcuChannel::ecuControlsRequested, &m_dashboard,
            &Dashboard::setEcuControlsEnabled);
    connect(&m_dashboard, &Dashboard::enableEcuControlsRequested, &ecu,
            &EcuChannel::refreshEcuControls);
    connect(&ecu.link(), &EcuLink::portOpened, &m_messages, &KestroMSG_Class::restart);
    wireEngine();
    wireStatusTexts();
    wireIndicators();
}

void DashboardChannel::wireTexts(const Language &language) {
    // Holds the language by reference, so it must outlive this channel and the objects given the
    // lookup; each call asks it afresh for the text.
    m_tr = [&language](const QString &key) { return language.text(key); };
    m_dashboard.setTextLookup(m_tr);
    m_pageOptions.tr = m_tr;
    m_indicators.setTextLookup(m_tr);
}

// Built anew on each call from the latest decoded data and the current page options, so nothing
// here needs refreshing when either changes.
GeneralPageValues DashboardChannel::generalValues() const {
    return GeneralPageValues::fromLiveData(m_ecu.connection().liveData().data(), m_pageOptions);
}

void DashboardChannel::followConfiguration(ConfigModel &model) {
    model.follow(this, [this](const Configuration_Class &c) {
        m_pageOptions.dualInjection = c.DIS_Active_ON;
        m_pageOptions.increaserWire = c.PG_Yellow_Wire == YellowWireIncreaser;
        m_pageOptions.ecuTempShown = c.ruleHolds(FirmwareRule::Rule_20);
        m_pageOptions.injectorLoadShown = c.ruleHolds(FirmwareRule::Rule_27);
        m_dashboard.setCylinders(c.Inject_Num, c.DIS_Active_ON, true);
        ForceGasButtons &forceGas = m_dashboard.forceGas();
        forceGas.setMonoInjection(c.MonoInject);
        // Without DIS an empty function is set, which replaces a translator left by an earlier
        // configuration.
        forceGas.setMaskTranslator(c.DIS_Active_ON
                                       ? ForceGasButtons::gasInjectorTranslator(c.DIS_GI)
                                       : std::function<quint8(quint8)>());
        // The flag is the inverse of Petrol_Pass_ON, so equal values mean it is out of date. With
        // both true, it turns false, the averaging setting is switched off and the signal goes
        // out. When Petrol_Pass_ON is cleared again, averaging is allowed once more but the
        // setting is not switched back on.
        if (c.Petrol_Pass_ON == m_averagingAllowed) {
            m_averagingAllowed = !c.Petrol_Pass_ON;
            if (!m_averagingAllowed && m_settings)
                m_settings->set(&Settings_Class::GEN_Averaging, false);
            emit averagingAllowedChanged(m_averagingAllowed);
        }
        // Another sensor type starts the lambda histories afresh on its own scale.
        if (c.Lambda_Type != m_lambdaType) {
            // The type is remembered so that a configuration change elsewhere does not set the
            // scale again and lose the histories.
            m_lambdaType = c.Lambda_Type;
            m_dashboard.setLambdaScale(c.Lambda_Scale);
        }
        // The last count is kept so that listeners hear of a change and not of every configuration
        // update.
        if (c.Inject_Num != m_cylinders) {
            m_cylinders = c.Inject_Num;
            emit cylindersChanged(m_cylinders);
        }
        if (c.Lambda_ON != m_dashboard.lambdaOn()) {
            m_dashboard.setLambdaOn(c.Lambda_ON);
            emit lambdaOnChanged(c.Lambda_ON);
        }
    });
}

void DashboardChannel::followSettings(Settings_Class &settings) {
    settings.follow(&Settings_Class::TempAUX1_OK, this,
                    [this](bool usable) { m_pageOptions.aux1Usable = usable; });
    // Kept as a plain pointer and not owned. The averaging rule and reopenIndicators() check it
    // for null because they can run before this call.
    m_settings = &settings;
    settings.follow(&Settings_Class::ICO_Disp_OffSet, this,
                    [this](int offset) { m_indicators.setOffset(offset); });
    // The indicator windows write their own keys into the store they are handed; reading them back
    // happens in reopenIndicators().
    settings.addSection(
        {Settings_Class::IndicatorKeys, nullptr, nullptr,
         [this](Key_Store &store, const auto &) { m_indicators.writeKeys(store); }});
    // A failed removal is only logged. The pointer needs no check here, as it was set above before
    // this function could be called.
    m_indicators.setKeyRemover([this](const QStringList &keys) {
        if (!m_settings->removeKeys(keys))
            qWarning("Indicator window keys not removed: %s",
                     qPrintable(m_settings->errorString()));
    });
}

void DashboardChannel::wireIndicators() {
    // The engine decides when the stored windows come back, by running this action.
    m_ecu.engine().setAction(ScriptAction::ReopenIndicators, [this] { reopenIndicators(); });
    // A broken AUX1 sensor leaves nothing true to show in the temperature window.
    connect(&m_dashboard.errors(), &ErrorStatus::TempAUX1_OKChanged, this, [this](bool ok) {
        if (!ok)
            m_indicators.close(IndicatorWindows::TempAux1);
    });
}

void DashboardChannel::reopenIndicators() {
    if (!m_settings)
        return;
    Key_Store store(m_settings->codePage());
    // If the settings file cannot be opened, the indicator windows stay as they are.
    if (!store.Store_Open(m_settings->settingsPath()))
        return;
    // The places are copied into a map first, so the store is already closed when restore() brings
    // the windows back.
    const QMap<int, IndicatorPlace> stored = IndicatorWindows::readKeys(store);
    store.Store_Close();
    m_indicators.restore(stored);
}

void DashboardChannel::onDecoded() {
    // Set before the dashboard and the liveDataShown listeners run, so a command they trigger
    // starts from this frame's mode.
    const LiveData &data = m_ecu.connection().liveData().data();
    // Next_Work_Mode steps on from the mode the ECU reported last.
    m_ecu.commands().currentWorkMode = std::uint8_t(data.workMode);
    m_dashboard.onLiveData(data);
    emit liveDataShown();
}

void DashboardChannel::wireEngine() {
    ScriptEngine &engine = m_ecu.engine();
    CommandSet &commands = m_ecu.commands();
    // The engine is the context object of these connections, so Qt drops them when either it or
    // the sender is destroyed, and the captured references are not used after that.
    connect(&m_dashboard, &Dashboard::operationRequested, &engine,
            [&engine](int operation) { engine.setRequestedOperation(operation); });
    // Flags are added with OR, so a second request keeps the first: 0x01 followed by 0x04 leaves
    // 0x05. The force-gas mask below is replaced as a whole instead, since each change carries the
    // full mask.
    connect(&m_dashboard, &Dashboard::serviceFlagRequested, &engine,
            [&commands](quint8 flag) { commands.ServiceFlags |= flag; });
    connect(&m_dashboard.forceGas(), &ForceGasButtons::maskChanged, &engine,
            [&commands](quint8 mask) { commands.forceGasMask = mask; });
    connect(&m_dashboard, &Dashboard::dataSavedReported, &engine, &ScriptEngine::raiseDataSaved);
    connect(&m_dashboard, &Dashboard::sensitivityEventReported, &engine,
            [&engine] { engine.raiseSensitivityEvent(); });
}

void DashboardChannel::wireStatusTexts() {
    ScriptEngine &engine = m_ecu.engine();
    // Transfers queue their notice until they end; a result is shown until the next rotation.
    connect(&engine, &ScriptEngine::statusTextShown, &m_messages,
            [this](const QString &key, ColourRole role) {
                if (role == ColourRole::Good)
                    m_messages.showNow(colourOf(role), m_tr(key));
                else
                    m_messages.add(colourOf(role), m_tr(key));
            });
    // Messages are removed by their shown text, not by key, so the key goes through the same
    // lookup as when the message was added.
    connect(&engine, &ScriptEngine::statusTextRemoved, &m_messages,
            [this](const QString &key) { m_messages.remove(m_tr(key)); });
    // These warnings arrive as finished text and so bypass the lookup; the watch itself decides
    // when one is withdrawn.
    ShortPulseWatch &shortPulse = m_ecu.connection().liveData().shortPulseWatch();
    connect(&shortPulse, &ShortPulseWatch::warningAdded, &m_messages,
            [this](const QString &text) { m_messages.add(StatusColour::Red, text); });
    connect(&shortPulse, &ShortPulseWatch::warningRemoved, &m_messages,
            [this](const QString &text) { m_messages.remove(text); });
}
