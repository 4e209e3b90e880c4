#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

// Saving over another car's file asks first. While the car number names a file that exists
// and is not the connected car's, whatever would write it waits here for the installer's
// answer: Yes lets it go on; No asks for another name, and without one nothing waiting is
// done and the other car's file stays as it was (the next save asks again).
class OverwriteQuestion : public QObject {
    Q_OBJECT
public:
    using Step = std::function<void()>;
    enum class State { Idle, Asking, ChoosingName };

    struct Hooks {
        std::function<bool()> due;       // the file exists, belongs to another car
        std::function<QString()> path;   // the file a save would write
        std::function<void()> keepNames; // the answer allows writing under the names now set
        std::function<void(const QString &)> takeName; // a name chosen instead
    };

    explicit OverwriteQuestion(Hooks hooks, QObject *parent = nullptr);

    // Runs next at once when nothing must be asked, else after an answer that allows it.
    // Steps arriving while the question is open wait for the same answer. An empty step only
    // asks.
    void whenAllowed(Step next);
    // Yes (true) or No (false) to the question.
    void answer(bool overwrite);
    // After No: the file chosen instead, empty when the installer chose none.
    void otherNameChosen(const QString &path);

    State state() const { return m_state; }
    bool due() const { return m_hooks.due && m_hooks.due(); }

signals:
    void questionWanted(const QString &path);
    void otherNameWanted();
    // The question was settled; allowed says whether the waiting steps ran.
    void settled(bool allowed);

private:
    void ask();
    void release();

    Hooks m_hooks;
    State m_state = State::Idle;
    std::vector<Step> m_waiting;
};
