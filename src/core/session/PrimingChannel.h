#pragma once

#include "config/PrimingBands.h"

#include <QObject>

#include <functional>
#include <optional>

class ConfigChannel;
class Configuration_Class;
class LiveDataDecoder;
class Settings_Class;

// Priming time and dry start by engine temperature: which band the engine is in, what the
// Configuration tab's two editors show while the bands rule, which of the editors and setting
// buttons can be used, and the band window (TForm_TMP) with its edits. One instance, owned by
// the session.
class PrimingChannel : public QObject {
    Q_OBJECT
public:
    using Kind = PrimingBands::Kind;
    static constexpr int PrimingParam = 96;

    PrimingChannel(ConfigChannel &config, LiveDataDecoder &liveData, Settings_Class &settings,
                   QObject *parent = nullptr);

    // The priming time the ECU reported through its status word (s), 0 before it did.
    void setReportedPrimingTime(std::function<int()> reported) { m_reported = std::move(reported); }
    int ECU_Priming_Time() const { return m_reported ? m_reported() : 0; }

    const Configuration_Class &record() const;
    bool sensorUsable() const;
    int aux1Tenths() const { return m_aux1Tenths; }
    int currentBand() const { return PrimingBands::bandForTenths(m_aux1Tenths); }
    int Band_Value(Kind kind) const;

    // Band_Window_Mode: 0 while the window is closed, else 1 (priming) or 2 (dry start).
    int Band_Window_Mode() const { return m_windowMode; }
    // Opens the window in a mode (closing it in another first); refused without a usable
    // sensor or, for dry start, with dry start off.
    bool openWindow(Kind kind);
    void closeWindow();
    // The band whose spin box is highlighted: the current band while the window is open and
    // the sensor is usable, else 0.
    int highlightedBand() const;
    // An edit of band 1..6 in the open window's mode: stored, then sent with its code.
    // Returns the value stored (clamped to the range).
    int setBandValue(int band, int value);

    bool primingButtonEnabled() const { return sensorUsable(); }
    bool primingEditorEnabled() const { return !sensorUsable(); }
    bool dryStartButtonEnabled() const;
    bool dryStartEditorEnabled() const;
    // What the tab's editors show while they are disabled; nothing while they edit their own
    // field.
    std::optional<int> primingShown() const;
    std::optional<int> dryStartShown() const;

signals:
    void windowModeChanged(int mode);
    // A live reply, the sensor state or dry start changed what the editors and the window show.
    void displayChanged();

private:
    // What a live reply can change on screen.
    struct Shown {
        std::optional<int> priming;
        std::optional<int> dryStart;
        int band = 0;
        bool operator==(const Shown &) const = default;
    };
    Shown shown() const { return {primingShown(), dryStartShown(), highlightedBand()}; }
    void onSensorChanged(bool usable);
    void announceDisplay();

    ConfigChannel &m_config;
    LiveDataDecoder &m_liveData;
    Settings_Class &m_settings;
    std::function<int()> m_reported;
    int m_aux1Tenths = 0;
    int m_windowMode = 0;
    Shown m_lastShown;
};
