#pragma once

#include <QObject>
#include <QString>

// The test drive window's rules: a speed range (km/h) or an engine-speed range, the coupling of
// engine speed to road speed, and the acceleration time. Each range's two edits keep each other
// apart; a bound set by a rule runs that edit's rule in turn.
//
// The time is measured on the engine speed: it runs from the moment the engine passes the
// lower bound upwards until it reaches the upper one (in speed mode the bounds are the engine
// speeds the coupling gives for the two road speeds).
class TestDriveModel : public QObject {
    Q_OBJECT
public:
    static constexpr int TickMs = 100; // Timer_TG_Drive
    static constexpr int SpeedMin = 20, SpeedMax = 200, SpeedStep = 1;
    static constexpr int RpmMin = 800, RpmMax = 8000, RpmStep = 100;
    static constexpr quint32 TimePanelRgb = 0xFFFF80;
    static constexpr quint32 TimePanelCoupledRgb = 0xFF8C8C;

    enum class Measure { Waiting, Running, Done };

    explicit TestDriveModel(QObject *parent = nullptr);

    bool speedMode() const { return m_speedMode; }
    bool coupled() const { return m_coupled; }
    int speedFrom() const { return m_speedFrom; }
    int speedTo() const { return m_speedTo; }
    int rpmFrom() const { return m_rpmFrom; }
    int rpmTo() const { return m_rpmTo; }

    // Which controls take input.
    bool speedFromEnabled() const { return m_speedMode; }
    bool speedToEnabled() const { return m_speedMode && m_coupled; }
    bool setEnabled() const { return m_speedMode; }
    bool rpmEnabled() const { return !m_speedMode; }
    bool timeEnabled() const { return !m_speedMode || m_coupled; }
    quint32 timePanelRgb() const { return m_coupled ? TimePanelCoupledRgb : TimePanelRgb; }

    void setSpeedMode(bool speed);
    void setSpeedFrom(int value);
    void setSpeedTo(int value);
    void setRpmFrom(int value);
    void setRpmTo(int value);
    // Button_Drive_Set: couples the current engine speed to the lower road speed.
    void couple();

    int currentRpm() const { return m_currentRpm; }
    void onRpm(int rpm);
    // One Timer_TG_Drive tick.
    void onTick();
    bool timerWanted() const { return m_measure == Measure::Running; }
    Measure measure() const { return m_measure; }
    int ticks() const { return m_ticks; }
    QString timeText() const;

signals:
    void changed();

private:
    int roadToRpm(int speed) const;

    bool m_speedMode = false;
    bool m_coupled = false;
    int m_speedFrom = 60;
    int m_speedTo = 100;
    int m_rpmFrom = 2000;
    int m_rpmTo = 4000;
    int m_ratioRpm = 0;
    int m_ratioSpeed = 1;
    int m_currentRpm = 0;
    int m_ticks = 0;
    Measure m_measure = Measure::Waiting;
    bool m_armed = false;
};
