#pragma once

#include "dashboard/StatusColour.h"

#include <QObject>
#include <QString>
#include <array>

class QTimer;

// The driver's switch mimic on the Configuration tab: seven lamps following the work mode
// and, with the software level sensor, the level-measurement mode.
class SwitchLamps : public QObject {
    Q_OBJECT
public:
    enum Lamp { Red, Green1, Green2, Green3, Green4, Green5, Yellow, LampCount };
    static constexpr int BlinkIntervalMs = 500;

    // Level-measurement modes (high nibble of the live data's level byte).
    static constexpr int LevelNone = 0;
    static constexpr int LevelWait = 16;
    static constexpr int LevelEtalon = 32;
    static constexpr int LevelPause = 64;
    static constexpr int LevelWork = 128;

    explicit SwitchLamps(QObject *parent = nullptr);

    void setMode(int mode);
    // No ECU: every lamp dark, no blinking.
    void reset();
    // Whether ComboBox_CFG_Level_Type shows the software level sensor.
    void setSoftwareLevel(bool software);
    bool softwareLevel() const { return m_softwareLevel; }
    void updateLevelMode(int levelBits);
    int levelMode() const { return m_levelMode; }
    QString levelModeTextKey() const;
    QString levelModeHintKey() const;

    StatusColour colour(Lamp lamp) const { return m_colour[std::size_t(lamp)]; }
    bool blinking() const { return m_blinking; }
    // Timer_Led_Automat's step.
    void onBlinkTick();
    void attachTimer(QTimer *timer);

signals:
    void lampChanged(int lamp);
    void blinkingChanged(bool on);
    void levelModeChanged();

private:
    void setLamp(Lamp lamp, bool lit);
    void setBlinking(bool on);
    void showGasLamps();

    std::array<StatusColour, LampCount> m_colour{};
    int m_mode = 0;
    bool m_softwareLevel = false;
    int m_levelMode = LevelNone;
    bool m_blinking = false;
};
