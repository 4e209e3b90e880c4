/*
 * Steps through a list of signed cells in turns, so that a long procedure can pause and pick up
 * where it stopped. runTurn() moves to the next cell, control() resolves a jump, loop or prompt
 * there, and execute() runs the cell the position has then reached. The position outlives the
 * turn: an action that ends one leaves it on its own cell, and the next turn starts one further.
 * load() sets it to 0, so the first turn starts at cell 1.
 */
#include "autocal/AcbInterpreter.h"

#include "autocal/AcbCodes.h"

#include <QStringList>

namespace {

bool inRange(int code, int low, int high) {
    return code >= low && code <= high;
}

} // namespace

QVector<int> AcbInterpreter::runProgram() {
    using namespace AcbAction;
    using namespace AcbCondition;
    // Offsets count from the code's own cell, but a failed condition lands one cell beyond its
    // offset because runTurn() steps on first. NextGroupTaken in cell 2 with 17 goes on at 2 + 17
    // + 1 = 20, the completion prompt; the jump in cell 15 with -7 goes straight to 8, GasSample.
    // Adding or removing a cell changes the offsets that cross it.
    return {Begin,
            NextGroupTaken,
            17,
            Nothing,
            PetrolPauseWithMode,
            PetrolSample,
            GasPauseWithMode,
            GasSample,
            NotAccepted,
            -8,
            Adjusted,
            5,
            TransmitMap,
            GasPause,
            AcbControl::Jump,
            -7,
            RangeExhausted,
            AcbControl::Jump,
            -16,
            AcbControl::Prompt,
            AcbPrompt::Completion,
            1,
            Finish,
            End};
}

QVector<int> AcbInterpreter::stopProgram() {
    using namespace AcbAction;
    return {ResetProgress, RestoreMap, AcbControl::Prompt, AcbPrompt::Stoped, 3, Finish, End};
}

bool AcbInterpreter::isAction(int code) {
    return inRange(code, AcbAction::Wait, AcbAction::End) || code == AcbAction::Finish;
}

bool AcbInterpreter::isCondition(int code) {
    return inRange(code, AcbCondition::Accepted, AcbCondition::NextGroupTaken) ||
           code == AcbCondition::Adjusted || code == AcbCondition::NotAdjusted;
}

// The list order is the numbering and must stay in step with AcbPrompt: 13 gives the thirteenth
// key, ACB_Prompt_Completion; 0 and 18 give an empty string.
QString AcbInterpreter::promptKey(int number) {
    static const QStringList keys{QStringLiteral("ACB_Prompt_Run_AutoCalibration"),
                                  QStringLiteral("ACB_Prompt_Start"),
                                  QStringLiteral("ACB_Prompt_Wait"),
                                  QStringLiteral("ACB_Prompt_Sec"),
                                  QStringLiteral("ACB_Prompt_CLB_Transmitt"),
                                  QStringLiteral("ACB_Prompt_CFG_Transmitt"),
                                  QStringLiteral("ACB_Prompt_Restore_CLB"),
                                  QStringLiteral("ACB_Prompt_Stoped"),
                                  QStringLiteral("ACB_Prompt_Failed"),
                                  QStringLiteral("ACB_Prompt_Min_Range"),
                                  QStringLiteral("ACB_Prompt_Max_Range"),
                                  QStringLiteral("ACB_Prompt_Connect"),
                                  QStringLiteral("ACB_Prompt_Completion"),
                                  QStringLiteral("ACB_Prompt_Finish"),
                                  QStringLiteral("ACB_Prompt_Recommend_Min"),
                                  QStringLiteral("ACB_Prompt_Recommend_Max"),
                                  QStringLiteral("ACB_Prompt_Not_Petrol")};
    return inRange(number, 1, int(keys.size())) ? keys.at(number - 1) : QString();
}

QString AcbInterpreter::errorText(int position, int value) {
    return QStringLiteral("Error In Script\n\rScript number : %1\n\rScript : %2")
        .arg(position)
        .arg(value);
}

void AcbInterpreter::load(const QVector<int> &program) {
    m_cells = program.mid(0, MaxCells);
    m_position = 0;
    if (m_inTurn)
        m_reloaded = true;
}

// Reading outside the program gives Stop, so running off its end ends the turn.
int AcbInterpreter::cell(int position) const {
    return inRange(position, 1, int(m_cells.size())) ? m_cells.at(position - 1) : AcbControl::Stop;
}

void AcbInterpreter::runTurn() {
    m_inTurn = true;
    m_reloaded = false;
    for (int codes = 0;; ++codes) {
        // A program that circles without an action ending the turn would hang here; after 1000
        // passes it is reported and the turn ends.
        if (codes >= MaxCodesPerTurn) {
            report();
            break;
        }
        ++m_position;
        control();
        if (!execute() || m_reloaded)
            break;
    }
    m_inTurn = false;
}

bool AcbInterpreter::control() {
    const int p = m_position;
    switch (cell(p)) {
    case AcbControl::Jump:
        m_position = p + cell(p + 1);
        return true;
    // The done count lives in the program's own fourth cell. With times 2 it goes 0, 1, 2: two
    // jumps back, then it is reset to 0 for the next entry and the position moves past the four
    // cells.
    case AcbControl::Loop: {
        const int back = cell(p + 1);
        const int times = cell(p + 2);
        const int done = cell(p + 3);
        const bool again = done < times;
        if (inRange(p + 3, 1, int(m_cells.size())))
            m_cells[p + 2] = again ? done + 1 : 0;
        m_position = again ? p - back : p + 4;
        return true;
    }
    case AcbControl::Arm:
        if (m_hooks.arm)
            m_hooks.arm();
        m_position = p + 2;
        return true;
    case AcbControl::Prompt:
        if (m_hooks.prompt)
            m_hooks.prompt(cell(p + 1));
        // The cell at p + 2 is stepped over without being read.
        m_position = p + 3;
        return true;
    default:
        return false;
    }
}

bool AcbInterpreter::execute() {
    const int code = cell(m_position);
    if (code == AcbControl::Stop)
        return false;
    if (isAction(code))
        return m_hooks.action ? m_hooks.action(code) : false;
    if (isCondition(code)) {
        const int skip = cell(m_position + 1);
        const bool holds = m_hooks.condition && m_hooks.condition(code);
        m_position = holds ? m_position + 1 : m_position + skip;
        return true;
    }
    // The turn goes on after a report. A control code reached straight from another one ends up
    // here too, since control() runs once per pass.
    report();
    return true;
}

void AcbInterpreter::report() {
    if (m_hooks.error)
        m_hooks.error(m_position, cell(m_position));
}
