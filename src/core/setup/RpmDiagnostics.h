#pragma once

#include "setup/RpmLevels.h"
#include "setup/SetupParts.h"

#include <QObject>

#include <array>

class ConfigTransmitNow;
class Settings_Class;

// The RPM diagnostics window's state: the live speed, the threshold and prescaler controls,
// RPM_Change_Time, and the Level_Sweep with its samples. The sweep's script actions (96 ... 98)
// and condition 213 work on it.
class RpmDiagnostics : public QObject {
    Q_OBJECT
public:
    using Samples = std::array<int, RpmLevels::SampleCount>; // index 1 ... 64 at [0 ... 63]

    RpmDiagnostics(const SetupParts &parts, ConfigTransmitNow &transmit, Settings_Class &settings,
                   QObject *parent = nullptr);

    // Registers actions 96 ... 98, condition 213 and the end step's start.
    void install();

    void open();
    void close();
    bool isOpen() const { return m_open; }

    // Button_RPM_StartStop: Start while connected, Stop (the end step) while sweeping.
    void startStop();
    bool startDown() const { return m_startDown; }
    bool sweeping() const { return m_startDown; }
    bool controlsEnabled() const { return !m_startDown; }
    bool waitVisible() const { return m_waitVisible; }

    // The threshold up-down: its level and one click up or down.
    int level() const { return m_level; }
    int step() const { return RpmLevels::sweepStep(m_level); }
    void clickLevel(bool up);
    // A prescaler text chosen or typed; one not in the list gives way to RPM_Divider.
    void choosePrescaler(const QString &text);
    // The time up-down: RPM_Change_Time, shown limited to 0 ... 60 s.
    int changeTime() const;
    void setChangeTime(int seconds);

    const QStringList &dividers() const { return m_parts.dividers; }
    int rpm() const { return m_parts.rpm(); }
    const Samples &samples() const { return m_samples; }
    // How many samples the graph joins: the index of the current threshold, 64 after a sweep.
    int shownSamples() const { return m_shown; }

    // Every decoded live reply.
    void onLiveData();
    // The connection was lost: the window closes.
    void onConnectionLost();

    void action(int code);
    bool atLimit();

    static constexpr int MaxChangeTime = 60;

signals:
    void changed();
    void samplesChanged();
    void closeRequested();
    // The main window's tab control is disabled while the sweep runs.
    void sweepingChanged(bool sweeping);

private:
    int sensitiv() const;
    void setSensitiv(int level);
    void setStartDown(bool down);

    SetupParts m_parts;
    ConfigTransmitNow &m_transmit;
    Settings_Class &m_settings;
    bool m_open = false;
    bool m_startDown = false;
    bool m_waitVisible = false;
    int m_level = 0;
    int m_levelBefore = 0; // the Configuration tab's threshold before the sweep
    int m_index = 0;
    int m_shown = 0;
    Samples m_samples{};
};
