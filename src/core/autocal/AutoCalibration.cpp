/*
 * Drives one auto-calibration run as a state machine clocked by receive events. start() freezes
 * the settings, backs up the map and loads the run program; from then on each tick lowers
 * m_countdown, and at 0 an interpreter turn calls back into action() and condition(). onLiveData()
 * feeds the petrol or gas average, compare() judges the pair, adjust() shifts the factors, and
 * transmit() parks the program until onTransmissionEnded() sets a new countdown. Every abort
 * passes through stopBecause(), which swaps in the stop program; m_running itself falls only in
 * end().
 */
#include "autocal/AutoCalibration.h"

#include "autocal/AcbCodes.h"
#include "calibration/CalibrationMapModel.h"

#include <algorithm>
#include <cstdlib>

namespace {

const QString PromptWait = QStringLiteral("ACB_Prompt_Wait");
const QString PromptRun = QStringLiteral("ACB_Prompt_Run_AutoCalibration");
const QString PromptRestore = QStringLiteral("ACB_Prompt_Restore_CLB");
const QString PromptStart = QStringLiteral("ACB_Prompt_Start");
const QString PromptConnect = QStringLiteral("ACB_Prompt_Connect");
const QString PromptFailed = QStringLiteral("ACB_Prompt_Failed");
const QString PromptNotPetrol = QStringLiteral("ACB_Prompt_Not_Petrol");

} // namespace

// The model is held by reference and must outlive this object. The hooks capture this, which is
// sound because the interpreter is a member and goes away together with it.
AutoCalibration::AutoCalibration(CalibrationMapModel &map, QObject *parent)
    : QObject(parent)
    , m_map(map)
    , m_prompt{PromptStart} {
    m_interpreter.setHooks({[this](int code) { return action(code); },
                            [this](int code) { return condition(code); },
                            [this](int number) {
                                const QString key = AcbInterpreter::promptKey(number);
                                // A stop after a failure says why instead of "stopped".
                                if (number == AcbPrompt::Stoped && !m_failure.isEmpty())
                                    setPrompt(m_failure);
                                else
                                    setPrompt(key.isEmpty() ? QStringList() : QStringList{key});
                            },
                            [this] { setCountdown(m_timing.oneSecond); },
                            [this](int position, int value) { onScriptError(position, value); }});
    // Gives timing and progress usable values before the first start().
    setSetup(m_setup);
}

// During a run the new settings are only stored, since m_timing belongs to the run in progress;
// end() calls this again with m_setup to bring them into force.
void AutoCalibration::setSetup(const Setup &setup) {
    m_setup = setup;
    if (m_running)
        return;
    m_timing = AcbTiming::from(setup.cycleMs, setup.steps);
    setProgress(m_timing.progressMaximum(int(InjectOnScript::steps(setup.script).size())), 0);
}

bool AutoCalibration::start() {
    if (m_running)
        return false;
    // The run works on this copy, so a later setSetup() cannot change its compare ranges, script
    // or animate option midway.
    m_runSetup = m_setup;
    m_timing = AcbTiming::from(m_runSetup.cycleMs, m_runSetup.steps);
    m_running = true;
    m_suspended = false;
    m_failure.clear();
    m_records.clear();
    // Taken before the program can touch the map: begin() may load the default map and adjust()
    // moves the factors, and RestoreMap puts exactly this copy back.
    m_backup = m_map.map();
    m_lastAdjusted = m_backup.Factor_Point;
    m_transmitting = false;
    m_petrol = {};
    m_gas = {};
    emit recordsChanged();
    emit runningChanged(true);
    emit cutOffHoldChanged(CutOffHoldMs);
    m_startDown = true;
    emit startDownChanged(true);
    // Puts the injectors on petrol and sets the first countdown, so the program loaded next gets
    // its first turn only once m_timing.wait events have passed.
    waitAction();
    m_interpreter.load(AcbInterpreter::runProgram());
    m_script.setText(m_runSetup.script);
    setProgress(m_timing.progressMaximum(int(InjectOnScript::steps(m_runSetup.script).size())), 0);
    return true;
}

// Ignored once m_startDown has fallen, so a second call cannot start the stop sequence over again.
void AutoCalibration::stop() {
    if (!m_running || !m_startDown)
        return;
    stopBecause({});
}

// The reason is kept in m_failure because the prompt hook shows it later, when the stop program
// reaches its Stoped prompt; an empty list leaves the ordinary text. The run stays active until
// the stop program arrives at its End action.
void AutoCalibration::stopBecause(const QStringList &failure) {
    m_failure = failure;
    if (m_startDown) {
        m_startDown = false;
        emit startDownChanged(false);
    }
    m_suspended = false;
    m_transmitting = false;
    setSampling(false);
    m_interpreter.load(AcbInterpreter::stopProgram());
    // Replaces whatever wait the interrupted step had left; the stop program gets its first turn
    // when this one runs out.
    setCountdown(m_timing.endWait);
}

void AutoCalibration::onReceiveEvent(const std::array<int, 4> &petrolTimes) {
    if (!m_running || m_suspended)
        return;
    // Four zero petrol times mean failure only while m_startDown is set. During the stop sequence
    // or after finish() they are let through, so the remaining program steps can still be counted
    // down.
    if (m_startDown &&
        std::all_of(petrolTimes.begin(), petrolTimes.end(), [](int t) { return t == 0; })) {
        stopBecause({PromptFailed, PromptNotPetrol});
        return;
    }
    --m_countdown;
    // The bar stands still during a transmission, and it stops at its maximum even if the run
    // takes longer.
    if (!m_transmitting && m_progressPos < m_progressMax)
        setProgress(m_progressMax, m_progressPos + 1);
    // Tests for exactly 0, not for 0 or less. A turn that starts a transmission sets no countdown,
    // so the counter sinks to -1, -2 and so on without another turn until onTransmissionEnded()
    // sets a positive wait.
    if (m_countdown == 0)
        m_interpreter.runTurn();
}

// Samples count only between a sample action and the next pause, wait or transmission. The phase
// picks the sum, so m_phase and m_sampling must be set together.
void AutoCalibration::onLiveData(int petrolAverage) {
    if (!m_running || !m_sampling)
        return;
    Average &average = m_phase == Phase::Petrol ? m_petrol : m_gas;
    average.sum += petrolAverage;
    ++average.count;
    emit averagesChanged();
}

void AutoCalibration::onTransmissionEnded() {
    if (!m_running || !m_transmitting)
        return;
    // Cleared first so that a repeated end report is ignored and cannot restart the countdown.
    m_transmitting = false;
    setCountdown(m_afterTransmission);
    if (m_runSetup.animate)
        emit viewReturnDue();
}

void AutoCalibration::onConnectionChanged(bool connected) {
    if (!m_running)
        return;
    if (!connected) {
        // Nothing reaches the ECU now; the map of Start goes back once it answers again.
        m_suspended = true;
        m_transmitting = false;
        setSampling(false);
        setPrompt({PromptConnect}, PromptColour::Attention);
        setProgress(0, 0);
        return;
    }
    // After a loss in mid-run the connection becomes the failure shown. If a stop was already
    // under way its reason is kept, and the stop program is loaded afresh from its beginning.
    if (m_suspended)
        stopBecause(m_startDown ? QStringList{PromptConnect} : m_failure);
}

// The result goes back to the interpreter. The actions returning true are done at once and set no
// countdown; those returning false have set a countdown or begun a transmission, apart from End,
// which closes the run, and unknown codes.
bool AutoCalibration::action(int code) {
    using namespace AcbAction;
    switch (code) {
    case Wait:
        waitAction();
        return false;
    case Nothing:
        return true;
    case PetrolPauseWithMode:
    case PetrolPause:
        petrolPause(code == PetrolPauseWithMode);
        return false;
    case PetrolSampleWithMode:
    case PetrolSample:
        petrolSample(code == PetrolSampleWithMode);
        return false;
    case GasPauseWithMode:
    case GasPause:
        gasPause(code == GasPauseWithMode);
        return false;
    case GasSampleWithMode:
    case GasSample:
        gasSample(code == GasSampleWithMode);
        return false;
    case TransmitMap:
        transmit();
        return false;
    case RestoreMap:
        // The backup goes in through replace(), which signals even when the map is unchanged, and
        // is then sent to the ECU like any other map.
        m_map.replace(m_backup);
        emit mapRestored();
        setPrompt({PromptWait, PromptRestore});
        transmit();
        return false;
    case ResetProgress:
        setProgress(0, 0);
        return true;
    case GasPauseShort:
        gasPause(true);
        // Overrides the step's pause that gasPause() has just set.
        setCountdown(m_timing.wait);
        m_afterTransmission = m_timing.wait;
        return false;
    case RewindScript:
        // Rewinding alone leaves step 0 with no injectors, so the first group is taken at once.
        m_script.rewind();
        m_script.next();
        return true;
    case Begin:
        begin();
        return false;
    case RangeExhausted:
        // Returns to the last factors that were within range: those of begin() or of the latest
        // successful adjust().
        setFactors(m_lastAdjusted);
        transmit();
        return false;
    case End:
        end();
        return false;
    case Finish:
        finish();
        return false;
    default:
        return false;
    }
}

// Conditions come in opposite pairs, and the test itself does work: asking either code of a pair
// appends a record, takes the next group or moves the factors. Each evaluation therefore counts as
// one step of the run, not as a mere query.
bool AutoCalibration::condition(int code) {
    using namespace AcbCondition;
    switch (code) {
    case Accepted:
    case NotAccepted:
        compare();
        return (code == Accepted) == m_accepted;
    case NoFurtherGroup:
    case NextGroupTaken: {
        // The step limit is tested first, so next() does not advance the script past the steps
        // that have timing and compare values.
        const bool taken = m_script.step() < AcbTiming::Steps && m_script.next();
        return (code == NextGroupTaken) == taken;
    }
    case Adjusted:
    case NotAdjusted:
        return (code == Adjusted) == adjust();
    default:
        return false;
    }
}

void AutoCalibration::setPrompt(const QStringList &keys, PromptColour colour) {
    m_prompt = keys;
    m_promptColour = colour;
    emit promptChanged();
}

void AutoCalibration::requestMode(Mode mode) {
    emit workModeRequested(mode, m_gasSet);
}

void AutoCalibration::setGasSet(quint8 set) {
    if (set == m_gasSet)
        return;
    m_gasSet = set;
    emit gasInjectorSetChanged(set);
}

int AutoCalibration::stepIndex() const {
    // Steps count from 1 and the arrays from 0: step 3 reads index 2. Step 0, before the first
    // group, falls back to index 0.
    return std::clamp(m_script.step(), 1, AcbTiming::Steps) - 1;
}

void AutoCalibration::waitAction() {
    setCountdown(m_timing.wait);
    setPrompt({PromptWait});
    m_phase = Phase::Petrol;
    setSampling(false);
    // Emptied before requestMode(), because the mode signal carries m_gasSet along.
    setGasSet(0);
    requestMode(Mode::Petrol);
}

void AutoCalibration::petrolPause(bool withMode) {
    m_phase = Phase::Petrol;
    if (withMode)
        requestMode(Mode::Petrol);
    setCountdown(m_timing.pause[stepIndex()]);
    setSampling(false);
    setPrompt({QStringLiteral("ACB_Prompt_Petrol_Pause")});
}

void AutoCalibration::petrolSample(bool withMode) {
    // Each sample starts from an empty sum, so values from before the pause or from an earlier try
    // do not enter the average.
    m_petrol = {};
    if (withMode)
        requestMode(Mode::Petrol);
    m_phase = Phase::Petrol;
    setSampling(true);
    setCountdown(m_timing.stabil[stepIndex()]);
    setPrompt({QStringLiteral("ACB_Prompt_Petrol_Sample")});
    emit averagesChanged();
}

void AutoCalibration::gasPause(bool withMode) {
    // The new group is added to the injectors already on gas; waitAction() and finish() empty the
    // set.
    setGasSet(m_gasSet | m_script.mask());
    m_phase = Phase::Gas;
    if (withMode)
        requestMode(Mode::Gas);
    setCountdown(m_timing.pause[stepIndex()]);
    setSampling(false);
    setPrompt({QStringLiteral("ACB_Prompt_Gas_Pause")});
}

void AutoCalibration::gasSample(bool withMode) {
    m_gas = {};
    if (withMode)
        requestMode(Mode::Gas);
    m_phase = Phase::Gas;
    setSampling(true);
    setCountdown(m_timing.stabil[stepIndex()]);
    setPrompt({QStringLiteral("ACB_Prompt_Gas_Sample")});
    emit averagesChanged();
}

// Sets no countdown: the program waits for onTransmissionEnded(), which then applies
// m_afterTransmission.
void AutoCalibration::transmit() {
    setSampling(false);
    m_transmitting = true;
    m_afterTransmission = m_timing.wait;
    emit mapTransmitRequested(m_runSetup.animate);
}

void AutoCalibration::begin() {
    m_script.rewind();
    if (m_runSetup.defaultMap)
        m_map.CLB_Set_Default();
    // Read after the optional default map, so that RangeExhausted falls back to the map this run
    // really began with.
    m_lastAdjusted = m_map.map().Factor_Point;
    setPrompt({PromptWait, PromptRun});
    transmit();
}

void AutoCalibration::finish() {
    // Keeps the prompt keys and changes only the colour.
    setPrompt(m_prompt, PromptColour::Finished);
    setCountdown(m_timing.endWait);
    setSampling(false);
    if (m_startDown) {
        // From here on stop() does nothing and zero petrol times no longer count as a failure.
        m_startDown = false;
        emit startDownChanged(false);
    }
    setGasSet(0);
    requestMode(Mode::Petrol);
}

void AutoCalibration::end() {
    emit cutOffHoldChanged(CutOffNormalMs);
    setProgress(0, 0);
    m_running = false;
    m_transmitting = false;
    emit runningChanged(false);
    // The next run's figures, from the settings as they are now.
    setSetup(m_setup);
}

void AutoCalibration::compare() {
    const int petrol = m_petrol.value();
    const int gas = m_gas.value();
    // The limit is inclusive. With a range of 200, averages of 4000 and 4200 are accepted, 4000
    // and 4201 are not.
    m_accepted = std::abs(petrol - gas) <= m_runSetup.comparUs[stepIndex()];
    m_records.append({m_script.step(), petrol, gas, 0, m_accepted, false});
    emit recordsChanged();
}

// Moves all nine factors by the same amount or none of them, which keeps the shape of the curve.
// Petrol 4000 against gas 4300 gives +100, so a factor of 10000 becomes 10100. A single factor at
// 19900 blocks the upward move for all, since 20000 is already outside the range.
bool AutoCalibration::adjust() {
    const int d = m_petrol.value() < m_gas.value() ? FactorStep : -FactorStep;
    CalibrationMap::Values factors = m_map.map().Factor_Point;
    const bool possible = std::all_of(factors.begin(), factors.end(), [d](int f) {
        return f + d >= FactorMin && f + d < CalibrationMap::FactorRange;
    });
    // Completes the record that compare() appended for the same pair of averages.
    if (!m_records.isEmpty()) {
        m_records.last().factorChange = possible ? d : 0;
        m_records.last().exhausted = !possible;
        emit recordsChanged();
    }
    if (!possible)
        return false;
    for (int &f : factors)
        f += d;
    setFactors(factors);
    m_lastAdjusted = factors;
    // The step is to be measured again, so the bar goes back by the ticks this costs, but not
    // below 0.
    setProgress(m_progressMax,
                std::max(0, m_progressPos - m_timing.adjustmentTicks(m_script.step())));
    return true;
}

void AutoCalibration::setFactors(const CalibrationMap::Values &factors) {
    CalibrationMap map = m_map.map();
    if (map.Factor_Point == factors)
        return;
    map.Factor_Point = factors;
    m_map.edit(map);
}

// The stop program is loaded only while m_startDown is set; an error inside the stop program
// itself therefore does not load it again and again.
void AutoCalibration::onScriptError(int position, int value) {
    if (!m_errorShown) {
        m_errorShown = true;
        emit scriptError(AcbInterpreter::errorText(position, value));
    }
    // A program that cannot be run is not run on: the map of Start goes back.
    if (m_running && m_startDown)
        stopBecause({PromptFailed});
}

void AutoCalibration::setProgress(int maximum, int position) {
    if (maximum == m_progressMax && position == m_progressPos)
        return;
    m_progressMax = maximum;
    m_progressPos = position;
    emit progressChanged();
}
