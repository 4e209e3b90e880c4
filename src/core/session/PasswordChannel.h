#pragma once

#include "config/EcuPassword.h"
#include "config/PasswordMemory.h"

#include <QObject>

#include <functional>

class ConfigChannel;
class ConfigModel;
class EcuChannel;
class KestroMSG_Class;
class Settings_Class;

// The ECU's access password and service time on the link: the decoders and payloads of their
// commands (50/56 and 51/57) in the exchange scripts, and the requests that write or read them.
// One instance, owned by the session.
class PasswordChannel : public QObject {
    Q_OBJECT
public:
    PasswordChannel(EcuChannel &ecu, ConfigChannel &config, const QString &passwordsPath,
                    QObject *parent = nullptr);

    void useSettings(Settings_Class *settings);
    // The status list that shows "time to service" and "gas blocked", with texts by key.
    void useStatusList(KestroMSG_Class *list, std::function<QString(const QString &)> text);

    EcuPassword &password() { return m_password; }
    PasswordMemory &memory() { return m_memory; }

    // Condition of the connect script and the full read: the firmware has the service time.
    bool serviceTimeEnabled() const { return m_serviceTimeEnabled; }
    void setServiceTimeEnabled(bool on) { m_serviceTimeEnabled = on; }

    // Sends the current password block (Establish, Delete); with the configuration and the
    // map after it (Clear and Default).
    void requestPasswordWrite();
    void requestPasswordAndConfigurationWrite();
    // Clear and Default: no password, the factory configuration, then all of it to the ECU.
    void clearAndDefault();
    // Service time: Set restarts the countdown, Clear removes it; both are written at once.
    void setServiceTime();
    void clearServiceTime();
    void requestServiceTimeRead();
    // Edits of the service-time group: the hours, the speed or mileage (the hours follow the
    // mileage), the block box (it travels with the next service-time write).
    void setServiceHours(int hours);
    void setServiceMileage(int mileageKm, int speedKmh);
    void setServiceBlockGas(bool on);

    static constexpr const char *ServiceDueKey = "ST_Message_Din_Indic";
    static constexpr const char *GasBlockedKey = "ST_Message_Block_Indic";

signals:
    // After a service-time read: the countdown has run out (the status list shows it).
    void serviceTimeExpired(bool blockGas);
    void serviceTimeRead();

private:
    void installHooks();
    void onServiceTimeDecoded();
    void refreshBlockMessage();
    void removeServiceMessages();
    QString statusText(const char *key) const;

    EcuChannel &m_ecu;
    ConfigChannel &m_config;
    ConfigModel &m_model;
    EcuPassword m_password;
    PasswordMemory m_memory;
    bool m_serviceTimeEnabled = true;
    KestroMSG_Class *m_statusList = nullptr;
    std::function<QString(const QString &)> m_text;
};
