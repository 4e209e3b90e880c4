#pragma once

#include "setup/SetupPanelColour.h"
#include "setup/SetupParts.h"

#include <QObject>
#include <QTimer>

// The injection-type detection window's state: it asks the ECU to detect the car's petrol
// injection (operation 18), runs a light over the three result panels until the ECU has
// saved its finding, lights the panel of the type read back (action 87) and closes itself
// after a short countdown. Closing it early stops only the window; the script runs on.
class InjectionDetection : public QObject {
    Q_OBJECT
public:
    // Which button opened the window: it is released when the window closes.
    enum class Owner { Wizard = 1, ConfigurationTab = 2 };
    enum PanelIndex { Sequent, NoSequent, Mono, PanelCount };

    struct Timing {
        int tickMs = 1000; // Timer_Inject_Detect while counting down
        int closeMs = 500; // the last tick, after which the window closes
    };
    static constexpr int CountdownStart = 3;

    explicit InjectionDetection(const SetupParts &parts, QObject *parent = nullptr);

    void install();
    void setTiming(const Timing &timing) { m_timing = timing; }

    // Form activation: starts the detection.
    void open(Owner owner);
    void close();
    bool isOpen() const { return m_open; }
    Owner owner() const { return m_owner; }
    bool waiting() const { return m_waiting; }
    bool resultShown() const { return m_timer.isActive(); }
    bool countdownVisible() const { return m_countdownVisible; }
    int countdown() const { return m_countdown; }
    int blinkStep() const { return m_blinkStep; }
    int waitStep() const { return m_waitStep; }
    SetupPanelColour colour(PanelIndex panel) const { return m_colours[panel]; }
    const QTimer &Timer_Inject_Detect() const { return m_timer; }

    // Set when the window closes; the main window's next activation reads the configuration.
    bool pendingConfigurationRead() const { return m_pendingRead; }
    // The main window was activated: requests the read when an ECU is connected.
    void onMainWindowActivated();

    // After every receive event of the link.
    void onReceiveEvent();
    // Action 87: the result.
    void showResult();
    void onTimerTick();

signals:
    void changed();
    void closed(Owner owner);

private:
    SetupParts m_parts;
    Timing m_timing;
    QTimer m_timer;
    Owner m_owner = Owner::ConfigurationTab;
    bool m_open = false;
    bool m_waiting = false;
    bool m_countdownVisible = false;
    bool m_pendingRead = false;
    bool m_closing = false; // the countdown has run out
    int m_blinkStep = -1;
    int m_countdown = CountdownStart;
    int m_waitStep = 0;
    SetupPanelColour m_colours[PanelCount]{};
};
