#pragma once

#include "SimulatedPort.h"

#include <QObject>
#include <QPointer>

#include <memory>

class EcuSimulator;
class SerialPort;

// The in-process simulated ECU and the ports that reach it: the program asks for a port named
// "SIM" and gets one from here.
class SimulatorPortSource : public QObject {
    Q_OBJECT
public:
    explicit SimulatorPortSource(QObject *parent = nullptr);
    ~SimulatorPortSource() override;

    std::unique_ptr<SerialPort> makePort();
    bool isPlugged() const;
    // Ports made from now on answer at once (tests).
    void setFastMode(bool fast) { m_fast = fast; }
    // Ports made from now on leave the engine's clock stopped from the start; the test moves
    // it with EcuSimulator::advance() alone, so what a run sees does not depend on the machine's
    // speed.
    void setClockRunning(bool running) { m_clockRunning = running; }

    EcuSimulator &simulator() { return *m_simulator; }
    // The last port made while it is alive, else null.
    SimulatedPort *simulatedPort() const { return m_port; }

private:
    std::unique_ptr<EcuSimulator> m_simulator;
    QPointer<SimulatedPort> m_port;
    bool m_fast = false;
    bool m_clockRunning = true;
};
