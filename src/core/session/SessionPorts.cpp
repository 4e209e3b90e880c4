/*
 * Puts the simulator and the serial devices behind one set of port names. The constructor gives
 * the router a factory and the connection its listing functions, so both call back into this
 * object. Listing also depends on whether the simulator is plugged, checked afresh on each call.
 */
#include "session/SessionPorts.h"

#include "link/QtSerialPortAdapter.h"
#include "session/EcuChannel.h"
#include "settings/Settings_Class.h"

SessionPorts::SessionPorts(EcuChannel &ecu, QObject *parent)
    : QObject(parent)
    , m_ecu(ecu) {
    ecu.port().setFactory([this](const QString &name) { return makePort(name); });
    ecu.connection().setPortCatalogue([this] { return ports(); },
                                      [this](const QString &name) { return isListed(name); });
}

SessionPorts::~SessionPorts() = default;

void SessionPorts::useSettings(Settings_Class &settings) {
    settings.follow(&Settings_Class::Simulator_ON, this, [this](bool on) { setSimulatorOn(on); });
}

void SessionPorts::setSimulatorOn(bool on) {
    m_catalogue.setSimulatorOn(on);
    PortRouter &port = m_ecu.port();
    // Like a pulled cable: the link reports the port closed and looks for a listed one.
    if (!on && port.portName() == PortCatalogue::SimulatorPort && port.isOpen())
        port.close();
}

std::unique_ptr<SerialPort> SessionPorts::makePort(const QString &name) {
    // Without a simulator factory even the simulator's name gets a serial adapter, so the result
    // is never null on that path.
    if (name == PortCatalogue::SimulatorPort && m_simulator.makePort)
        return m_simulator.makePort();
    return std::make_unique<QtSerialPortAdapter>();
}

bool SessionPorts::simulatorPlugged() const {
    // A missing isPlugged function counts as plugged, but a missing makePort rules the simulator
    // out.
    return m_simulator.makePort && (!m_simulator.isPlugged || m_simulator.isPlugged());
}

QStringList SessionPorts::ports() const {
    QStringList list = m_catalogue.ports();
    if (!simulatorPlugged())
        list.removeAll(PortCatalogue::SimulatorPort);
    return list;
}

bool SessionPorts::isListed(const QString &name) const {
    if (name == PortCatalogue::SimulatorPort && !simulatorPlugged())
        return false;
    return m_catalogue.isListed(name);
}
