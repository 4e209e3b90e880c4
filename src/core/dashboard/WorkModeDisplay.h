#pragma once

#include "dashboard/StatusColour.h"

#include <QObject>
#include <QString>

class ForceGasButtons;
class SwitchLamps;

// Panel_WorkMode and what a work-mode change does to the force-gas buttons and the lamps.
class WorkModeDisplay : public QObject {
    Q_OBJECT
public:
    static constexpr int Petrol = 1;
    static constexpr int Automat = 2;
    static constexpr int Gas = 4;
    static constexpr int ModeMask = 0x07;
    static constexpr int CpuClockBit = 0x80;

    WorkModeDisplay(ForceGasButtons &forceGas, SwitchLamps &lamps, QObject *parent = nullptr);

    // Called with the live data's work-mode and gas-mask bytes on every reply.
    void update(quint8 modeByte, quint8 gasMask, bool connected);
    // The ECU is gone: back to the look before the first reply.
    void reset();

    int mode() const { return m_mode; }
    QString textKey() const { return m_textKey; }
    StatusColour colour() const { return m_colour; }
    bool cpuClockHigh() const { return m_cpuClockHigh; }
    // Label_ERR_CPU_Freq_MHz: "0" until the first reply.
    QString cpuClockText() const;

signals:
    void panelChanged();
    void modeChanged(int mode);
    void cpuClockChanged();
    // Petrol mode gives the ECU commands back to the user (EnableEcuControls).
    void enableEcuControlsRequested();

private:
    void showMode(int mode, bool connected);

    ForceGasButtons &m_forceGas;
    SwitchLamps &m_lamps;
    int m_mode = Automat;
    QString m_textKey = QStringLiteral("Automat");
    StatusColour m_colour = StatusColour::Aqua;
    bool m_cpuClockHigh = false;
    bool m_seenReply = false;
};
