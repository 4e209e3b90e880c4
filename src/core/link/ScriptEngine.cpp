/*
 * Runs the exchanges with the ECU as scripts of plain numbers held in a 1-based array of cells.
 * RunScript() walks the cells through step(), which resolves control codes and passes actions and
 * conditions to dispatch(), until an action stages a request on the link or otherwise sets m_wait;
 * the next pass resumes from m_position. Owners of data register hooks, payloads and list builders
 * by code number, and an action's hook runs before the engine's own part of it. Action 198 turns
 * m_requestedOperation into a newly loaded script. A script error puts the polling script back.
 */
#include "ScriptEngine.h"

#include "link/BuiltInScripts.h"
#include "link/Command.h"
#include "link/CommandSet.h"
#include "link/EcuLink.h"
#include "link/ScriptCodes.h"

#include <algorithm>

namespace {

// Lies outside every range dispatch() accepts, so reading a cell beyond the array ends as a script
// error instead of an action.
constexpr int Invalid = -1;

bool inRange(int v, int low, int high) {
    return v >= low && v <= high;
}

// Codes 20 ... 199 that are actions; every other code of that range is an error.
bool isBuiltInAction(int code) {
    // The gaps, such as 28, 59 or 114 ... 195, become valid only when setAction() registers a
    // handler for them; see isKnownAction().
    return inRange(code, 21, 27) || inRange(code, 30, 45) || inRange(code, 50, 58) ||
           inRange(code, 60, 68) || inRange(code, 70, 77) || code == 80 || code == 83 ||
           inRange(code, 85, 113) || inRange(code, 196, 198);
}

// Actions whose whole effect is the engine's own (the others need their owner's hook).
bool isSelfContainedAction(int code) {
    using namespace ScriptAction;
    // ShowLoader is left out although builtInAction() ends the pass for it: it still counts as
    // unhandled until a hook is registered. The ranges rely on the numeric order of the codes, so
    // a code added between two others may fall into one.
    return inRange(code, Connect, ServiceAction) || inRange(code, ReadIdent, ReadParams2) ||
           inRange(code, LengthCarNum, LengthMap) || code == LengthCorrection ||
           code == ShortRequest || code == ShowReceiving || code == ShowReceived ||
           code == EndOfWrite || code == ClearDetectionFlag || code == DisableControls ||
           inRange(code, ClearDataSaved2, ShortReply) ||
           inRange(code, LengthOperationList, RequestSave) || code == LengthRcTable ||
           code == ReadRcTable || code == EndOfTransfer || code == PickRequest;
}

bool isBulkWrite(int code) {
    // Must match the cases of stageBulk(). For these codes a registered payload, not an action
    // hook, makes isHandled() true.
    return inRange(code, ScriptAction::WritePassword, ScriptAction::WriteParams2) ||
           code == ScriptAction::WriteRcTable;
}

bool isListBuilder(int code) {
    return code == ScriptAction::BuildParamList || code == ScriptAction::BuildParam2List ||
           code == ScriptAction::BuildOperationList;
}

// Must match the cases of condition(). The other conditions have no answer of their own and count
// as handled only with a hook.
bool isBuiltInCondition(int code) {
    return inRange(code, ScriptCondition::AutoCalibrationIdle, ScriptCondition::SensitivityEvent);
}

// Cells after a control code that are its operands.
int operandCells(int control) {
    // Code 3 carries distance, limit and counter; the other control codes carry one operand.
    // runControl() steps over the same number of cells, so the two must agree.
    return control == 3 ? 3 : 1;
}

// Read actions 30 ... 38 and the command each sends.
constexpr std::array<std::uint8_t, 9> ReadCommands = {
    Command::Read_Ident,        Command::Read_Live,       Command::Read_Password,
    Command::Read_Service_Time, Command::Read_Car_Num,    Command::Read_Map,
    Command::Read_Params,       Command::Read_Correction, Command::Read_Params2};

// The parameter that carries RPM_Sensitiv; action 95 requests its group's write.
constexpr int SensitivityParameter = 70;

// These texts also serve as keys: statusTextRemoved() is emitted with the same string that
// statusTextShown() was given.
const QString ErrorTransmission = QStringLiteral("Error_Transmission");
const QString ReceivOn = QStringLiteral("Error_Receiv_Data_On");
const QString ReceivOff = QStringLiteral("Error_Receiv_Data_Off");

} // namespace

// The two RPM callbacks get defaults because buildOperation() calls them without testing whether
// they are set. The link and the command set are held by reference and must outlive the engine.
ScriptEngine::ScriptEngine(EcuLink &link, CommandSet &commands, QObject *parent)
    : QObject(parent)
    , m_link(link)
    , m_commands(commands)
    , m_rpmChangeTime([] { return 0; })
    , m_rpmVirtual([] { return false; }) {
    // A repeating timer would stay active for good, and the WaitOver condition would never become
    // true.
    m_waitTimer.setSingleShot(true);
    m_link.setExchangeClient(this);
}

ScriptEngine::~ScriptEngine() {
    // The link must not keep a pointer to a destroyed engine.
    m_link.setExchangeClient(nullptr);
}

void ScriptEngine::setAction(int code, Action action) {
    // A second registration for the same code takes the place of the first. The same holds for the
    // other setters below that take a code.
    m_actions.insert(code, std::move(action));
}

void ScriptEngine::setCondition(int code, Condition condition) {
    m_conditions.insert(code, std::move(condition));
}

void ScriptEngine::setListBuilder(int code, ListBuilder builder) {
    m_listBuilders.insert(code, std::move(builder));
}

void ScriptEngine::setPayload(int code, Payload payload) {
    m_payloads.insert(code, std::move(payload));
}

void ScriptEngine::setOperation(int operation, Action handler) {
    m_operations.insert(operation, std::move(handler));
}

void ScriptEngine::setChainPrelude(int n, Action prelude) {
    m_chainPreludes.insert(n, std::move(prelude));
}

void ScriptEngine::setParameterEntryBuilder(std::function<void(int)> builder) {
    m_parameterEntryBuilder = std::move(builder);
}

void ScriptEngine::setRpmSettings(std::function<int()> changeTime,
                                  std::function<bool()> virtualOn) {
    // Both functions must be callable: an empty one would throw when the sensitivity search or the
    // scaler script is built.
    m_rpmChangeTime = std::move(changeTime);
    m_rpmVirtual = std::move(virtualOn);
}

// One save event sets two flags because scripts use them up separately: ServiceAction clears the
// first, ClearDataSaved2 the second.
void ScriptEngine::raiseDataSaved() {
    m_dataSaved = true;
    m_dataSaved2 = true;
}

int ScriptEngine::cell(int index) const {
    return index >= 1 && index < Cells ? m_cells[index] : Invalid;
}

void ScriptEngine::setCell(int index, int value) {
    // Writes outside the array are dropped without a report, so a script longer than the array
    // loses its tail.
    if (index >= 1 && index < Cells)
        m_cells[index] = value;
}

// The connect reply announces the identification's length.
void ScriptEngine::takeIdentificationLength() {
    // Relies on the link still holding the connect reply, so it runs before the identification
    // request is staged. Any other reply leaves the known length as it is.
    const QByteArray &reply = m_link.reply();
    // The cast keeps a length above 127 from turning negative: a third byte of 0xC8 gives 200, not
    // -56.
    if (reply.size() == 4 && static_cast<std::uint8_t>(reply[1]) == Command::Connect)
        m_commands.lengths.identification = static_cast<std::uint8_t>(reply[2]);
}

std::uint8_t ScriptEngine::address() const {
    return m_link.activeAddress();
}

void ScriptEngine::AppendCode(int code) {
    // Advances before writing, so with m_position at 0 the first code lands in cell 1; cell 0 is
    // not used.
    ++m_position;
    setCell(m_position, code);
}

void ScriptEngine::loadScript(const QVector<int> &codes) {
    // Clearing the rest removes the tail of a longer previous script, along with loop counters
    // that control code 3 keeps in the cells.
    std::fill(m_cells.begin() + 1, m_cells.end(), 0);
    // After loading, m_position stands on the last code, not on the start. Each caller that wants
    // to run the script has to set it: to 0 before a new step, to 1 inside a step that is about to
    // dispatch.
    m_position = 0;
    for (const int code : codes)
        AppendCode(code);
}

void ScriptEngine::buildConnectScript() {
    loadScript(BuiltInScripts::connect());
}

void ScriptEngine::startConnectScript() {
    buildConnectScript();
    m_position = 0;
    RunScript();
}

void ScriptEngine::restageConnect() {
    // Stages the connect request again without moving m_position, so the script goes on from where
    // it stood. This sets m_wait outside a pass, which RunScript() clears first.
    runAction(ScriptAction::Connect);
}

void ScriptEngine::stepBack(int cells) {
    // step() advances before it reads, so stepping back 1 repeats the last cell: from position 7
    // it goes to 6 and runs cell 7 again. Going back too far starts at cell 1.
    m_position = std::max(0, m_position - cells);
    RunScript();
}

void ScriptEngine::stage(const Request &request) {
    // Ends the current pass: one request is staged and the script waits for the next RunScript().
    m_wait = true;
    m_link.StageRequest(request);
}

void ScriptEngine::RunScript() {
    // Sending and the watchdog stay stopped while the script changes the request and the lengths;
    // the watchdog starts again when the pass is over.
    m_link.stopSendingAndWatchdog();
    // A request staged outside a pass must not cut this pass short.
    m_wait = false;
    m_codesThisPass = 0;
    do {
        if (++m_codesThisPass > MaxCodesPerPass) {
            // Codes that never stage a request: give up this pass, poll again next time.
            reportScriptError(cell(m_position));
            // The polling script is loaded by now, but it is left for the next pass, so that a
            // script which never stages anything cannot hold this loop. Errors found by dispatch()
            // differ: they go on with polling in the same pass.
            break;
        }
        step();
    } while (!m_wait);
    m_wait = false;
    m_link.restartWatchdog();
}

void ScriptEngine::step() {
    ++m_position;
    const int code = cell(m_position);
    // A control code only moves m_position; the cell it leads to is dispatched in this same step.
    // That cell must therefore hold an action, a condition or 0, since dispatch() reports another
    // control code as an error.
    if (inRange(code, 1, 6) && !runControl(code))
        return;
    dispatch(cell(m_position));
}

bool ScriptEngine::runControl(int code) {
    const int p = m_position;
    const int operand = cell(p + 1);
    switch (code) {
    // Absolute jump: an operand of 12 dispatches cell 12 next.
    case 1:
        m_position = operand;
        break;
    // Jump relative to the control code's own cell: at cell 10 an operand of 4 leads to cell 14.
    case 2:
        m_position = p + operand;
        break;
    case 3: {
        // The counter lives in the script itself, in the third operand cell, and counts the jumps
        // back already made. With a limit of 3 the code jumps back three times, so the repeated
        // part runs four times in all.
        const int back = operand, limit = cell(p + 2), counter = cell(p + 3);
        if (counter < limit) {
            setCell(p + 3, counter + 1);
            m_position = p - back;
        } else {
            // The counter is reset on the way out, so the same loop can be run again without
            // reloading the script.
            setCell(p + 3, 0);
            m_position = p + 4;
        }
        break;
    }
    case 4:
        // Starts the wait but does not block: the script goes on at once and has to test condition
        // WaitOver itself. A negative operand counts as 0.
        m_waitTimer.start(std::max(0, operand) * m_timing.waitUnit);
        m_position = p + 2;
        break;
    case 5:
        return chainTo(operand);
    case 6:
        setRequestedOperation(operand);
        // The builder gets only the low byte of the operand, while the request is given all of it:
        // 326 is requested as 326 but built as 70.
        if (m_parameterEntryBuilder)
            m_parameterEntryBuilder(operand & 0xff);
        m_position = p + 2;
        break;
    default:
        break;
    }
    return true;
}

bool ScriptEngine::chainTo(int n) {
    const QVector<int> codes = BuiltInScripts::chain(n);
    if (codes.isEmpty()) {
        // Polling is already loaded at position 0 here. Returning false keeps step() from
        // dispatching cell 0; the next step starts polling at cell 1.
        reportScriptError(n);
        return false;
    }
    // Runs before the new script is loaded, while the cells of the old one are still in place.
    if (const Action prelude = m_chainPreludes.value(n))
        prelude();
    loadScript(codes);
    // Set to 1 and not 0, because step() dispatches the current cell right after this without
    // advancing.
    m_position = 1;
    return true;
}

void ScriptEngine::dispatch(int code) {
    // A 0 does nothing and the pass moves on to the next cell. A script that runs past its last
    // code therefore walks through empty cells until the limit of codes per pass or the end of the
    // array reports an error.
    if (code == 0)
        m_wait = false;
    else if (inRange(code, 20, 199) && isKnownAction(code))
        runAction(code);
    else if (inRange(code, 201, 221) || (inRange(code, 200, 254) && m_conditions.contains(code)))
        runCondition(code);
    else
        reportScriptError(code);
}

void ScriptEngine::markUnserved(const QList<int> &codes) {
    for (const int code : codes) {
        // Codes marked here count as handled without a hook, which keeps them out of
        // unhandledCodes(); running them is not affected.
        if (!m_unserved.contains(code))
            m_unserved << code;
    }
}

bool ScriptEngine::isHandled(int code) const {
    if (m_unserved.contains(code))
        return true;
    if (inRange(code, 200, 254))
        return isBuiltInCondition(code) || m_conditions.contains(code);
    if (isBulkWrite(code))
        return m_payloads.contains(code);
    if (isListBuilder(code))
        return m_listBuilders.contains(code);
    return isSelfContainedAction(code) || m_actions.contains(code);
}

QList<int> ScriptEngine::unhandledCodes() const {
    QList<int> missing;
    // Checks the built-in scripts against what has been registered, so the result is meaningful
    // only after the owners have set their hooks.
    for (const QVector<int> &script : BuiltInScripts::all()) {
        for (qsizetype i = 0; i < script.size(); ++i) {
            const int code = script[i];
            // Operand cells are skipped, otherwise a jump distance such as 30 would be taken for
            // an action code. The code itself was read before the index moves.
            if (inRange(code, 1, 6) || inRange(code, 200, 254))
                i += inRange(code, 1, 6) ? operandCells(code) : 1;
            if (code != 0 && !inRange(code, 1, 6) && !isHandled(code) && !missing.contains(code))
                missing << code;
        }
    }
    std::sort(missing.begin(), missing.end());
    return missing;
}

bool ScriptEngine::isKnownAction(int code) const {
    return isBuiltInAction(code) || m_actions.contains(code);
}

void ScriptEngine::reportScriptError(int code) {
    // The message is posted only while this flag is clear, so repeated errors do not flood the
    // window; the return to polling happens each time. The position has to be reported before
    // backToPolling() resets it.
    if (!m_errorReported) {
        m_errorReported = true;
        emit messagePosted(MessageScriptError,
                           QStringLiteral("Error In Script\n\rScript number : %1\n\rScript : %2")
                               .arg(m_position)
                               .arg(code),
                           ColourRed);
    }
    backToPolling();
}

void ScriptEngine::backToPolling() {
    loadScript(BuiltInScripts::polling());
    // The next step advances first, so 0 makes it begin at cell 1.
    m_position = 0;
}

void ScriptEngine::runCondition(int code) {
    const int p = m_position;
    const int k = cell(p + 1);
    // When true, the script goes on behind the operand; when false, it skips ahead. With the
    // condition at cell 10 and an operand of 5, the next step reads cell 12 if true and cell 16 if
    // false.
    m_position = condition(code) ? p + 1 : p + k;
}

bool ScriptEngine::condition(int code) {
    // A hook replaces the built-in answer here, unlike an action's hook, which runs in addition to
    // the built-in part.
    if (const Condition hook = m_conditions.value(code))
        return hook();
    switch (code) {
    case ScriptCondition::AutoCalibrationIdle:
        return true; // no auto-calibration runs until its owner says so
    case ScriptCondition::DataSaved:
        return m_dataSaved;
    case ScriptCondition::WaitOver:
        // Also true when no wait has been started at all.
        return !m_waitTimer.isActive();
    case ScriptCondition::DataSaved2:
        return m_dataSaved2;
    case ScriptCondition::SensitivityEvent:
        return m_sensitivityEvent;
    default:
        // A condition without hook or built-in answer is false, so the script takes the jump.
        return false;
    }
}

void ScriptEngine::runAction(int code) {
    // The hook comes first so that it can prepare data the built-in part then uses. It is called
    // through a copy, so a hook may register another one for its own code while it runs.
    if (const Action hook = m_actions.value(code))
        hook();
    // At most one of the three parts acts on a code; builtInAction() is asked only when the first
    // two do not know it.
    if (builtInStage(code) || builtInRegister(code))
        return;
    builtInAction(code);
}

// Actions that stage a request.
bool ScriptEngine::builtInStage(int code) {
    // Read before the switch: the address that Connect sets takes effect from the next staged
    // request on.
    const std::uint8_t a = address();
    switch (code) {
    case ScriptAction::Connect:
        emit connectAttempt();
        m_link.setActiveAddress(29);
        stage(CommandSet::Connect());
        return true;
    case ScriptAction::NextWorkMode:
        // Built from the request staged last, so it has to be read before stage() replaces it.
        stage(m_commands.Next_Work_Mode(a, m_link.StagedRequest()));
        return true;
    case ScriptAction::ForceGas:
        stage(m_commands.Force_Gas(a));
        return true;
    case ScriptAction::SetPetrol:
        stage(m_commands.Set_Petrol(a));
        return true;
    case ScriptAction::SetAutomat:
        stage(m_commands.Set_Automat(a));
        return true;
    case ScriptAction::AnnounceLength:
        emit statusTextShown(ErrorTransmission, ColourRole::Notice);
        stage(m_commands.Announce_Length(a));
        return true;
    case ScriptAction::ServiceAction:
        m_dataSaved = false;
        stage(m_commands.Service_Action(a));
        return true;
    case ScriptAction::ReadRcTable:
        stage(m_commands.Read_RC_Table(a));
        return true;
    default:
        break;
    }
    // The identification length must be taken over before its request is built.
    if (code == 30)
        takeIdentificationLength();
    if (inRange(code, 30, 38)) {
        // The table is indexed by action code, so its order must follow the codes: 35 gives index
        // 5, Read_Map.
        stage(m_commands.simple(a, ReadCommands[code - 30]));
        return true;
    }
    if (inRange(code, 39, 45) || code == 111) {
        stageBulk(code);
        return true;
    }
    return false;
}

void ScriptEngine::stageBulk(int code) {
    const Payload payload = m_payloads.value(code);
    // Nothing is staged and m_wait stays false, so the pass simply goes on with the next code.
    if (!payload)
        return; // nothing to send until the owner of the data provides it
    const std::uint8_t a = address();
    const QByteArray bytes = payload();
    switch (code) {
    case ScriptAction::WritePassword:
        stage(m_commands.Write_Password(a, bytes));
        break;
    case ScriptAction::WriteServiceTime:
        stage(m_commands.Write_Service_Time(a, bytes));
        emit statusTextRemoved(ErrorTransmission);
        break;
    case ScriptAction::WriteCarNum:
        stage(m_commands.Write_Car_Num(a, bytes));
        break;
    case ScriptAction::WriteParams:
        stage(m_commands.Write_Params(a, bytes));
        break;
    case ScriptAction::WriteMap:
        stage(m_commands.Write_Map(a, bytes));
        break;
    case ScriptAction::WriteCorrection:
        stage(m_commands.Write_Correction(a, bytes));
        break;
    case ScriptAction::WriteParams2:
        stage(m_commands.Write_Params2(a, bytes));
        break;
    case ScriptAction::WriteRcTable:
        stage(m_commands.Write_RC_Table(a, bytes));
        break;
    default:
        break;
    }
}

// Actions that set a length or a register.
bool ScriptEngine::builtInRegister(int code) {
    // A reference into the shared command set: the length set here is what its builders find there
    // afterwards.
    int &writeLength = m_commands.WriteLength;
    switch (code) {
    case ScriptAction::LengthCarNum:
    case ScriptAction::LengthServiceTime:
    case ScriptAction::LengthCarNumWrite:
        writeLength = 11;
        return true;
    case ScriptAction::LengthLive:
        writeLength = m_commands.lengths.liveData + 3;
        return true;
    case ScriptAction::LengthPassword:
        writeLength = 67;
        return true;
    case ScriptAction::LengthMap:
        writeLength = 57;
        return true;
    case ScriptAction::BuildParamList:
    case ScriptAction::BuildParam2List: {
        const ListBuilder build = m_listBuilders.value(code);
        // Three bytes for each entry plus three: 4 entries give 15. Without a builder the length
        // is 3.
        writeLength = 3 * (build ? build() : 0) + 3;
        return true;
    }
    case ScriptAction::LengthCorrection:
        writeLength = m_commands.correctionFrameLength();
        return true;
    case ScriptAction::ShortRequest:
        m_link.setRequestLength(5);
        return true;
    case ScriptAction::ClearDetectionFlag:
        // Clears this one bit and leaves the other service flags alone.
        m_commands.ServiceFlags &= static_cast<std::uint8_t>(~Command::InjectionDetection);
        return true;
    case ScriptAction::ClearDataSaved2:
        m_dataSaved2 = false;
        return true;
    case ScriptAction::ShortReply:
        m_link.setReplyLength(3);
        return true;
    case ScriptAction::BuildOperationList: {
        const ListBuilder build = m_listBuilders.value(91);
        // The count is kept for LengthOperationList, which must run after this action; 5 entries
        // then give a length of 18.
        m_listEntries = build ? build() : 0;
        return true;
    }
    case ScriptAction::LengthOperationList:
        writeLength = 3 * m_listEntries + 3;
        return true;
    case ScriptAction::ClearRequest:
        m_requestedOperation = 0;
        return true;
    case ScriptAction::RequestSave:
        // Replaces any request still pending; the next PickRequest builds the write script from
        // it.
        m_requestedOperation = SensitivityParameter; // write its parameter group
        return true;
    case ScriptAction::LengthRcTable:
        writeLength = 131;
        return true;
    default:
        return false;
    }
}

// The remaining actions with a part of their own; the others are hooks only.
bool ScriptEngine::builtInAction(int code) {
    switch (code) {
    case ScriptAction::ShowReceiving:
        emit statusTextShown(ReceivOn, ColourRole::Notice);
        return true;
    case ScriptAction::ShowReceived:
        emit statusTextRemoved(ReceivOn);
        emit statusTextShown(ReceivOff, ColourRole::Good);
        return true;
    case ScriptAction::EndOfWrite:
        // Without a hook this condition is false, and the action then has no effect of its own.
        if (condition(ScriptCondition::AutoSaveDue)) {
            // The save asked for meanwhile is made here; anything else asked for during the
            // write (a Transmit pressed again) still runs after it.
            if (m_requestedOperation == ScriptOperation::SaveConfigFile)
                m_requestedOperation = 0;
            // The save is done by the registered hook; the engine has no part of its own for this
            // code.
            runAction(ScriptAction::SaveConfigFile);
            emit ecuControlsEnabled(m_link.EcuConnected());
        }
        return true;
    case ScriptAction::ShowLoader:
        // Ends the pass although no request has been staged; the next pass continues with the cell
        // behind this one.
        m_wait = true;
        return true;
    case ScriptAction::DisableControls:
        emit ecuControlsEnabled(false);
        return true;
    case ScriptAction::ClearSensitivityEvent:
        m_sensitivityEvent = false;
        emit statusTextRemoved(ErrorTransmission);
        return true;
    case ScriptAction::EndOfTransfer:
        emit statusTextRemoved(ErrorTransmission);
        emit transferEnded();
        return true;
    case ScriptAction::PickRequest:
        pickRequestedOperation();
        return true;
    default:
        return false;
    }
}

void ScriptEngine::pickRequestedOperation() {
    if (m_requestedOperation == 0)
        return;
    // The result is not tested: an unknown operation is dropped, and the script already loaded
    // starts over.
    buildOperation(m_requestedOperation);
    // The build may itself have cleared the request. If it has not, the request is used up here,
    // so that it runs once, and the script starts from cell 1.
    if (m_requestedOperation != 0) {
        m_requestedOperation = 0;
        m_position = 0;
    }
}

bool ScriptEngine::buildOperation(int operation) {
    namespace S = BuiltInScripts;
    // Runs before the script is chosen, so the handler can prepare the data for it. For an
    // operation without a script of its own the handler is the whole effect.
    if (const Action hook = m_operations.value(operation))
        hook();
    QVector<int> codes;
    switch (operation) {
    case ScriptOperation::NextWorkMode:
        codes = S::nextWorkMode();
        break;
    case ScriptOperation::WriteConfiguration:
        codes = S::writeConfiguration();
        break;
    case ScriptOperation::ReadConfiguration:
        codes = S::readConfiguration();
        break;
    case ScriptOperation::WriteMap:
        codes = S::writeMap();
        break;
    case ScriptOperation::ReadMap:
        codes = S::readMap();
        break;
    case ScriptOperation::ForceGas:
        codes = S::forceGas();
        break;
    case ScriptOperation::Petrol:
        codes = S::petrol();
        break;
    case ScriptOperation::Automat:
        codes = S::automat();
        break;
    case ScriptOperation::EndOfWrite:
        // Loads no script: the write's closing work is done at once.
        runAction(ScriptAction::EndOfWrite);
        return true;
    case ScriptOperation::ReadCarNumAndConfiguration:
        codes = S::readCarNumberAndConfiguration();
        break;
    case ScriptOperation::SendSensitivity:
        codes = S::sendSensitivity();
        break;
    case ScriptOperation::PrepareLoader:
        codes = S::prepareLoader();
        break;
    case ScriptOperation::InjectionDetection:
        codes = S::injectionDetection();
        break;
    case ScriptOperation::WritePassword:
        codes = S::writePassword();
        break;
    case ScriptOperation::WritePasswordAndConfiguration:
        codes = S::writePasswordAndConfiguration();
        break;
    case ScriptOperation::ServiceAction:
        codes = S::serviceAction();
        break;
    case ScriptOperation::WriteServiceTime:
        codes = S::writeServiceTime();
        break;
    case ScriptOperation::ReadServiceTime:
        codes = S::readServiceTime();
        break;
    case ScriptOperation::PumpTest:
        codes = S::pumpTest();
        break;
    case ScriptOperation::SensitivitySearch:
        // The setting is read when the script is built, so a later change applies only to the next
        // search.
        codes = S::sensitivitySearch(m_rpmChangeTime());
        break;
    case ScriptOperation::SensitivityFinal:
        codes = S::sensitivityFinal();
        break;
    case ScriptOperation::ScalerStart:
        codes = S::scalerStart(m_rpmVirtual());
        break;
    case ScriptOperation::ScalerFinish:
        codes = S::scalerFinish();
        break;
    case ScriptOperation::WriteParams2:
        codes = S::writeParams2();
        break;
    case ScriptOperation::WritePendingGroup: {
        // The change list is built for the pending parameter.
        const int requested = m_requestedOperation;
        if (m_pendingParameter != 0)
            m_requestedOperation = m_pendingParameter;
        // The list builder looks at the requested operation, so the pending parameter stands in
        // for it during these two calls. The list comes first because the length is computed from
        // its entry count.
        runAction(ScriptAction::BuildOperationList);
        runAction(ScriptAction::LengthOperationList);
        // Put back so that pickRequestedOperation() sees the original request and not the
        // parameter.
        m_requestedOperation = requested;
        codes = S::writePendingGroup();
        break;
    }
    default:
        if (!Command::isParameterCode(operation))
            return m_operations.contains(operation);
        // Here the operation number is itself the parameter code, so the list builder finds it in
        // the request without a swap. The order of list and length matters here too.
        runAction(ScriptAction::BuildOperationList);
        runAction(ScriptAction::LengthOperationList);
        codes = S::writeParameterGroup();
        break;
    }
    // Leaves m_position on the last code; pickRequestedOperation() rewinds it afterwards.
    loadScript(codes);
    return true;
}
