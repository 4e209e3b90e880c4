/*
 * Decides which kind of port a name opens and which names are offered. Both callbacks installed in
 * the channel use this object, so they must not be called after it is gone. The simulator lives
 * here and not in the port, so its state outlasts each port made for it.
 */
#include "SessionPorts.h"

#include "EcuSimulator.h"
#include "SimulatedPort.h"
#include "link/QtSerialPortAdapter.h"
#include "session/EcuChannel.h"
#include "settings/Settings_Class.h"

SessionPorts::SessionPorts(EcuChannel &ecu, QObject *parent)
    : QObject(parent)
    , m_simulator(std::make_unique<EcuSimulator>()) {
    ecu.port().setFactory([this](const QString &name) -> std::unique_ptr<SerialPort> {
        if (name == PortCatalogue::SimulatorPort) {
            auto port = std::make_unique<SimulatedPort>(m_simulator.get());
            port->setFastMode(m_fast);
            // A QPointer, so it turns null by itself when the port is deleted.
            m_simulatedPort = port.get();
            return port;
        }
        return std::make_unique<QtSerialPortAdapter>();
    });
    ecu.connection().setPortCatalogue(
        [this] {
            QStringList ports = m_catalogue.ports();
            // An unplugged simulator is not offered.
            if (!m_simulator->isPlugged())
                ports.removeAll(PortCatalogue::SimulatorPort);
            return ports;
        },
        [this](const QString &name) { return isListed(name); });
}

// Defined here because deleting the simulator needs its full type, which the header only declares.
SessionPorts::~SessionPorts() = default;

void SessionPorts::useSettings(const Settings_Class *settings) {
    setSimulatorOn(settings->Simulator_ON);
    connect(settings, &Settings_Class::loaded, this,
            [this, settings] { setSimulatorOn(settings->Simulator_ON); });
}

bool SessionPorts::isListed(const QString &name) const {
    if (name == PortCatalogue::SimulatorPort && !m_simulator->isPlugged())
        return false;
    return m_catalogue.isListed(name);
}
