/*
 * Connects the password object and the service-time fields of the configuration record to the
 * script engine. The constructor registers actions, payloads and conditions as hooks. The request
 * methods only name an operation; its script reaches back through the hooks to take a reply apart
 * or to supply what is sent. Edits therefore go into the password object or the record before the
 * write is requested, and the status list is kept in step with the record.
 */
#include "session/PasswordChannel.h"

#include "config/ConfigModel.h"
#include "config/FactoryDefaults.h"
#include "config/ServiceTime.h"
#include "dashboard/KestroMSG_Class.h"
#include "link/EcuConnection.h"
#include "link/EcuLink.h"
#include "link/ScriptCodes.h"
#include "link/ScriptEngine.h"
#include "session/ConfigChannel.h"
#include "session/EcuChannel.h"
#include "settings/Settings_Class.h"

#include <algorithm>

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
    // The setting is looked up each time the hook is called, so a later change of it counts
    // without registering again. Without settings the hook answers false.
    m_password.setAskWithoutPassword([settings] { return settings && settings->CheckPassword; });
    // A car given a password is checked from now on, also once its password is gone.
    if (settings)
        connect(&m_password, &EcuPassword::established, settings,
                [settings] { settings->set(&Settings_Class::CheckPassword, true); });
}

void PasswordChannel::installHooks() {
    ScriptEngine &engine = m_ecu.engine();
    // Both check actions share this decoder: whichever one runs, the link's current reply is
    // parsed into a block and handed to the password object.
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
        // The result is carried out of the edit so that the messages and signals follow only after
        // the edit has returned, and only for a reply that could be decoded.
        bool decoded = false;
        m_model.edit([&](Configuration_Class &c) {
            decoded = ServiceTime::decode(m_ecu.link().reply(), c);
        });
        if (decoded)
            onServiceTimeDecoded();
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
    // The password and the record are both reset before the write is requested, because the
    // payload hooks read them when they are called, not when the request is made.
    m_password.remove();
    const bool connected = m_ecu.connection().EcuConnected();
    m_model.replace([&](Configuration_Class &c) {
        FactoryDefaults::Set_Defaults(c, m_config.catalogues(), connected);
    });
    m_config.announceFactoryReset(true);
    requestPasswordAndConfigurationWrite();
}

void PasswordChannel::useStatusList(KestroMSG_Class *list,
                                    std::function<QString(const QString &)> text) {
    m_statusList = list;
    m_text = std::move(text);
}

QString PasswordChannel::statusText(const char *key) const {
    const QString k = QLatin1String(key);
    // A missing text function or an empty text falls back to the key itself, so a message is never
    // blank.
    const QString t = m_text ? m_text(k) : QString();
    return t.isEmpty() ? k : t;
}

void PasswordChannel::onServiceTimeDecoded() {
    const Configuration_Class &c = m_model.record();
    // Expiry and gas blocking are reported separately: an expired countdown adds its own message,
    // and the gas message is then brought up to date whether or not time has run out.
    if (ServiceTime::expired(c)) {
        if (m_statusList)
            m_statusList->add(StatusColour::Fuchsia, statusText(ServiceDueKey));
        emit serviceTimeExpired(c.ST_Block_Gas);
    }
    refreshBlockMessage();
    emit serviceTimeRead();
}

void PasswordChannel::refreshBlockMessage() {
    const Configuration_Class &c = m_model.record();
    // While the record does not yet decide the matter, the list stays as it is; a message already
    // shown is neither repeated nor taken away.
    if (!m_statusList || !ServiceTime::blockMessageDecided(c))
        return;
    if (c.ST_Block_Gas)
        m_statusList->add(StatusColour::Fuchsia, statusText(GasBlockedKey));
    else
        m_statusList->remove(statusText(GasBlockedKey));
}

void PasswordChannel::removeServiceMessages() {
    if (!m_statusList)
        return;
    // Entries are removed by text, so the lookup here must give the same words as when they were
    // added.
    m_statusList->remove(statusText(ServiceDueKey));
    m_statusList->remove(statusText(GasBlockedKey));
}

void PasswordChannel::setServiceTime() {
    m_model.edit([](Configuration_Class &c) { ServiceTime::set(c); });
    m_ecu.engine().setRequestedOperation(ScriptOperation::WriteServiceTime);
    removeServiceMessages();
}

void PasswordChannel::clearServiceTime() {
    m_model.edit([](Configuration_Class &c) { ServiceTime::clear(c); });
    m_ecu.engine().setRequestedOperation(ScriptOperation::WriteServiceTime);
    removeServiceMessages();
}

void PasswordChannel::setServiceHours(int hours) {
    // Values outside the range are pulled to its nearest end, so -5 is stored as 0. Nothing is
    // requested from the engine here.
    m_model.set(&Configuration_Class::ST_Set, std::clamp(hours, 0, ServiceTime::MaxHours));
}

void PasswordChannel::setServiceMileage(int mileageKm, int speedKmh) {
    m_model.edit(
        [&](Configuration_Class &c) { ServiceTime::applyMileage(c, mileageKm, speedKmh); });
}

void PasswordChannel::setServiceBlockGas(bool on) {
    m_model.set(&Configuration_Class::ST_Block_Gas, on);
    refreshBlockMessage();
}

void PasswordChannel::requestServiceTimeRead() {
    m_ecu.engine().setRequestedOperation(ScriptOperation::ReadServiceTime);
}
