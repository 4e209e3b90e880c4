/*
 * Creates ports that share the one simulator owned here, giving each the fast mode and clock
 * settings in force at that moment.
 */
#include "SimulatorPortSource.h"

#include "EcuSimulator.h"
#include "SimulatedPort.h"

SimulatorPortSource::SimulatorPortSource(QObject *parent)
    : QObject(parent)
    , m_simulator(std::make_unique<EcuSimulator>()) {}

SimulatorPortSource::~SimulatorPortSource() = default;

std::unique_ptr<SerialPort> SimulatorPortSource::makePort() {
    auto port = std::make_unique<SimulatedPort>(m_simulator.get());
    port->setFastMode(m_fast);
    port->setClockRunning(m_clockRunning);
    // Only a guarded pointer stays here; the caller owns the port.
    m_port = port.get();
    return port;
}

bool SimulatorPortSource::isPlugged() const {
    return m_simulator->isPlugged();
}
