#pragma once

#include <QString>
#include <QVector>

#include <functional>

// Runs an auto-calibration program: signed cells addressed from 1, with jumps, counted loops,
// prompts, actions and conditions. A turn runs until an action ends it or a 0 is reached; the
// procedure starts the next turn when its countdown runs out. What the codes do is the
// procedure's business, given through Hooks.
class AcbInterpreter {
public:
    static constexpr int MaxCells = 100;
    // Cells one turn may run before the program counts as looping without end.
    static constexpr int MaxCodesPerTurn = 1000;

    struct Hooks {
        // Runs action 20 ... 199; true when the turn goes on after it.
        std::function<bool(int code)> action;
        // Answers condition 200 ... 254.
        std::function<bool(int code)> condition;
        std::function<void(int number)> prompt;
        // Control code 4: the countdown becomes one second.
        std::function<void()> arm;
        // A code the interpreter cannot run, at this position.
        std::function<void(int position, int value)> error;
    };

    static QVector<int> runProgram();
    static QVector<int> stopProgram();
    static bool isAction(int code);
    static bool isCondition(int code);
    // The prompt key of a prompt number; empty for numbers without one.
    static QString promptKey(int number);
    // The message for a code that cannot be run.
    static QString errorText(int position, int value);

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    // The program (cut to MaxCells), position 0. Loading during a turn ends that turn.
    void load(const QVector<int> &program);
    void runTurn();

    const QVector<int> &cells() const { return m_cells; }
    int position() const { return m_position; }
    bool inTurn() const { return m_inTurn; }

private:
    int cell(int position) const;
    // Applies a control code at the position; false when the cell holds none.
    bool control();
    // Runs the cell at the position; false when the turn ends.
    bool execute();
    void report();

    Hooks m_hooks;
    QVector<int> m_cells;
    int m_position = 0;
    bool m_inTurn = false;
    bool m_reloaded = false;
};
