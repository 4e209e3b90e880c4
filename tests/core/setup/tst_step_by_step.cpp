/*
 * Drives the step-by-step wizard and its keyboard rules without a window, a car or real waiting
 * time. Car supplies the connection and engine states through callbacks and counts the writes the
 * wizard asks for; the tests change those states, call the matching notification where one is
 * needed, and check page, buttons and countdown. The keyboard rules are tested apart from the
 * wizard: a State goes into StepByStepKeys::onKey() and the returned Outcome is compared with a
 * table row.
 */
#include "setup/StepByStep.h"
#include "setup/StepByStepKeys.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The wizard against a car whose connection and engine the test sets.
struct Car {
    // Changing connected or running tells the wizard nothing by itself. It sees the new value when
    // it next calls the callback, so a test that needs a reaction also has to call
    // onEngineRunningChanged() or onConnectionLost(). The callbacks hold this, so a Car must not
    // be copied or moved.
    bool connected = false;
    bool running = false;
    int writes = 0;
    StepByStep wizard{
        {[this] { return connected; }, [this] { return running; }, [this] { ++writes; }}};
};

using Field = StepByStepKeys::Field;
using Act = StepByStepKeys::Act;
using Outcome = StepByStepKeys::Outcome;
using State = StepByStepKeys::State;

} // namespace

// The macro makes the type usable in a QVariant, which the test columns in keys_data() and QFETCH
// rely on. It has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(StepByStepKeys::State)
Q_DECLARE_METATYPE(StepByStepKeys::Outcome)

class TestStepByStep : public QObject {
    Q_OBJECT
private slots:
    void openingPageAndButtons_data();
    void openingPageAndButtons();
    void walkingToTheLastPage();
    void engineStallOnALaterPage();
    void lostConnectionGoesBackToPageOne();
    void pageEightWaitsFiveTicks();
    void pumpTestCloses();
    void carNumberEnablesTheOtherFields_data();
    void carNumberEnablesTheOtherFields();
    void keys_data();
    void keys();
};

void TestStepByStep::openingPageAndButtons_data() {
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("back");
    QTest::addColumn<bool>("next");
    QTest::addColumn<int>("look");
    QTest::addColumn<QString>("engineKey");
    // Stored as int, which QCOMPARE can print when a row fails.
    const int asConnection = int(StepByStep::EngineLook::AsConnection);
    QTest::newRow("not connected")
        << false << false << 1 << false << false << asConnection << "Error_Engine_off";
    // The engine flag stays set until a reply says otherwise; it means nothing unconnected.
    QTest::newRow("not connected, flag set")
        << false << true << 1 << false << false << asConnection << "Error_Engine_off";
    QTest::newRow("engine off") << true << false << 1 << false << false
                                << int(StepByStep::EngineLook::Stopped) << "Error_Engine_off";
    // Only with both connection and engine does the wizard skip page 1 and open on page 2. Back is
    // off there too, so the waiting page cannot be reached from it.
    QTest::newRow("engine running") << true << true << 2 << false << true
                                    << int(StepByStep::EngineLook::Running) << "Error_Engine_on";
}

void TestStepByStep::openingPageAndButtons() {
    QFETCH(bool, connected);
    QFETCH(bool, running);
    Car car;
    car.connected = connected;
    car.running = running;
    QSignalSpy opened(&car.wizard, &StepByStep::opened);
    car.wizard.open();
    QCOMPARE(opened.count(), 1);
    QVERIFY(car.wizard.isOpen());
    QTEST(car.wizard.page(), "page");
    QTEST(car.wizard.backEnabled(), "back");
    QTEST(car.wizard.nextEnabled(), "next");
    QVERIFY(car.wizard.cancelEnabled());
    QTEST(int(car.wizard.enginePanel().look), "look");
    QTEST(car.wizard.enginePanel().textKey, "engineKey");
    // Back and Next do nothing where their button is disabled.
    const int page = car.wizard.page();
    // Back is disabled in each row, on page 1 as well as on page 2, so the page has to stay the
    // same for all of them.
    car.wizard.back();
    QCOMPARE(car.wizard.page(), page);
}

// Page 1 while waiting for the engine, then 2 ... 8; Back on page 2 is off.
void TestStepByStep::walkingToTheLastPage() {
    Car car;
    car.connected = true;
    car.wizard.open();
    QCOMPARE(car.wizard.page(), 1);
    QVERIFY(!car.wizard.nextEnabled());
    car.running = true;
    // The notification enables Next but does not turn the page; that still takes the call to
    // next().
    car.wizard.onEngineRunningChanged();
    QVERIFY(car.wizard.nextEnabled());
    car.wizard.next();
    QCOMPARE(car.wizard.page(), 2);
    QVERIFY(!car.wizard.backEnabled());
    for (int page = 3; page <= 8; ++page) {
        // In the first round the wizard is still on page 2, where Back is off, so that round is
        // exempt. From page 3 on Back has to be enabled before each step.
        QVERIFY(car.wizard.backEnabled() || page == 3);
        car.wizard.next();
        QCOMPARE(car.wizard.page(), page);
    }
    QVERIFY(!car.wizard.nextEnabled());
    // The write is asked for on reaching page 8, not on the pages before it.
    QCOMPARE(car.writes, 1);
}

// A stalled engine leaves only Back; a restarted one never lets Next leave page 8.
void TestStepByStep::engineStallOnALaterPage() {
    Car car;
    car.connected = car.running = true;
    car.wizard.open();
    // With the engine running the wizard opened on page 2, so two steps lead to page 4.
    car.wizard.next();
    car.wizard.next(); // page 4
    car.running = false;
    car.wizard.onEngineRunningChanged();
    QCOMPARE(car.wizard.page(), 4);
    QVERIFY(!car.wizard.nextEnabled());
    QVERIFY(car.wizard.backEnabled());
    car.running = true;
    // No notification is sent this time, so nextEnabled() has to ask the engine callback anew
    // instead of keeping the earlier answer.
    QVERIFY(car.wizard.nextEnabled());
}

void TestStepByStep::lostConnectionGoesBackToPageOne() {
    Car car;
    car.connected = car.running = true;
    car.wizard.open();
    // Six steps from page 2 reach page 8, where the wait begins.
    for (int i = 0; i < 6; ++i)
        car.wizard.next();
    QCOMPARE(car.wizard.page(), 8);
    QVERIFY(car.wizard.waiting());
    car.connected = false;
    car.wizard.onConnectionLost();
    QCOMPARE(car.wizard.page(), 1);
    QVERIFY(!car.wizard.waiting());
    QVERIFY(!car.wizard.backEnabled());
    QVERIFY(!car.wizard.nextEnabled());
    QVERIFY(car.wizard.isOpen());
    // Back with the engine running: on from page 1 again.
    car.connected = true;
    // running was never cleared, so the restored connection alone is enough to enable Next on page
    // 1.
    QVERIFY(car.wizard.nextEnabled());
    car.wizard.next();
    QCOMPARE(car.wizard.page(), 2);
}

// Five ticks count 5 ... 0 with Back, Cancel and Run off; the sixth ends the wait.
void TestStepByStep::pageEightWaitsFiveTicks() {
    Car car;
    car.connected = car.running = true;
    car.wizard.open();
    for (int i = 0; i < 6; ++i)
        car.wizard.next();
    QCOMPARE(car.writes, 1);
    // Only the interval is checked. The ticks below are direct calls, and as no event loop runs in
    // this test, the real timer cannot add ticks of its own.
    QCOMPARE(car.wizard.Timer_SBS().interval(), StepByStep::TickMs);
    QCOMPARE(car.wizard.countdown(), 5);
    // The count reads 4, 3, 2, 1, 0 after these ticks. At 0 the wizard is still waiting and the
    // buttons stay off; it takes one more tick to release them.
    for (int tick = 1; tick <= 5; ++tick) {
        car.wizard.onTick();
        QCOMPARE(car.wizard.countdown(), 5 - tick);
        QVERIFY(!car.wizard.backEnabled());
        QVERIFY(!car.wizard.cancelEnabled());
        QVERIFY(!car.wizard.runEnabled());
    }
    car.wizard.onTick();
    QVERIFY(!car.wizard.waiting());
    QVERIFY(car.wizard.backEnabled());
    QVERIFY(car.wizard.cancelEnabled());
    QVERIFY(car.wizard.runEnabled());
    // Closing during the wait stops the count; the write already asked for goes on.
    car.wizard.back();
    // Entering page 8 again asks for a second write and starts a new wait, which close() then has
    // to end.
    car.wizard.next();
    QCOMPARE(car.writes, 2);
    car.wizard.close();
    QVERIFY(!car.wizard.waiting());
}

void TestStepByStep::pumpTestCloses() {
    Car car;
    car.connected = car.running = true;
    QSignalSpy closed(&car.wizard, &StepByStep::closed);
    // A closed wizard must not emit closed() again, as the spy would count it.
    car.wizard.onPumpTestStarted(); // closed already: nothing
    QCOMPARE(closed.count(), 0);
    car.wizard.open();
    car.wizard.onPumpTestStarted();
    QCOMPARE(closed.count(), 1);
    QVERIFY(!car.wizard.isOpen());
}

void TestStepByStep::carNumberEnablesTheOtherFields_data() {
    QTest::addColumn<QString>("carNumber");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("one character") << "A" << true;
    // The number is not trimmed: a single blank counts as filled in. Only an empty string keeps
    // the other fields disabled.
    QTest::newRow("a blank") << " " << true;
    QTest::newRow("full") << "AB123CD" << true;
}

void TestStepByStep::carNumberEnablesTheOtherFields() {
    QFETCH(QString, carNumber);
    QTEST(StepByStep::clientFieldsEnabled(carNumber), "enabled");
}

void TestStepByStep::keys_data() {
    QTest::addColumn<State>("state");
    QTest::addColumn<int>("key");
    QTest::addColumn<Outcome>("outcome");
    // Leaves focused at its default, so these rows stand for the focus being outside the text
    // fields. The field lambda below sets it and keeps Next enabled throughout.
    const auto page = [](int p, bool back, bool next) {
        State s;
        s.page = p;
        s.backEnabled = back;
        s.nextEnabled = next;
        return s;
    };
    const auto field = [](int p, Field f, bool empty, bool back = true, bool fields = true) {
        State s;
        s.page = p;
        s.focused = f;
        s.fieldEmpty = empty;
        s.backEnabled = back;
        s.nextEnabled = true;
        s.fieldsEnabled = fields;
        return s;
    };
    // Outside the text fields.
    QTest::newRow("Left: Back") << page(5, true, true) << int(Qt::Key_Left) << Outcome{Act::Back};
    // Outcome{} means the key is not taken and the control may have it. Act::Swallow, used further
    // down, is a different result: inside a field the key is taken although there is nowhere to
    // go.
    QTest::newRow("Left, Back off") << page(2, false, true) << int(Qt::Key_Left) << Outcome{};
    QTest::newRow("Right: Next") << page(1, false, true) << int(Qt::Key_Right)
                                 << Outcome{Act::Next};
    QTest::newRow("Right, Next off") << page(8, true, false) << int(Qt::Key_Right) << Outcome{};
    // Up enters a page at its last field and Down at its first: date and number on page 2, address
    // and name on page 3.
    QTest::newRow("Up on 2: date")
        << page(2, false, true) << int(Qt::Key_Up) << Outcome{Act::Focus, Field::CarDate};
    // Without a car number the date field is disabled, so Up has to settle for the number field,
    // the one that is still open.
    State noNumber = page(2, false, true);
    noNumber.fieldsEnabled = false;
    QTest::newRow("Up on 2 without car number")
        << noNumber << int(Qt::Key_Up) << Outcome{Act::Focus, Field::CarNum};
    QTest::newRow("Up on 3") << page(3, true, true) << int(Qt::Key_Up)
                             << Outcome{Act::Focus, Field::OwnerAddress};
    QTest::newRow("Down on 2") << page(2, false, true) << int(Qt::Key_Down)
                               << Outcome{Act::Focus, Field::CarNum};
    QTest::newRow("Down on 3") << page(3, true, true) << int(Qt::Key_Down)
                               << Outcome{Act::Focus, Field::OwnerName};
    QTest::newRow("Down on 5 is the control's")
        << page(5, true, true) << int(Qt::Key_Down) << Outcome{};
    // In the text fields.
    QTest::newRow("Enter: number to model") << field(2, Field::CarNum, false) << int(Qt::Key_Return)
                                            << Outcome{Act::Focus, Field::CarModel};
    // Number empty, Back off and the other fields disabled: Enter has no field to move to.
    QTest::newRow("Enter: no model without number") << field(2, Field::CarNum, true, false, false)
                                                    << int(Qt::Key_Return) << Outcome{Act::Swallow};
    QTest::newRow("Down: engine to date") << field(2, Field::CarEngine, false) << int(Qt::Key_Down)
                                          << Outcome{Act::Focus, Field::CarDate};
    QTest::newRow("Enter at the date ends")
        << field(2, Field::CarDate, false) << int(Qt::Key_Enter) << Outcome{Act::Swallow};
    QTest::newRow("Up: model to number") << field(2, Field::CarModel, false) << int(Qt::Key_Up)
                                         << Outcome{Act::Focus, Field::CarNum};
    QTest::newRow("Enter: name to phone")
        << field(3, Field::OwnerName, false) << int(Qt::Key_Return)
        << Outcome{Act::Focus, Field::OwnerPhone};
    QTest::newRow("Up: address to phone") << field(3, Field::OwnerAddress, false) << int(Qt::Key_Up)
                                          << Outcome{Act::Focus, Field::OwnerPhone};
    QTest::newRow("Left in text moves the cursor")
        << field(3, Field::OwnerName, false) << int(Qt::Key_Left) << Outcome{};
    // Left and Right turn pages only from an empty field. With text in it, as in the row above,
    // they belong to the cursor.
    QTest::newRow("Left in empty owner field: Back")
        << field(3, Field::OwnerName, true) << int(Qt::Key_Left) << Outcome{Act::Back};
    // Unlike the same key outside the fields, which gives Outcome{}, Left is swallowed here when
    // Back is off.
    QTest::newRow("Left in empty car field, Back off")
        << field(2, Field::CarModel, true, false) << int(Qt::Key_Left) << Outcome{Act::Swallow};
    QTest::newRow("Right in empty field: Next")
        << field(2, Field::CarDate, true, false) << int(Qt::Key_Right) << Outcome{Act::Next};
    QTest::newRow("Right in text moves the cursor")
        << field(2, Field::CarDate, false) << int(Qt::Key_Right) << Outcome{};
    QTest::newRow("typing is the field's")
        << field(2, Field::CarNum, true) << int(Qt::Key_A) << Outcome{};
    // The field is marked empty and Back is on, yet Left does not turn the page: the rule for
    // empty fields leaves Field::Other out.
    QTest::newRow("memo keeps its keys")
        << field(3, Field::Other, true) << int(Qt::Key_Left) << Outcome{};
}

void TestStepByStep::keys() {
    QFETCH(State, state);
    QFETCH(int, key);
    QFETCH(Outcome, outcome);
    const Outcome got = StepByStepKeys::onKey(state, key);
    QCOMPARE(int(got.act), int(outcome.act));
    // The target is compared for each row, also where no focus moves, so onKey() has to leave
    // focus at its default in those cases.
    QCOMPARE(int(got.focus), int(outcome.focus));
}

// The wizard and the key rules need no widgets, so a core application is enough and the test runs
// without a display.
QTEST_GUILESS_MAIN(TestStepByStep)
#include "tst_step_by_step.moc"
