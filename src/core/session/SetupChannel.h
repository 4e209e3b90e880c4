#pragma once

#include <QObject>

#include <memory>

class ConfigChannel;
class EcuChannel;
class InjectionDetection;
class MessagePoster;
class RpmDiagnostics;
class RpmScaler;
class Settings_Class;
class StatusWordMonitor;
class StepByStep;

// The RPM signal setup, the injection-type detection and the installation wizard: the core
// objects of their four windows, wired to the script engine, the live data and the connection. One
// instance, owned by the session; the windows follow its objects.
class SetupChannel : public QObject {
    Q_OBJECT
public:
    SetupChannel(EcuChannel &ecu, ConfigChannel &config, Settings_Class &settings,
                 MessagePoster &messages, QObject *parent = nullptr);
    ~SetupChannel() override;

    RpmDiagnostics &diagnostics() { return *m_diagnostics; }
    RpmScaler &scaler() { return *m_scaler; }
    InjectionDetection &detection() { return *m_detection; }
    StepByStep &wizard() { return *m_wizard; }

    // The wizard follows the engine (bit 0) and closes when the pump test starts (bit 8).
    void followStatusWord(StatusWordMonitor &status);

    // Bit 0x80 of the threshold frame: a measurement window's Start button is down.
    bool measuring() const;

    // The message that tells the installer the Start values went back after a lost cable.
    static constexpr quint32 RestoredColour = 0x0000FF;

private:
    void installSendSensitivity();
    void wireConnection();

    EcuChannel &m_ecu;
    ConfigChannel &m_config;
    MessagePoster &m_messages;
    std::unique_ptr<RpmDiagnostics> m_diagnostics;
    std::unique_ptr<RpmScaler> m_scaler;
    std::unique_ptr<InjectionDetection> m_detection;
    std::unique_ptr<StepByStep> m_wizard;
    StatusWordMonitor *m_status = nullptr;
};
