#pragma once

#include "link/SerialPort.h"

#include <functional>
#include <memory>

// The link's one port, whatever the port name stands for: a serial device, or the simulated
// ECU "SIM". Setting another name replaces the port behind it through the factory; signals
// and the sticky failure flag of the port behind are passed on.
class PortRouter : public SerialPort {
    Q_OBJECT
public:
    using Factory = std::function<std::unique_ptr<SerialPort>(const QString &name)>;

    explicit PortRouter(QObject *parent = nullptr);
    ~PortRouter() override;

    void setFactory(Factory factory) { m_factory = std::move(factory); }
    SerialPort *current() const { return m_port.get(); }

    QString portName() const override { return m_name; }
    void setPortName(const QString &name) override;
    bool open() override;
    void close() override;
    bool isOpen() const override { return m_port && m_port->isOpen(); }
    qint64 write(const QByteArray &bytes) override;
    QByteArray read(qint64 maxBytes) override;
    qint64 bytesAvailable() const override;
    void clear() override;
    bool setReadThreshold(int count) override;

private:
    void replacePort();

    Factory m_factory;
    QString m_name;
    std::unique_ptr<SerialPort> m_port;
};
