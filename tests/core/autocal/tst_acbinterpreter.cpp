/*
 * Runs small integer programs through AcbInterpreter and compares what it does with an expected
 * list of events. Recorder installs hooks that write every action, condition, prompt, arming and
 * error to one log, with a bar closing each turn. The table test covers single codes and their
 * jumps, further tests cover the loop counter, the cut-off and the built-in programs. In the event
 * texts, positions count from 1.
 */
#include "autocal/AcbCodes.h"
#include "autocal/AcbInterpreter.h"

#include <QTest>

namespace {

// Records what a program does, one line per event; conditions answer from a queue.
struct Recorder {
    QStringList log;
    // Taken from the front, one per condition asked. When the queue is empty every condition
    // answers true.
    QList<bool> answers;
    AcbInterpreter interpreter;

    // The hooks come in a fixed order: action, condition, prompt, arm, error. They capture this,
    // so a Recorder must not be copied or moved once built.
    Recorder() {
        interpreter.setHooks({[this](int code) {
                                  log << QStringLiteral("a%1").arg(code);
                                  // The result tells the interpreter whether the turn goes on:
                                  // these three codes return true, and every other action ends the
                                  // turn.
                                  return code == AcbAction::Nothing ||
                                         code == AcbAction::ResetProgress ||
                                         code == AcbAction::RewindScript;
                              },
                              [this](int code) {
                                  // The emptiness test must come first, because takeFirst() may
                                  // not be called on an empty list.
                                  const bool answer = answers.isEmpty() || answers.takeFirst();
                                  log << QStringLiteral("c%1=%2").arg(code).arg(answer);
                                  return answer;
                              },
                              [this](int number) { log << QStringLiteral("p%1").arg(number); },
                              [this] { log << QStringLiteral("arm"); },
                              [this](int position, int value) {
                                  log << QStringLiteral("e%1:%2").arg(position).arg(value);
                              }});
    }
    // Loads once and then keeps the interpreter's position from turn to turn. The bar is added
    // even when a turn did nothing, so an empty turn shows as a bar alone. The log is not cleared
    // between calls.
    QStringList turns(const QVector<int> &program, int count) {
        interpreter.load(program);
        for (int i = 0; i < count; ++i) {
            interpreter.runTurn();
            log << QStringLiteral("|");
        }
        return log;
    }
};

QStringList events(const char *text) {
    return QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts);
}

} // namespace

class TestAcbInterpreter : public QObject {
    Q_OBJECT
private slots:
    void codes_data() {
        QTest::addColumn<QVector<int>>("program");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<int>("turns");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("actions end a turn, continuing ones do not")
            << QVector<int>{21, 22, 32, 34, 23} << QList<bool>{} << 2
            << events("a21 a22 | a32 a34 a23 |");
        // The first turn ends at 22, the second meets only the 0, and the third resumes behind it
        // at 23.
        QTest::newRow("stop ends the turn")
            << QVector<int>{22, 0, 23} << QList<bool>{} << 3 << events("a22 | | a23 |");
        // A jump counts from its own cell: 1 + 3 = 4, which holds 22, so the 99 is never looked
        // at.
        QTest::newRow("jump forward over a bad cell")
            << QVector<int>{2, 3, 99, 22} << QList<bool>{} << 1 << events("a22 |");
        QTest::newRow("jump lands on an operand")
            << QVector<int>{2, 2, 17, 22} << QList<bool>{} << 1 << events("e3:17 a22 |");
        // The target, cell 3, holds a 2 but is not run as a jump. It is reported, and the turn
        // goes on with the next cell.
        QTest::newRow("jump lands on a control code")
            << QVector<int>{2, 2, 2, 22} << QList<bool>{} << 1 << events("e3:2 a22 |");
        // The loop code in cell 2 is followed by the distance back, the number of repeats and a
        // counter. It returns to cell 1 twice, so 23 runs three times, and then continues at cell
        // 6.
        QTest::newRow("counted loop runs n more times, then goes on")
            << QVector<int>{23, 3, 1, 2, 0, 24} << QList<bool>{} << 4
            << events("a23 | a23 | a23 | a24 |");
        QTest::newRow("prompt and arm continue")
            << QVector<int>{7, 13, 1, 21, 4, 0, 22} << QList<bool>{} << 1
            << events("p13 a21 arm a22 |");
        // Here the 4 directly follows the prompt's three cells and is reported instead of arming.
        // The 0 behind it then ends the turn, so 22 is not reached.
        QTest::newRow("a control code right after another is not one")
            << QVector<int>{7, 13, 1, 4, 0, 22} << QList<bool>{} << 1 << events("p13 e4:4 |");
        QTest::newRow("true condition continues after its two cells")
            << QVector<int>{203, 3, 22, 0, 23} << QList<bool>{true} << 1 << events("c203=1 a22 |");
        // The skip counts from the operand's cell, not from the condition's: 2 + 3 = 5, which
        // holds 23. The jump code differs in this.
        QTest::newRow("false condition skips by its operand")
            << QVector<int>{203, 3, 22, 0, 23} << QList<bool>{false} << 1 << events("c203=0 a23 |");
        QTest::newRow("backward jump")
            << QVector<int>{22, 2, -1} << QList<bool>{} << 2 << events("a22 | a22 |");
        QTest::newRow("unknown action code")
            << QVector<int>{50, 22} << QList<bool>{} << 1 << events("e1:50 a22 |");
        // A condition code that is not known does not use up its operand, so the 1 behind it is
        // read as a code and reported too.
        QTest::newRow("condition without a test")
            << QVector<int>{205, 1, 22} << QList<bool>{} << 1 << events("e1:205 e2:1 a22 |");
        QTest::newRow("negative and control cells as codes")
            << QVector<int>{-5, 1, 5, 6, 255, 22} << QList<bool>{} << 1
            << events("e1:-5 e2:1 e3:5 e4:6 e5:255 a22 |");
        QTest::newRow("past the end is a stop")
            << QVector<int>{22} << QList<bool>{} << 2 << events("a22 | |");
    }
    void codes() {
        QFETCH(QVector<int>, program);
        QFETCH(QList<bool>, answers);
        QFETCH(int, turns);
        QFETCH(QStringList, expected);
        Recorder r;
        r.answers = answers;
        QCOMPARE(r.turns(program, turns), expected);
    }

    void loopCounterIsKeptInTheProgramAndReset() {
        Recorder r;
        r.turns({23, 3, 1, 2, 0, 24}, 2);
        // Index 4 is the loop's counter cell. After two turns the program has jumped back once.
        QCOMPARE(r.interpreter.cells().at(4), 1);
        Recorder s;
        s.interpreter.load({23, 3, 1, 2, 0, 24});
        for (int i = 0; i < 4; ++i)
            s.interpreter.runTurn();
        // When the loop has run out its counter is back at 0, so a later pass would repeat just as
        // often.
        QCOMPARE(s.interpreter.cells().at(4), 0);
    }

    // A program that never reaches an action or a stop is cut off with a report.
    void endlessTurnIsCutOff() {
        // Action 21 does not end the turn and the jump returns to it, so only the interpreter's
        // own limit can stop this. The report must be the last event before the bar.
        Recorder r;
        r.turns({21, 2, -1}, 1);
        QCOMPARE(r.log.last(), QStringLiteral("|"));
        QVERIFY(r.log.at(r.log.size() - 2).startsWith(u'e'));
        QVERIFY(r.log.size() <= AcbInterpreter::MaxCodesPerTurn + 3);
    }

    // The run program on "14+25+36": three groups are taken, the fourth question goes on to
    // the completion prompt at position 20.
    void runProgramWalksTheGroups() {
        Recorder r;
        // 203 yes; 201 no (accepted) -> back to 203, three times; then 203 no.
        r.answers = {true, false, true, false, true, false, false};
        // One turn for the opening action, four for each of the three groups and three for the
        // ending, the last of them empty: 16 in all.
        r.turns(AcbInterpreter::runProgram(), 1 + 3 * 4 + 3);
        const QStringList expected = events("a35 | c203=1 a21 a22 | a25 | a26 | a29 | "
                                            "c201=0 c203=1 a21 a22 | a25 | a26 | a29 | "
                                            "c201=0 c203=1 a21 a22 | a25 | a26 | a29 | "
                                            "c201=0 c203=0 p13 a199 | a37 | |");
        QCOMPARE(r.log, expected);
    }

    // Not accepted: adjusted -> transmit, gas pause, sample again; not adjustable -> 36.
    void runProgramAdjustLoop() {
        Recorder r;
        // In order, these answer 203, 201, 213, 201 and 203. A true 201 means not accepted and a
        // true 213 means adjusted; the second sampling then starts without repeating actions 25
        // and 26.
        r.answers = {true, true, true, false, false};
        r.turns(AcbInterpreter::runProgram(), 11);
        QCOMPARE(r.log, events("a35 | c203=1 a21 a22 | a25 | a26 | a29 | c201=1 c213=1 a30 | a27 "
                               "| a29 | c201=0 c203=0 p13 a199 | a37 | |"));
        Recorder s;
        s.answers = {true, true, false, false};
        s.turns(AcbInterpreter::runProgram(), 7);
        QCOMPARE(s.log, events("a35 | c203=1 a21 a22 | a25 | a26 | a29 | c201=1 c213=0 a36 | "
                               "c203=0 p13 a199 |"));
    }

    void stopProgram() {
        Recorder r;
        QCOMPARE(r.turns(AcbInterpreter::stopProgram(), 3), events("a32 a31 | p8 a199 | a37 |"));
    }

    void errorText() {
        QCOMPARE(AcbInterpreter::errorText(3, 17),
                 QStringLiteral("Error In Script\n\rScript number : 3\n\rScript : 17"));
        QCOMPARE(AcbInterpreter::promptKey(13), QStringLiteral("ACB_Prompt_Completion"));
        QCOMPARE(AcbInterpreter::promptKey(17), QStringLiteral("ACB_Prompt_Not_Petrol"));
        // Numbers without a prompt, here one past the last tested key and 0, give an empty key
        // rather than an error.
        QVERIFY(AcbInterpreter::promptKey(18).isEmpty());
        QVERIFY(AcbInterpreter::promptKey(0).isEmpty());
    }

    void programIsCutToItsSize() {
        Recorder r;
        r.interpreter.load(QVector<int>(150, 22));
        QCOMPARE(r.interpreter.cells().size(), AcbInterpreter::MaxCells);
    }
};

// Runs without a display, as only the core event system is needed. The moc include that follows is
// required because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestAcbInterpreter)
#include "tst_acbinterpreter.moc"
