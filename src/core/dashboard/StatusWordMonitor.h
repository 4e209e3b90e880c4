#pragma once

#include "dashboard/TextLookup.h"

#include <QObject>

class ForceGasButtons;
class KestroMSG_Class;
class PumpTestState;

// Turns changes of the live data's status word into status messages, pump-test displays,
// force-gas enabling and the events the exchange scripts wait for.
class StatusWordMonitor : public QObject {
    Q_OBJECT
public:
    enum Bit : quint16 {
        EngineRunning = 0x0001,
        PressureNormal = 0x0002,
        NeedIdle = 0x0004,
        DataStored = 0x0008,
        PressureHigh = 0x0010,
        PressureDrop = 0x0020,
        GasPumpOn = 0x0080,
        PumpTestStart = 0x0100,
        PumpTestDone = 0x0200,
        PumpTestPassed = 0x0400,
        PumpLevelling = 0x0800,
        PumpLabelHidden = 0x1000,
        SensitivitySet = 0x2000,
    };
    // Engine running and pressure normal until the first reply says otherwise.
    static constexpr quint16 InitialWord = EngineRunning | PressureNormal;

    struct Reply {
        quint16 word = InitialWord;
        int pumpLevel = 0;
        int pumpPressure = 0;
    };

    StatusWordMonitor(KestroMSG_Class &messages, ForceGasButtons &forceGas, PumpTestState &pump,
                      QObject *parent = nullptr);

    void setTextLookup(TextLookup lookup);
    // Called with each live data reply while an ECU is connected.
    void update(const Reply &reply);
    quint16 lastWord() const { return m_last; }
    void resetLastWord() { m_last = InitialWord; }

signals:
    void engineRunningChanged(bool running);
    // The installation wizard closes when the pump test starts.
    void pumpTestStarted();
    void enableEcuControlsRequested();
    // The ECU stored the data it was sent (the scripts' data-saved marks).
    void dataSavedReported();
    // The RPM sensitivity level has been set (the scripts' sensitivity mark).
    void sensitivityEventReported();

private:
    void handleEngine(bool running);
    void handlePressure(quint16 word);
    void handlePump(quint16 word, quint16 changed, quint16 risen, const Reply &reply);
    QString text(const char *key) const;

    KestroMSG_Class &m_messages;
    ForceGasButtons &m_forceGas;
    PumpTestState &m_pump;
    TextLookup m_tr = keyAsText;
    quint16 m_last = InitialWord;
};
