/*
 * Checks how a script such as 14+25+36 is parsed, validated and edited. InjectOnScript splits the
 * text at the plus signs into steps that accumulate, so a later step still holds the digits of the
 * earlier ones. Static calls give the step list, the check against a cylinder count and the
 * default text, while an instance walks the same steps with next(). AcbScriptEditor is then driven
 * through its button methods, and the enabled states, captions and problem text are read back.
 * Most tests take their rows from the _data() slot of the same name, which QtTest runs first.
 */
#include "autocal/AcbScriptEditor.h"
#include "autocal/InjectOnScript.h"

#include <QTest>

using Problem = InjectOnScript::Problem;
// Needed for Problem to serve as a column type in addColumn() and QFETCH. The macro must stand at
// namespace scope, before the refusals tests use the type.
Q_DECLARE_METATYPE(InjectOnScript::Problem)

class TestInjectOnScript : public QObject {
    Q_OBJECT
private slots:
    void groupsAreCumulative_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<quint8>("lastMask");
        QTest::newRow("six in pairs")
            << "14+25+36" << QStringList{"14", "1425", "142536"} << quint8(0x3F);
        QTest::newRow("eight") << "15+26+37+48" << QStringList{"15", "1526", "152637", "15263748"}
                               << quint8(0xFF);
        // A trailing plus opens a group with nothing in it, and that group yields no step.
        QTest::newRow("final plus dropped") << "1+" << QStringList{"1"} << quint8(0x01);
        // Digit d sets bit d - 1 of the mask: 2 gives 0x02, 4 gives 0x08, together 0x0A.
        QTest::newRow("one group") << "24" << QStringList{"24"} << quint8(0x0A);
        QTest::newRow("empty") << "" << QStringList{} << quint8(0);
    }
    void groupsAreCumulative() {
        QFETCH(QString, text);
        QFETCH(QStringList, steps);
        QFETCH(quint8, lastMask);
        QCOMPARE(InjectOnScript::steps(text), steps);
        InjectOnScript script(text);
        int n = 0;
        // next() moves to the following step and returns false once the steps are used up; step()
        // counts from 1.
        while (script.next()) {
            ++n;
            QCOMPARE(script.step(), n);
        }
        QCOMPARE(n, steps.size());
        // Read after next() has already returned false, so running off the end must leave the mask
        // of the last step in place.
        QCOMPARE(script.mask(), lastMask);
        // Rewound, the same groups come again.
        script.rewind();
        QCOMPARE(script.next(), !steps.isEmpty());
        if (!steps.isEmpty())
            QCOMPARE(script.digits(), steps.first());
    }

    void refusals_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cylinders");
        QTest::addColumn<Problem>("problem");
        QTest::newRow("six groups") << "1+2+3+4+5+6" << 6 << Problem::None;
        QTest::newRow("open last group") << "1+2+" << 4 << Problem::None;
        QTest::newRow("letter") << "1+a" << 4 << Problem::BadCharacter;
        QTest::newRow("zero") << "10" << 4 << Problem::BadCharacter;
        // The digits 1 to 8 are accepted as characters, so 9 is refused as a character even before
        // the cylinder count matters. A 5 on four cylinders is a good character and fails as
        // InjectorAboveCount instead.
        QTest::newRow("nine") << "9" << 8 << Problem::BadCharacter;
        QTest::newRow("blank") << "1 +2" << 4 << Problem::BadCharacter;
        QTest::newRow("seven groups") << "1+2+3+4+5+6+7" << 8 << Problem::TooManyGroups;
        QTest::newRow("injector above count") << "1+5" << 4 << Problem::InjectorAboveCount;
        // An empty group is refused at the start or in the middle; at the end, as in 1+2+, it is
        // accepted because the text may still be growing.
        QTest::newRow("leading plus") << "+1" << 4 << Problem::EmptyGroup;
        QTest::newRow("double plus") << "1++2" << 4 << Problem::EmptyGroup;
    }
    void refusals() {
        QFETCH(QString, text);
        QFETCH(int, cylinders);
        QFETCH(Problem, problem);
        QCOMPARE(InjectOnScript::check(text, cylinders), problem);
        // The message is empty exactly when there is no problem, so callers can test the text
        // alone.
        QCOMPARE(InjectOnScript::problemText(problem, cylinders).isEmpty(),
                 problem == Problem::None);
    }

    void defaultsAreValidForTheirCount_data() {
        QTest::addColumn<int>("cylinders");
        QTest::addColumn<QString>("script");
        QTest::newRow("2") << 2 << "1+2";
        QTest::newRow("3") << 3 << "1+2+3";
        QTest::newRow("4") << 4 << "1+2+3+4";
        QTest::newRow("5") << 5 << "1+2+3+4+5";
        QTest::newRow("6") << 6 << "14+25+36";
        QTest::newRow("7") << 7 << "15+26+37+4";
        QTest::newRow("8") << 8 << "15+26+37+48";
        QTest::newRow("1") << 1 << "1";
        // A count without a default gives an empty text, which check() still accepts.
        QTest::newRow("9 has none") << 9 << "";
    }
    void defaultsAreValidForTheirCount() {
        QFETCH(int, cylinders);
        QFETCH(QString, script);
        QCOMPARE(InjectOnScript::defaultFor(cylinders), script);
        QCOMPARE(InjectOnScript::check(script, cylinders), Problem::None);
        // Every injector of the car is on gas at the last step.
        if (!script.isEmpty())
            QCOMPARE(InjectOnScript::maskOf(InjectOnScript::steps(script).last()),
                     quint8((1u << cylinders) - 1));
    }

    void editorButtons_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("injector");
        QTest::addColumn<bool>("symbol");
        QTest::addColumn<bool>("plus");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("empty") << "" << 1 << true << false << QStringList{};
        QTest::newRow("1+2, injector 3") << "1+2" << 3 << true << true << QStringList{"1", "12"};
        QTest::newRow("1+2, injector 4") << "1+2" << 4 << true << true << QStringList{"1", "12"};
        QTest::newRow("1+2, injector 1") << "1+2" << 1 << false << true << QStringList{"1", "12"};
        QTest::newRow("1+2, injector 2") << "1+2" << 2 << false << true << QStringList{"1", "12"};
        // With all four injectors used there is nothing left to add, so a further plus is refused
        // as well.
        QTest::newRow("all used") << "1+2+3+4" << 1 << false << false
                                  << QStringList{"1", "12", "123", "1234"};
        // After a plus a digit must follow, so a second plus is disabled; the open group adds no
        // caption.
        QTest::newRow("ends with plus") << "1+" << 2 << true << false << QStringList{"1"};
    }
    void editorButtons() {
        QFETCH(QString, text);
        QFETCH(int, injector);
        QFETCH(bool, symbol);
        QFETCH(bool, plus);
        QFETCH(QStringList, captions);
        AcbScriptEditor editor(4);
        QVERIFY(editor.setText(text));
        editor.setInjector(injector);
        QCOMPARE(editor.symbolEnabled(), symbol);
        QCOMPARE(editor.plusEnabled(), plus);
        QCOMPARE(editor.stepCaptions(), captions);
        QCOMPARE(editor.scriptButtonEnabled(), !text.isEmpty());
    }

    void editorStopsAtSixGroups() {
        AcbScriptEditor editor(8);
        // The sixth addPlus() must leave the text alone, since a seventh group is not allowed.
        // Injectors 7 and 8 are still unused here, so it is the group limit that disables the
        // buttons.
        for (int k = 1; k <= 6; ++k) {
            editor.setInjector(k);
            editor.addSymbol();
            editor.addPlus();
        }
        QCOMPARE(editor.text(), QStringLiteral("1+2+3+4+5+6"));
        QCOMPARE(editor.stored(), QStringLiteral("1+2+3+4+5+6"));
        QVERIFY(!editor.symbolEnabled());
        QVERIFY(!editor.plusEnabled());
        QVERIFY(!editor.injectorEnabled());
        // Two calls take off the 6 and then the plus before it; that brings the script below the
        // limit and enables the injector choice again.
        editor.clearSymbol();
        editor.clearSymbol();
        QCOMPARE(editor.text(), QStringLiteral("1+2+3+4+5"));
        QVERIFY(editor.injectorEnabled());
    }

    // A refused text leaves the one being edited as it was.
    void refusedTextKeepsTheOldOne() {
        AcbScriptEditor editor(4);
        QVERIFY(editor.setText(QStringLiteral("12+3")));
        QVERIFY(!editor.setText(QStringLiteral("12+5")));
        QVERIFY(!editor.problem().isEmpty());
        QCOMPARE(editor.text(), QStringLiteral("12+3"));
        editor.setDefault();
        QCOMPARE(editor.text(), QStringLiteral("1+2+3+4"));
        QVERIFY(editor.problem().isEmpty());
    }
};

// Runs on a QCoreApplication, so the editor class has to work without widgets or a display.
QTEST_GUILESS_MAIN(TestInjectOnScript)
#include "tst_injectonscript.moc"
