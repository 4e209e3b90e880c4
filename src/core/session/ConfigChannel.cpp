/*
 * Ties the configuration record to the ECU's exchange scripts, to the settings and to the main
 * window's state. The constructor installs the script hooks and follows the connection, rewriting
 * the parts of the record that depend on the firmware when an ECU identifies itself or the link
 * ends. An edit runs from applyEdit through the couplings into the model, then to the "transmit
 * now" object, whose signal becomes an engine operation. Until useSettings has supplied the
 * settings, file names are empty and "transmit now" for ordinary changes stays off.
 */
#include "session/ConfigChannel.h"

#include "config/ConfigCouplings.h"
#include "config/ConfigField.h"

#include "config/ConfigFieldTable.h"
#include "link/ScriptCodes.h"

#include "config/ConfigFeatureSetup.h"
#include "config/ConfigScriptHooks.h"
#include "config/FactoryDefaults.h"
#include "session/EcuChannel.h"
#include "settings/Settings_Class.h"

// Members are built in the order the class declares them, whatever the order of this list. The
// transfer needs the model and the catalogues, and the transfer status needs the model and
// m_transmitNow, so these declarations must stay ahead of their users.
ConfigChannel::ConfigChannel(EcuChannel &ecu, QObject *parent)
    : QObject(parent)
    , m_ecu(ecu)
    , m_transfer(m_model.recordForWriters(), m_catalogues)
    , m_transmitNow(m_locks)
    , m_transferStatus(ecu.engine(), ecu.link(), m_model, m_transmitNow)
    , m_rcTable(m_model)
    , m_closeGuard({[this] { return m_ecu.connection().EcuConnected(); },
                    [this] { return m_transferStatus.unwrittenCount(); },
                    [this] { requestFullWrite(); }}) {
    m_rcTable.installHooks(ecu.engine(), ecu.link());
    ConfigScriptHooks::install(ecu.engine(), ecu.link(), m_transfer, m_model);
    wireTransmitNow();
    wireCloseGuard();
    EcuConnection &connection = ecu.connection();
    connect(&connection, &EcuConnection::identificationDecoded, this,
            &ConfigChannel::takeIdentification);
    // applyRules gets false because no ECU stands behind the record any more; takeIdentification
    // passes true. In both places the feature setup follows the rules, and the signal is sent
    // after the edit so that listeners read a finished record.
    connect(&connection, &EcuConnection::notConnectedEntered, this, [this] {
        m_model.edit([this](Configuration_Class &c) {
            m_catalogues.applyRules(c, false);
            ConfigFeatureSetup::apply(c);
        });
        emit firmwareRulesApplied();
    });
    connect(&m_transfer, &ConfigTransfer::paramBlockDecoded, &ecu, &EcuChannel::refreshEcuControls);
    connect(&connection, &EcuConnection::connectedChanged, this,
            &ConfigChannel::cylinderLimitChanged);
}

int ConfigChannel::maxCylinders() const {
    return m_ecu.connection().maxCylinders();
}

ConfigChannel::~ConfigChannel() = default;

// The settings object is not owned and has to outlive its use here. The functions below look at
// m_settings on each call, so a changed file name or Transmit_Now takes effect without another
// call.
void ConfigChannel::useSettings(Settings_Class *settings) {
    m_settings = settings;
    m_transferStatus.setTransmitNowSetting(
        [this] { return m_settings && m_settings->Transmit_Now; });
    ConfigTransfer::Host &host = m_transfer.host();
    host.cfgFileName = [this] { return m_settings ? m_settings->CFG_File_Name : QString(); };
    host.setCfgFileName = [this](const QString &name) {
        if (m_settings)
            m_settings->CFG_File_Name = name;
    };
    host.cfgFilePath = [this] { return m_settings ? m_settings->CFG_File_Path : QString(); };
    host.takeServiceFlags = [this] {
        CommandSet &commands = m_ecu.commands();
        // Reading the flags also clears them, so they are handed out once: with ServiceFlags at 5
        // the first call returns 5 and the next returns 0.
        const int flags = commands.ServiceFlags;
        commands.ServiceFlags = 0;
        return flags;
    };
}

void ConfigChannel::wireCloseGuard() {
    using State = ConfigTransferStatus::State;
    connect(&m_transferStatus, &ConfigTransferStatus::changed, this, [this] {
        const State state = m_transferStatus.state();
        if (state == State::Transmitted || state == State::Failed)
            m_closeGuard.writeFinished(state == State::Transmitted);
    });
    connect(&m_ecu.connection(), &EcuConnection::notConnectedEntered, &m_closeGuard,
            &UnsentCloseGuard::connectionLost);
}

// The two functions have opposite defaults when left empty: without activated the window counts as
// not activated and nothing is transmitted, without enabled it counts as enabled.
void ConfigChannel::setWindowState(std::function<bool()> activated, std::function<bool()> enabled) {
    m_windowActivated = std::move(activated);
    m_windowEnabled = std::move(enabled);
}

void ConfigChannel::startUp() {
    // The whole start sequence runs inside one replace, so the model changes once. The loader is
    // handed over here, which is why setLastFileLoader has to be called first.
    m_model.replace([this](Configuration_Class &c) {
        // The error-record settings start from their factory values too; no row of the pump
        // or the solenoid is enabled before an ECU has said it keeps error records.
        FactoryDefaults::startUp(
            c, m_catalogues,
            [](Configuration_Class &record) { ConfigFieldTable::setErrorRecordDefaults(record); },
            m_lastFileLoader);
    });
}

void ConfigChannel::requestFullWrite() {
    // The status is told of a transmit only while connected, whereas the operation is requested
    // from the engine in either case.
    if (m_ecu.connection().EcuConnected())
        m_transferStatus.transmitRequested();
    m_ecu.engine().setRequestedOperation(ScriptOperation::WriteConfiguration);
}

void ConfigChannel::takeIdentification() {
    const Identification &ident = m_ecu.connection().identification();
    // The identification goes into the record before applyRules runs, because the rules are
    // applied to that same record and must find the new program and version values there.
    m_model.replace([&](Configuration_Class &c) {
        c.Program_Name = ident.programName();
        c.Program_Date = ident.programDate();
        c.Program_Version = ident.programVersion();
        c.Version_Code = ident.versionCode();
        c.Work_Gas = ident.workGas();
        c.Work_Petrol = ident.workPetrol();
        c.MAP_OffSet = ident.mapOffset();
        m_catalogues.applyRules(c, true);
        ConfigFeatureSetup::apply(c);
    });
    emit firmwareRulesApplied();
}

void ConfigChannel::wireTransmitNow() {
    m_transmitNow.setConditions([this] { return transmitChangeAllowed(); },
                                [this] { return transmitAlwaysAllowed(); });
    connect(&m_transmitNow, &ConfigTransmitNow::changeRequested, this, [this](int code) {
        // The ECU takes a new dual injection scheme only while it runs on petrol.
        if (code == DualInjectionSchemeParameter)
            m_ecu.engine().requestWriteOnPetrol(code);
        else
            m_ecu.engine().setRequestedOperation(code);
    });
}

// This condition leaves out Transmit_Now: with that setting off, an active window and a
// connection, a field marked sendsAlways may still go out while an ordinary change may not.
bool ConfigChannel::transmitAlwaysAllowed() const {
    return windowActivated() && m_ecu.connection().EcuConnected();
}

bool ConfigChannel::transmitChangeAllowed() const {
    const bool enabled = !m_windowEnabled || m_windowEnabled();
    return transmitAlwaysAllowed() && enabled && m_settings && m_settings->Transmit_Now;
}

bool ConfigChannel::applyEdit(const ConfigField &field, const QVariant &edit) {
    bool applied = false;
    m_model.edit([&](Configuration_Class &c) { applied = ConfigCouplings::apply(c, field, edit); });
    // An edit that did not convert and a field without a parameter both end here, the first with
    // false and the second with true. The result tells whether the record took the edit, not
    // whether anything was sent.
    if (!applied || field.sends == ConfigField::NoParam)
        return applied;
    if (field.sendsAlways)
        m_transmitNow.Transmit_Change_Always(field.sends);
    else
        m_transmitNow.Transmit_Change(field.sends);
    return true;
}
