#pragma once

#include "autocal/AcbSettings.h"
#include "autocal/AutoCalibration.h"

#include <QObject>

#include <functional>

class CalibrationChannel;
class ConfigChannel;
class EcuChannel;
class MessagePoster;
class Settings_Class;

// The auto-calibration in the running program: its settings, the run, and their place in the
// exchange (receive-event ticks, live samples, work-mode and map requests, the end of a
// transfer, "not running" for the scripts). One instance, owned by the session.
class AutoCalibrationChannel : public QObject {
    Q_OBJECT
public:
    static constexpr int MessageScriptError = 4;

    AutoCalibrationChannel(EcuChannel &ecu, ConfigChannel &config, CalibrationChannel &calibration,
                           Settings_Class &settings, MessagePoster &messages,
                           QObject *parent = nullptr);
    ~AutoCalibrationChannel() override;

    AutoCalibration &run() { return m_run; }
    AcbSettings &settings() { return m_settings; }

    // Button_ACB_StartStop: Start while connected and the script editor is closed, Stop while
    // running. False when nothing was started yet: a Start may wait for the gate and starts
    // once it lets the step through (startDownChanged tells).
    bool startStop(bool down);
    // What Start and Stop pass first: the configuration file's overwrite question. The gate
    // runs the step at once, later, or never; an empty step only asks.
    using Gate = std::function<void(std::function<void()>)>;
    void setStartStopGate(Gate gate) { m_gate = std::move(gate); }
    // Button_ACB_Script down: Start is refused while the editor is open.
    void setScriptEditorOpen(bool open) { m_editorOpen = open; }
    bool scriptEditorOpen() const { return m_editorOpen; }
    // Mono (single-point) injection has no auto-calibration.
    bool available() const { return !m_mono; }

signals:
    // The Calibration tab should show while the map goes out, and come back after.
    void calibrationPageWanted();
    void autoCalibrationPageWanted();
    void availableChanged(bool available);

private:
    void wireExchange();
    bool startAllowed() const;
    bool startNow();

    EcuChannel &m_ecu;
    ConfigChannel &m_config;
    CalibrationChannel &m_calibration;
    AcbSettings m_settings;
    AutoCalibration m_run;
    Gate m_gate;
    bool m_editorOpen = false;
    bool m_mono = false;
};
