#include "session/PasswordChannel.h"

#include "config/ConfigModel.h"
#include "config/FactoryDefaults.h"
#include "config/ServiceTime.h"
#include "link/EcuConnection.h"
#include "link/EcuLink.h"
#include "link/ScriptCodes.h"
#include "link/ScriptEngine.h"
#include "session/ConfigChannel.h"
#include "session/EcuChannel.h"
#include "settings/Settings_Class.h"

PasswordChannel::PasswordChannel(EcuChannel &ecu, ConfigChannel &config,
                                 const QString &passwordsPath, QObject *parent)
    : QObject(parent)
    , m_ecu(ecu)
    , m_config(config)
    , m_model(config.model())
    , m_memory(passwordsPath) {
    m_password.setMemory(&m_memory);
    installHooks();
}

void PasswordChannel::useSettings(Settings_Class *settings) {
    m_password.setAskWithoutPassword([settings] { return settings && settings->CheckPassword; });
}

void PasswordChannel::installHooks() {
    ScriptEngine &engine = m_ecu.engine();
    const auto takeBlock = [this] {
        m_password.takeBlock(PasswordBlock::fromReply(m_ecu.link().reply()));
    };
    engine.setAction(ScriptAction::CheckPassword, takeBlock);
    engine.setAction(ScriptAction::CheckPasswordAgain, takeBlock);
    engine.setAction(ScriptAction::KeepPassword, [this] { m_password.keepWritten(); });
    engine.setPayload(ScriptAction::WritePassword, [this] { return m_password.payload(); });
    engine.setCondition(ScriptCondition::PasswordCheckOn,
                        [this] { return m_password.checkEnabled(); });

    engine.setAction(ScriptAction::DecodeServiceTime, [this] {
        bool decoded = false;
        m_model.edit([&](Configuration_Class &c) {
            decoded = ServiceTime::decode(m_ecu.link().reply(), c);
        });
        if (!decoded)
            return;
        const Configuration_Class &c = m_model.record();
        if (ServiceTime::expired(c))
            emit serviceTimeExpired(c.ST_Block_Gas);
        emit serviceTimeRead();
    });
    engine.setPayload(ScriptAction::WriteServiceTime,
                      [this] { return ServiceTime::payload(m_model.record()); });
    engine.setCondition(ScriptCondition::ServiceTimeEnabled,
                        [this] { return m_serviceTimeEnabled; });
}

void PasswordChannel::requestPasswordWrite() {
    m_ecu.engine().setRequestedOperation(ScriptOperation::WritePassword);
}

void PasswordChannel::requestPasswordAndConfigurationWrite() {
    m_ecu.engine().setRequestedOperation(ScriptOperation::WritePasswordAndConfiguration);
}

void PasswordChannel::clearAndDefault() {
    m_password.remove();
    const bool connected = m_ecu.connection().EcuConnected();
    m_model.replace([&](Configuration_Class &c) {
        FactoryDefaults::Set_Defaults(c, m_config.catalogues(), connected);
    });
    m_config.announceFactoryReset(true);
    requestPasswordAndConfigurationWrite();
}

void PasswordChannel::setServiceTime() {
    m_model.edit([](Configuration_Class &c) { ServiceTime::set(c); });
    m_ecu.engine().setRequestedOperation(ScriptOperation::WriteServiceTime);
}

void PasswordChannel::clearServiceTime() {
    m_model.edit([](Configuration_Class &c) { ServiceTime::clear(c); });
    m_ecu.engine().setRequestedOperation(ScriptOperation::WriteServiceTime);
}

void PasswordChannel::requestServiceTimeRead() {
    m_ecu.engine().setRequestedOperation(ScriptOperation::ReadServiceTime);
}
