/*
 * Builds the setup tools and joins them to the link, the live data and the configuration. RPM
 * diagnostics, scaler and injection detection are created from one shared set of parts and install
 * themselves; the wizard gets its own callbacks. After that, signals drive them: live data feeds
 * the diagnostics, receive events reach the detection and the scaler, and a lost connection is
 * passed on to the diagnostics, the scaler and the wizard. The status word monitor is attached
 * separately, through followStatusWord.
 */
#include "SetupChannel.h"

#include "config/ConfigTransfer.h"
#include "dashboard/StatusWordMonitor.h"
#include "link/CommandSet.h"
#include "link/EcuConnection.h"
#include "link/LiveDataDecoder.h"
#include "link/ScriptCodes.h"
#include "session/ConfigChannel.h"
#include "session/EcuChannel.h"
#include "settings/MessagePoster.h"
#include "setup/InjectionDetection.h"
#include "setup/RpmDiagnostics.h"
#include "setup/RpmScaler.h"
#include "setup/StepByStep.h"

namespace {

constexpr int SensitivityParameter = 70;
// The top bit of the entry's first byte: a value of 0x05 goes out as 0x85 while a measurement
// runs.
constexpr std::uint8_t MeasuringFlag = 0x80;

// Tells one ECU from another across a reconnect.
QString identityOf(const Identification &ident) {
    // Four identification fields are joined into one string, so a difference in a single one is
    // enough to make two units count as different.
    return QStringList{ident.deviceName(), ident.modelName(), ident.programVersion(),
                       ident.programDate()}
        .join(QLatin1Char('/'));
}

} // namespace

SetupChannel::SetupChannel(EcuChannel &ecu, ConfigChannel &config, Settings_Class &settings,
                           MessagePoster &messages, QObject *parent)
    : QObject(parent)
    , m_ecu(ecu)
    , m_config(config)
    , m_messages(messages) {
    EcuConnection &connection = ecu.connection();
    // The last three parts are functions, not values: speed, connection state and identity are
    // read from the connection at the moment a tool asks for them.
    const SetupParts parts{config.model(),
                           config.transfer(),
                           ecu.engine(),
                           ecu.commands(),
                           config.catalogues().RPM_Dividers,
                           [&connection] { return connection.liveData().data().rpm; },
                           [&connection] { return connection.EcuConnected(); },
                           [&connection] { return identityOf(connection.identification()); }};
    m_diagnostics = std::make_unique<RpmDiagnostics>(parts, config.transmitNow(), settings);
    m_scaler = std::make_unique<RpmScaler>(parts);
    m_detection = std::make_unique<InjectionDetection>(parts);
    // Until a status word monitor is attached, the second callback answers that the engine is
    // running. After that it tests the running bit of the last word received.
    m_wizard = std::make_unique<StepByStep>(StepByStep::Parts{
        [&connection] { return connection.EcuConnected(); },
        [this] { return !m_status || (m_status->lastWord() & StatusWordMonitor::EngineRunning); },
        [&config] { config.requestFullWrite(); }});
    m_diagnostics->install();
    m_scaler->install();
    m_detection->install();
    installSendSensitivity();
    wireConnection();
}

SetupChannel::~SetupChannel() = default;

bool SetupChannel::measuring() const {
    // Either tool can hold a measurement open, so both are asked.
    return m_diagnostics->startDown() || m_scaler->startDown();
}

// Action 80: the threshold on its own, marked while a measurement runs.
void SetupChannel::installSendSensitivity() {
    m_ecu.engine().setAction(ScriptAction::SendSensitivity, [this] {
        // The entry is a local copy built when the action runs, so the flag marks only the command
        // being staged and does not reach the stored configuration.
        ParamEntry entry = m_config.transfer().Build_Param(SensitivityParameter);
        if (measuring())
            entry.a |= MeasuringFlag;
        m_ecu.engine().stage(CommandSet::parameterEntry(m_ecu.link().activeAddress(),
                                                        SensitivityParameter, {entry.a, entry.b}));
    });
}

void SetupChannel::followStatusWord(StatusWordMonitor &status) {
    // Only the address is kept and the wizard's callback reads through it later, so the monitor
    // must live as long as this channel uses it.
    m_status = &status;
    connect(&status, &StatusWordMonitor::engineRunningChanged, m_wizard.get(),
            &StepByStep::onEngineRunningChanged);
    connect(&status, &StatusWordMonitor::pumpTestStarted, m_wizard.get(),
            &StepByStep::onPumpTestStarted);
}

void SetupChannel::wireConnection() {
    EcuConnection &connection = m_ecu.connection();
    connect(&connection.liveData(), &LiveDataDecoder::decoded, m_diagnostics.get(),
            &RpmDiagnostics::onLiveData);
    connect(&m_ecu.link(), &EcuLink::receiveEventHandled, m_detection.get(),
            &InjectionDetection::onReceiveEvent);
    connect(&m_ecu.link(), &EcuLink::receiveEventHandled, m_scaler.get(), &RpmScaler::changed);
    connect(&connection, &EcuConnection::connectedChanged, this, [this](bool connected) {
        // Only a loss is handled here. Restoring waits for a decoded parameter block, because
        // being connected again does not yet mean that the configuration has been read.
        if (connected)
            return;
        m_diagnostics->onConnectionLost();
        m_scaler->onConnectionLost();
        m_wizard->onConnectionLost();
    });
    // The connect exchange has read the configuration of the ECU that is back.
    connect(&m_config.transfer(), &ConfigTransfer::paramBlockDecoded, this,
            [this] { m_scaler->restoreAfterReconnect(); });
    connect(m_scaler.get(), &RpmScaler::restoredAfterLoss, this, [this] {
        m_messages.post(MessagePoster::PlainText,
                        QStringLiteral("The connection was lost during the automatic search of "
                                       "the threshold of sensitivity and the prescaler. The "
                                       "values in force at its start are written back."),
                        RestoredColour);
    });
}
