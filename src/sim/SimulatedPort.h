#pragma once

#include "PacedOutput.h"
#include "link/SerialPort.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

class EcuSimulator;

// The serial port "SIM": connects the program to an in-process EcuSimulator. Replies arrive at
// 9600-baud pace by default; fast mode hands each reply over whole on the next event-loop pass,
// for tests. While open, a clock moves the simulated engine on in real time (tests that want
// full control switch it off and call EcuSimulator::advance() themselves).
//
// The port lists itself through isListed(): the port catalogue shows "SIM" while the setting
// Simulator_ON is on and the simulator's cable is plugged in.
class SimulatedPort : public SerialPort {
    Q_OBJECT
public:
    static constexpr int ClockTickMs = 50;
    // A pause this long between writes ends a half-received request.
    static constexpr int InputGapMs = 100;

    static QString simulatorPortName() { return QStringLiteral("SIM"); }

    explicit SimulatedPort(EcuSimulator *ecu, QObject *parent = nullptr);
    ~SimulatedPort() override;

    void setFastMode(bool fast);
    bool fastMode() const { return !m_output.isPaced(); }
    void setClockRunning(bool running);
    bool clockRunning() const { return m_clockRunning; }

    // True while the simulator can be listed as a port (its cable is plugged in).
    bool isListed() const;
    EcuSimulator *simulator() const { return m_ecu; }

    QString portName() const override { return m_name; }
    void setPortName(const QString &name) override { m_name = name; }
    bool open() override;
    void close() override;
    bool isOpen() const override { return m_open; }
    qint64 write(const QByteArray &bytes) override;
    QByteArray read(qint64 maxBytes) override;
    qint64 bytesAvailable() const override { return m_input.size(); }
    void clear() override;

private:
    void onBytesReady(const QByteArray &bytes);
    void onPluggedChanged(bool plugged);
    void onClockTick();
    void updateClock();

    QPointer<EcuSimulator> m_ecu;
    QString m_name = simulatorPortName();
    bool m_open = false;
    bool m_clockRunning = true;
    PacedOutput m_output;
    QByteArray m_input;
    QTimer m_clock;
    QElapsedTimer m_clockElapsed;
    QElapsedTimer m_lastWrite;
};
