#pragma once

#include "link/PortCatalogue.h"

#include <QObject>
#include <QPointer>
#include <memory>

class EcuChannel;
class EcuSimulator;
class Settings_Class;
class SimulatedPort;

// The ports the program can open: "SIM" is the in-process simulated ECU, any other name a
// serial device. Installs the port factory and the port catalogue (search and link) into the
// ECU channel and follows Simulator_ON.
class SessionPorts : public QObject {
    Q_OBJECT
public:
    explicit SessionPorts(EcuChannel &ecu, QObject *parent = nullptr);
    ~SessionPorts() override;

    // Simulator_ON now and after every settings load.
    void useSettings(const Settings_Class *settings);
    void setSimulatorOn(bool on) { m_catalogue.setSimulatorOn(on); }
    // Simulated ports made from now on answer at once (tests).
    void setFastSimulator(bool fast) { m_fast = fast; }

    PortCatalogue &catalogue() { return m_catalogue; }
    EcuSimulator &simulator() { return *m_simulator; }
    // The simulated port while "SIM" is the open port's name, else null.
    SimulatedPort *simulatedPort() const { return m_simulatedPort; }
    bool isListed(const QString &name) const;

private:
    std::unique_ptr<EcuSimulator> m_simulator;
    PortCatalogue m_catalogue;
    QPointer<SimulatedPort> m_simulatedPort;
    bool m_fast = false;
};
