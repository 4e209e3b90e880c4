#pragma once

#include "link/PortCatalogue.h"

#include <QObject>

#include <functional>
#include <memory>

class EcuChannel;
class SerialPort;
class Settings_Class;

// The ports the program can open: "SIM" reaches the simulated ECU, any other name a serial
// device. Makes the port for a name, lists the ports for the search and the link, and follows
// Simulator_ON: switching it off unlists "SIM" and closes it when it is the open port.
class SessionPorts : public QObject {
    Q_OBJECT
public:
    // The simulated ECU as the session sees it; the simulator itself lives outside the core.
    struct Simulator {
        std::function<std::unique_ptr<SerialPort>()> makePort;
        std::function<bool()> isPlugged; // an unplugged simulator is not offered
    };

    explicit SessionPorts(EcuChannel &ecu, QObject *parent = nullptr);
    ~SessionPorts() override;

    void setSimulator(Simulator simulator) { m_simulator = std::move(simulator); }
    void useSettings(Settings_Class &settings);
    void setSimulatorOn(bool on);

    PortCatalogue &catalogue() { return m_catalogue; }
    QStringList ports() const;
    bool isListed(const QString &name) const;

private:
    bool simulatorPlugged() const;
    std::unique_ptr<SerialPort> makePort(const QString &name);

    EcuChannel &m_ecu;
    PortCatalogue m_catalogue;
    Simulator m_simulator;
};
