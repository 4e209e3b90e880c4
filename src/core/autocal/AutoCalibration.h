#pragma once

#include "autocal/AcbInterpreter.h"
#include "autocal/AcbTiming.h"
#include "autocal/InjectOnScript.h"
#include "calibration/CalibrationMap.h"

#include <QObject>
#include <QStringList>
#include <QVector>

#include <array>

class CalibrationMapModel;

// The auto-calibration run: it measures the average petrol time with every injector on petrol,
// switches a group of injectors to gas, measures again, and moves all nine map factors by 0.01
// until the two agree within the step's compare range; then the next group. The map as it was
// at Start is kept and comes back exactly on Stop, on a failure and after a lost connection.
//
// Time is counted in receive events of the link (onReceiveEvent); the program steps run in the
// AcbInterpreter when the countdown reaches 0. What the run needs from the ECU it asks for by
// signal; the session carries it out and reports the end of a map transmission.
class AutoCalibration : public QObject {
    Q_OBJECT
public:
    static constexpr int FactorStep = 100; // 0.01
    static constexpr int FactorMin = 1;
    static constexpr int CutOffHoldMs = 5000;
    static constexpr int CutOffNormalMs = 2000;

    enum class Phase { Petrol, Gas };
    enum class Mode { Petrol, Gas };
    enum class PromptColour { Attention, Running, Finished };

    struct Setup {
        QString script = QStringLiteral("1+2+3+4");
        std::array<AcbTiming::StepMs, AcbTiming::Steps> steps{};
        std::array<int, AcbTiming::Steps> comparUs{};
        int cycleMs = 160;
        bool defaultMap = true;
        bool animate = true;
    };

    // One compare of a step: the two averages and what happened to the factors.
    struct Record {
        int step = 0;
        int petrolAverage = 0;
        int gasAverage = 0;
        int factorChange = 0; // +-FactorStep, 0 when accepted or blocked
        bool accepted = false;
        bool exhausted = false;
    };

    struct Average {
        qint64 sum = 0;
        int count = 0;
        int value() const { return count ? int(sum / count) : 0; }
    };

    explicit AutoCalibration(CalibrationMapModel &map, QObject *parent = nullptr);

    // Settings of the next run (the running one keeps its own).
    void setSetup(const Setup &setup);
    const Setup &setup() const { return m_setup; }
    const AcbTiming &timing() const { return m_timing; }

    // Button_ACB_StartStop down: false when a run or its stop sequence is active.
    bool start();
    // Button_ACB_StartStop up: the stop sequence restores the map of Start.
    void stop();

    // After every receive event of the link: petrol times of cylinders 1 ... 4.
    void onReceiveEvent(const std::array<int, 4> &petrolTimes);
    // After every live data decode: the live average petrol time (us).
    void onLiveData(int petrolAverage);
    // The end-of-transfer action of the exchange scripts.
    void onTransmissionEnded();
    void onConnectionChanged(bool connected);

    bool running() const { return m_running; }
    bool startDown() const { return m_startDown; }
    int countdown() const { return m_countdown; }
    int step() const { return m_script.step(); }
    bool sampling() const { return m_sampling; }
    Phase phase() const { return m_phase; }
    bool transmitting() const { return m_transmitting; }
    const Average &petrolAverage() const { return m_petrol; }
    const Average &gasAverage() const { return m_gas; }
    // Gas_Injector_Set: bit 0 = injector 1.
    quint8 gasInjectorSet() const { return m_gasSet; }
    const CalibrationMap &backup() const { return m_backup; }
    // Prompt keys shown joined by a blank, and their colour.
    QStringList prompt() const { return m_prompt; }
    PromptColour promptColour() const { return m_promptColour; }
    int progressMaximum() const { return m_progressMax; }
    int progressPosition() const { return m_progressPos; }
    const QVector<Record> &records() const { return m_records; }
    const AcbInterpreter &interpreter() const { return m_interpreter; }
    // Test seam: runs a program of one's own instead of the built-in run program.
    void loadProgram(const QVector<int> &program) { m_interpreter.load(program); }

    // Runs one interpreter turn now (the tick does this when the countdown reaches 0).
    void runTurn() { m_interpreter.runTurn(); }

signals:
    void runningChanged(bool running);
    void startDownChanged(bool down);
    void promptChanged();
    void progressChanged();
    void averagesChanged();
    void recordsChanged();
    void workModeRequested(AutoCalibration::Mode mode, quint8 gasInjectorSet);
    void gasInjectorSetChanged(quint8 set);
    // Send the map to the ECU; with animate the Calibration tab shows while it goes.
    void mapTransmitRequested(bool animate);
    // A transmission asked for with animate has ended: the AutoCalibration tab comes back.
    void viewReturnDue();
    void mapRestored();
    void cutOffHoldChanged(int ms);
    // A program code that cannot be run (only the first since start is reported).
    void scriptError(const QString &text);

private:
    bool action(int code);
    bool condition(int code);
    void setPrompt(const QStringList &keys, PromptColour colour = PromptColour::Running);
    void setCountdown(int ticks) { m_countdown = ticks; }
    void requestMode(Mode mode);
    void setGasSet(quint8 set);
    void petrolPause(bool withMode);
    void petrolSample(bool withMode);
    void gasPause(bool withMode);
    void gasSample(bool withMode);
    void waitAction();
    void transmit();
    void begin();
    void finish();
    void end();
    void compare();
    bool adjust();
    void onScriptError(int position, int value);
    void setProgress(int maximum, int position);
    void setSampling(bool on) { m_sampling = on; }
    int stepIndex() const;
    void setFactors(const CalibrationMap::Values &factors);
    void stopBecause(const QStringList &failure);

    CalibrationMapModel &m_map;
    AcbInterpreter m_interpreter;
    Setup m_setup;
    Setup m_runSetup;
    AcbTiming m_timing;
    InjectOnScript m_script;
    bool m_running = false;
    bool m_startDown = false;
    bool m_suspended = false;
    int m_countdown = 0;
    int m_afterTransmission = 0;
    bool m_transmitting = false;
    bool m_sampling = false;
    Phase m_phase = Phase::Petrol;
    Average m_petrol;
    Average m_gas;
    bool m_accepted = false;
    int m_adjustTries = 0;
    quint8 m_gasSet = 0;
    CalibrationMap m_backup;
    CalibrationMap::Values m_lastAdjusted{};
    QStringList m_prompt;
    PromptColour m_promptColour = PromptColour::Attention;
    QStringList m_failure;
    int m_progressMax = 0;
    int m_progressPos = 0;
    QVector<Record> m_records;
    bool m_errorShown = false;
};
