/*
 * Advances a simulated petrol engine in slices of at most StepMs. Each slice updates the run state
 * first, then speed, temperatures and gas pressure, the lambda loop and the battery voltage, so
 * later stages work from the values just computed. setGas() supplies the cylinder mask and map
 * factor; the lambda loop turns their mismatch with trueFactor() into a trim, which petrolTime()
 * and gasTime() then apply. All noise comes from one seeded generator, so a run depends on the
 * order of its draws.
 */
#include "EngineModel.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int LambdaWarmUpMs = 15000;
constexpr int LambdaSwitchMs = 600;
constexpr double TrimTimeConstantMs = 1500.0;
constexpr double ReducerTimeConstantMs = 120000.0;
constexpr double EcuTimeConstantMs = 300000.0;
constexpr double PressureRiseMs = 800.0;
constexpr double PressureDecayMs = 20000.0;
constexpr int LeanRichThreshold = 150;

// First-order lag: 20 ms against 1500 ms closes 1/75 of the gap. The cap at 1.0 lands on the
// target instead of overshooting when ms exceeds the time constant.
double approach(double value, double target, int ms, double timeConstantMs) {
    const double fraction = std::min(1.0, ms / timeConstantMs);
    return value + (target - value) * fraction;
}

} // namespace

// Seed 0 is replaced because xorshift can never leave an all-zero state.
EngineModel::EngineModel(quint32 seed, bool running)
    : m_random(seed == 0 ? 0x9E3779B9u : seed)
    , m_state(running ? State::Running : State::Off) {
    for (int &spread : m_cylinderSpread)
        spread = jitter(100); // +-1 % in 1/10000
    if (running) {
        m_rpm = m_idleRpm;
        m_battery = 1410;
        m_runningMs = 0;
    }
}

quint32 EngineModel::random() {
    // xorshift32: small, fast and the same everywhere.
    m_random ^= m_random << 13;
    m_random ^= m_random >> 17;
    m_random ^= m_random << 5;
    return m_random;
}

// Uniform over both ends: amplitude 15 takes a remainder of 0 to 30 and shifts it to -15 to 15.
int EngineModel::jitter(int amplitude) {
    if (amplitude <= 0)
        return 0;
    return static_cast<int>(random() % static_cast<quint32>(2 * amplitude + 1)) - amplitude;
}

void EngineModel::start() {
    if (m_state == State::Off) {
        m_state = State::Cranking;
        m_stateMs = 0;
    }
}

// Injection times read 0 at once, but speed, lambda and battery keep their last values until the
// next step. Clearing m_runningMs makes the lambda probe warm up again after a restart.
void EngineModel::stop() {
    m_state = State::Off;
    m_stateMs = 0;
    m_runningMs = 0;
}

void EngineModel::setThrottle(int percent) {
    m_throttle = std::clamp(percent, 0, 100);
}

void EngineModel::setGas(quint8 cylinderMask, int mapFactor) {
    m_gasMask = cylinderMask;
    // At least 1, since the lambda loop divides by it.
    m_mapFactor = std::max(1, mapFactor);
}

int EngineModel::trueFactor(int petrolUs) const {
    const int clamped = std::clamp(petrolUs, 0, 25000);
    if (m_trueCurve)
        return m_trueCurve(clamped) + m_trueFactorShift;
    // 2600 us gives 13000 - 208 = 12792.
    return 13000 - clamped * 2000 / 25000 + m_trueFactorShift;
}

// step(50) runs slices of 20, 20 and 10 ms. Every slice draws random numbers, so splitting the
// same time differently changes the run.
void EngineModel::step(int ms) {
    while (ms > 0) {
        const int slice = std::min(ms, StepMs);
        stepOnce(slice);
        ms -= slice;
    }
}

void EngineModel::stepOnce(int ms) {
    m_elapsedMs += ms;
    if (m_autoDrive)
        m_throttle = autoDriveThrottle();
    updateState(ms);
    updateSpeed();
    updateTemperatures(ms);
    updateLambdaLoop(ms);
    updateElectrics();
    // Drawn once per slice, so reading injection times neither advances the generator nor changes
    // between steps.
    m_jitterUs = jitter(15);
}

void EngineModel::updateState(int ms) {
    m_stateMs += ms;
    if (m_state == State::Cranking && m_stateMs >= CrankingMs) {
        m_state = State::Running;
        m_stateMs = 0;
    }
    if (m_state == State::Running)
        m_runningMs += ms;
}

void EngineModel::updateSpeed() {
    switch (m_state) {
    case State::Off:
        m_rpm = 0;
        return;
    case State::Cranking:
        m_rpm = 220 + jitter(20);
        return;
    case State::Running:
        break;
    }
    // A cold engine idles a little faster.
    const double cold = std::clamp((600.0 - m_reducerTemp) / 400.0, 0.0, 1.0);
    const double target = m_idleRpm + 30 * cold + m_throttle * 45.0;
    m_rpm = approach(m_rpm, target, StepMs, 250.0);
    // The wobble moves only near the target speed and stays out of m_rpm; rpm() adds it.
    if (m_rpm < target + 60 && m_rpm > target - 60)
        m_rpmJitter = std::clamp(m_rpmJitter + jitter(6), -20, 20);
}

void EngineModel::updateTemperatures(int ms) {
    const bool running = m_state == State::Running;
    m_reducerTemp = approach(m_reducerTemp, running ? 800.0 : 200.0, ms, ReducerTimeConstantMs);
    m_ecuTemp = approach(m_ecuTemp, running ? 380.0 : 220.0, ms, EcuTimeConstantMs);
    const bool gasFlows = running && m_gasMask != 0;
    const double target = gasFlows ? 120.0 - m_throttle * 0.2 : 0.0;
    // Pressure builds quickly while gas flows but leaks away slowly once it stops.
    m_pressure = approach(m_pressure, target, ms, gasFlows ? PressureRiseMs : PressureDecayMs);
}

void EngineModel::updateLambdaLoop(int ms) {
    if (m_state != State::Running) {
        m_trim = 10000;
        m_lambda = 10;
        return;
    }
    // Warm idle with a map factor of 10000 gives a target of 12792, so petrol times grow by about
    // 28 %. The untrimmed time is used, so the trim does not feed back into its own target.
    double target = 10000;
    if (m_gasMask != 0)
        target = 10000.0 * trueFactor(basePetrolTime()) / m_mapFactor;
    target = std::clamp(target, 7000.0, 13000.0);
    m_trim = approach(m_trim, target, ms, TrimTimeConstantMs);

    if (m_runningMs < LambdaWarmUpMs) {
        m_lambda = 45 + jitter(1);
        return;
    }
    // What the trim has yet to correct: above the threshold the probe reads lean, below its
    // negative rich, and in between it swings every 600 ms.
    const double uncorrected = target - m_trim;
    if (uncorrected > LeanRichThreshold) {
        m_lambda = 10 + jitter(2);
        return;
    }
    if (uncorrected < -LeanRichThreshold) {
        m_lambda = 80 + jitter(2);
        return;
    }
    m_lambdaPhaseMs += ms;
    if (m_lambdaPhaseMs >= LambdaSwitchMs) {
        m_lambdaPhaseMs = 0;
        m_lambdaRich = !m_lambdaRich;
    }
    m_lambda = (m_lambdaRich ? 75 : 15) + jitter(3);
}

void EngineModel::updateElectrics() {
    switch (m_state) {
    case State::Off:
        m_battery = 1240 + jitter(1);
        break;
    case State::Cranking:
        m_battery = 1050 + jitter(30);
        break;
    case State::Running:
        m_battery = 1410 + jitter(3);
        break;
    }
}

int EngineModel::autoDriveThrottle() const {
    // The cycle follows total simulated time, so switching it on can join it midway.
    const int phase = (m_elapsedMs / 1000) % 60;
    if (phase < 20)
        return 0;
    if (phase < 30)
        return 25;
    if (phase < 38)
        return 50;
    if (phase < 45)
        return 15;
    return 0;
}

void EngineModel::setIdleRpm(int rpm) {
    m_idleRpm = std::clamp(rpm, 300, 3000);
}

int EngineModel::rpm() const {
    if (m_state != State::Running)
        return static_cast<int>(m_rpm);
    return std::max(0, static_cast<int>(m_rpm) + m_rpmJitter);
}

int EngineModel::basePetrolTime() const {
    if (m_state == State::Off)
        return 0;
    if (m_state == State::Cranking)
        return 9000;
    // 1 at 20 degC or below, falling to 0 at 60 degC; a cold idle therefore injects 2600 * 1.25 =
    // 3250 us.
    const double cold = std::clamp((600.0 - m_reducerTemp) / 400.0, 0.0, 1.0);
    const double base = 2600.0 + m_throttle * 110.0;
    return static_cast<int>(base * (1.0 + 0.25 * cold));
}

int EngineModel::petrolTime(int cylinder) const {
    if (cylinder < 1 || cylinder > MaxCylinders || m_state == State::Off)
        return 0;
    const double spread = 1.0 + m_cylinderSpread[cylinder - 1] / 10000.0;
    const double time = basePetrolTime() * (m_trim / 10000.0) * spread + m_jitterUs;
    return std::max(0, static_cast<int>(time));
}

int EngineModel::gasTime(int cylinder) const {
    if (cylinder < 1 || cylinder > MaxCylinders || !(m_gasMask & (1u << (cylinder - 1))))
        return 0;
    // Widened to 64 bits because setGas() puts no upper limit on the factor.
    return static_cast<int>(static_cast<qint64>(petrolTime(cylinder)) * m_mapFactor / 10000);
}
