#pragma once

#include <QtGlobal>
#include <array>
#include <functional>

// A small engine with its petrol ECU, as the gas ECU sees it through its inputs. Time moves only
// through step(), so a test can drive it synchronously; the same seed gives the same run.
//
// On gas the petrol ECU's lambda loop corrects the mixture: when the gas factor of the map
// delivers less gas than the car really needs (its true factor curve), the petrol ECU sees a
// lean mixture and lengthens its injection time, and the reverse. An auto-calibration that
// compares petrol times on petrol and on gas therefore converges on the true curve.
class EngineModel {
public:
    enum class State { Off, Cranking, Running };

    static constexpr int CrankingMs = 1200;
    static constexpr int StepMs = 20;
    static constexpr int IdleRpm = 800;
    static constexpr int MaxCylinders = 8;

    explicit EngineModel(quint32 seed = 1, bool running = true);

    void step(int ms);

    void start();
    void stop();
    State state() const { return m_state; }
    bool isRunning() const { return m_state == State::Running; }

    // Warm idle speed of this car (rpm).
    void setIdleRpm(int rpm);
    int idleRpm() const { return m_idleRpm; }

    // 0 = idle, 100 = full throttle.
    void setThrottle(int percent);
    int throttle() const { return m_throttle; }
    // Repeats a fixed idle / revving cycle, for demonstrations.
    void setAutoDrive(bool on) { m_autoDrive = on; }

    // The gas ECU's side: which cylinders run on gas and the factor its map gives now
    // (1/10000). The petrol ECU then reacts through its lambda loop.
    void setGas(quint8 cylinderMask, int mapFactor);
    quint8 gasMask() const { return m_gasMask; }

    // The car's real need: factor (1/10000) for a petrol time (us). Default falls from 1.30 at
    // 0 us to 1.10 at 25000 us.
    int trueFactor(int petrolUs) const;
    void setTrueFactorShift(int shift) { m_trueFactorShift = shift; }
    // Another car: its factor for a petrol time (us) replaces the default slope.
    void setTrueFactorCurve(std::function<int(int)> curve) { m_trueCurve = std::move(curve); }

    // Petrol time the petrol ECU would inject without any lambda correction (us).
    int basePetrolTime() const;
    // Measured per-cylinder petrol time (us), cylinder 1 .. 8.
    int petrolTime(int cylinder) const;
    // Gas injection time (us) of a cylinder on gas, 0 otherwise.
    int gasTime(int cylinder) const;
    // Petrol ECU's lambda correction (1/10000, 10000 = none).
    int lambdaTrim() const { return static_cast<int>(m_trim); }

    int rpm() const;
    int batteryCentivolts() const { return m_battery; }
    int lambdaCentivolts() const { return m_lambda; }
    // Gas pressure above the manifold, 0.01 bar.
    int pressure() const { return static_cast<int>(m_pressure); }
    // Temperatures in 0.1 degC.
    int reducerTemp() const { return static_cast<int>(m_reducerTemp); }
    int ecuTemp() const { return static_cast<int>(m_ecuTemp); }
    int elapsedMs() const { return m_elapsedMs; }

private:
    quint32 random();
    int jitter(int amplitude);
    void stepOnce(int ms);
    void updateState(int ms);
    void updateSpeed();
    void updateTemperatures(int ms);
    void updateLambdaLoop(int ms);
    void updateElectrics();
    int autoDriveThrottle() const;

    quint32 m_random;
    State m_state;
    int m_stateMs = 0;
    int m_elapsedMs = 0;
    int m_throttle = 0;
    int m_idleRpm = IdleRpm;
    bool m_autoDrive = false;
    quint8 m_gasMask = 0;
    int m_mapFactor = 10000;
    int m_trueFactorShift = 0;
    std::function<int(int)> m_trueCurve;
    double m_trim = 10000;
    int m_runningMs = 0;
    double m_rpm = 0;
    int m_battery = 1240;
    int m_lambda = 45;
    int m_lambdaPhaseMs = 0;
    bool m_lambdaRich = false;
    int m_rpmJitter = 0;
    double m_pressure = 0;
    double m_reducerTemp = 200;
    double m_ecuTemp = 220;
    int m_jitterUs = 0;
    std::array<int, MaxCylinders> m_cylinderSpread{};
};
