#pragma once

#include "link/CommandSet.h"
#include "link/EcuConnection.h"
#include "link/EcuLink.h"
#include "link/LinkQuality.h"
#include "link/PortRouter.h"
#include "link/ScriptEngine.h"

#include <QObject>

#include <functional>
#include <memory>

class ConfigModel;
class Language;
class MessagePoster;
class Settings_Class;

// Everything between a port name and a connected ECU, wired together: the port, the link,
// the command set, the script engine and the connection. One instance, owned by the session.
class EcuChannel : public QObject {
    Q_OBJECT
public:
    explicit EcuChannel(QObject *parent = nullptr);
    ~EcuChannel() override;

    // Texts by key for the connection's displays; its messages, the link's and the engine's
    // go to the message window.
    void wireTextsAndMessages(const Language &language, MessagePoster &messages);
    // The settings the link and the connection follow from now on; Port_Name is written back
    // when the search picks a port.
    void useSettings(Settings_Class *settings);
    // The decoder reads the cylinders and the pressure sensor of the configuration, and the
    // RPM scaler its virtual-signal choice.
    void followConfiguration(ConfigModel &model);
    // The start-up step: the port search, or the configured port (opened when listed, else
    // the connect request waits until it is).
    void start();
    // The port set-up chose a port: it becomes Port_Name and, when the system lists it, the
    // open port is closed and the new one opened now.
    void choosePort(const QString &name);

    PortRouter &port() { return m_port; }
    EcuLink &link() { return m_link; }
    CommandSet &commands() { return m_commands; }
    ScriptEngine &engine() { return m_engine; }
    EcuConnection &connection() { return m_connection; }
    LinkQuality &linkQuality() { return m_quality; }

    // EnableEcuControls(on) for every control that needs a connected ECU, from whichever part
    // decides it (connection, scripts, configuration read, work mode).
    void requestEcuControls(bool on) { emit ecuControlsRequested(on); }
    // EnableEcuControls with the current connected state.
    void refreshEcuControls() { requestEcuControls(m_connection.EcuConnected()); }

signals:
    void ecuControlsRequested(bool on);

private:
    void followSettings();

    PortRouter m_port;
    EcuLink m_link;
    CommandSet m_commands;
    ScriptEngine m_engine;
    EcuConnection m_connection;
    LinkQuality m_quality;
    Settings_Class *m_settings = nullptr;
};
