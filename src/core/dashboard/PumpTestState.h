#pragma once

#include "dashboard/StatusColour.h"
#include "dashboard/TextLookup.h"
#include "link/ScriptCodes.h"

#include <QObject>
#include <QString>

// The gas pump test: the Run request, the running display and the last result, shown alike
// on the General, Configuration and Calibration tabs.
class PumpTestState : public QObject {
    Q_OBJECT
public:
    static constexpr quint8 ServiceFlag = 0x08;
    static constexpr int Operation = ScriptOperation::PumpTest;
    static constexpr int GaugeMaximum = 255;

    enum class Display { Idle, Running, Passed, Failed };

    explicit PumpTestState(QObject *parent = nullptr);

    void setTextLookup(TextLookup lookup);

    // Button_GEN_Pump_Run: offline the test is only marked and goes with the next service
    // action after connecting.
    void requestRun(bool connected);

    void showRunning(int pumpLevel, int pumpPressure);
    void showIdle();
    void showResult(bool passed);
    void hidePressureLabel();
    void setLevellingSeconds(int seconds);
    // Back to the start-up state: failed, nothing running.
    void reset();

    Display display() const { return m_display; }
    bool running() const { return m_display == Display::Running; }
    bool runButtonVisible() const { return !running(); }
    QString okText() const;
    StatusColour panelColour() const;
    StatusColour textColour() const;
    int gaugeValue() const { return m_gauge; }
    QString pressureText() const;
    bool pressureLabelVisible() const { return running() && !m_pressureHidden; }
    int levellingSeconds() const { return m_levellingSeconds; }

signals:
    void changed();
    void runningChanged(bool running);
    void serviceFlagRequested(quint8 flag);
    void operationRequested(int operation);

private:
    void setDisplay(Display display);

    TextLookup m_tr = keyAsText;
    Display m_display = Display::Failed;
    int m_gauge = 0;
    int m_pumpPressure = 0;
    bool m_pressureHidden = false;
    int m_levellingSeconds = 0;
};
