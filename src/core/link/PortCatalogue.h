#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The serial ports the system offers, in a stable order (sorted by name, numbers by value),
// with the simulated ECU's port last while the simulator is on.
class PortCatalogue {
public:
    static inline const QString SimulatorPort = QStringLiteral("SIM");

    PortCatalogue();

    void setSimulatorOn(bool on) { m_simulatorOn = on; }
    bool simulatorOn() const { return m_simulatorOn; }
    // Where the system's port names come from; tests replace it.
    void setSystemPorts(std::function<QStringList()> source) { m_source = std::move(source); }

    QStringList ports() const;
    // Listed, or a device path that exists (Bluetooth adapters, links to pseudo-terminals).
    bool isListed(const QString &name) const;

    // COM1 on Windows, ttyUSB0 elsewhere.
    static QString defaultPortName();

private:
    std::function<QStringList()> m_source;
    bool m_simulatorOn = false;
};
