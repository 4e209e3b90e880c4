/*
 * Runs the setup wizard inside the assembled program, with a simulated ECU on the other end of the
 * link, and checks each step in up to three places: the widgets, the session's configuration
 * record and the simulator's own state. A test builds a Program, adjusts the simulator, waits for
 * the connection where it needs one, then opens the wizard and drives it by keys and clicks. Two
 * kinds of waiting matter: simulated time moves with link exchanges and is awaited by waitUntil,
 * while the wizard's timer and the dialogs run in real time and are awaited by the QTRY macros.
 */
#include "AssembledProgram.h"
#include "EcuSimulator.h"
#include "TrueFactorCurve.h"
#include "autocal/AutoCalibration.h"
#include "config/ConfigModel.h"
#include "link/EcuConnection.h"
#include "session/AutoCalibrationChannel.h"
#include "session/ConfigChannel.h"
#include "session/ConfigFileService.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "session/SetupChannel.h"
#include "settings/Language.h"
#include "settings/MessagePoster.h"
#include "settings/MessageView.h"
#include "setup/InjectionDetection.h"
#include "setup/RpmScaler.h"
#include "setup/SetupWindows.h"
#include "setup/StepByStep.h"
#include "setup/StepByStepView.h"
#include "setup/TForm_Inject_Detect.h"
#include "setup/TForm_RPM_Scaler.h"
#include "setup/TForm_SBS.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <functional>

namespace {

// Must stay equal to the sum of the two delays in the settings text given to start(), since the
// simulator's clock is moved by this amount per exchange.
constexpr int CycleMs = 160; // Reply_Delay 1 + Delay_Compensation 159
// Simulated, not real, milliseconds: at 160 per exchange these 600000 would take 3750 exchanges,
// so the walk-through passes them to advance() in one call.
constexpr int WarmUpMs = 10 * 60 * 1000;
constexpr int DividerParameter = 94;

// The real session and main window against a 4-cylinder car with non-sequential petrol
// injection and two RPM pulses per revolution. The ECU starts as a fresh box: 1:1, sequential,
// three injectors. The simulator's clock moves one cycle per exchange.
struct Program : AssembledProgram {
    // The simulator gets its car and its starting parameters before start(), so the first read
    // already finds them. The values disagree with the car on purpose: a divider of 1 against two
    // pulses per revolution, and three injectors against four cylinders, which gives the wizard
    // something to correct.
    Program() {
        ecu().setIdentity(EcuIdentity::forModel(4));
        TrueFactorCurve::sloped(13000, 11000).applyTo(ecu().engine());
        ecu().engine().setIdleRpm(750);
        SimRpmInput::Car signal;
        signal.amplitude = 800;
        signal.noise = 5;
        signal.pulsesPerRev = 2;
        ecu().rpmInput().setCar(signal);
        ecu().setParameter(DividerParameter, 1, 1);
        ecu().setCylinders(3);
        ecu().setPetrolInjection(EcuSimulator::InjectionType::Sequential);
        ecu().setInjectionType(EcuSimulator::InjectionType::NonSequential);
        ecu().setDetectionMs(1500);
        // With the free-running clock off, simulated time depends on the number of exchanges and
        // not on how fast the test machine is.
        simulator.setClockRunning(false);
        start("Reply_Delay 1\r\nDelay_Compensation 159\r\n");
        // Connected after start(), as it needs the session's link. The window is the context
        // object, so the connection ends with the window.
        QObject::connect(&session->ecu().link(), &EcuLink::receiveEventHandled, window.get(),
                         [this] { ecu().advance(CycleMs); });
        // Shortens the wait on the last page: five ticks of 20 ms take about 100 ms.
        wizard().setTickMs(20);
        session->setup().detection().setTiming({50, 25});
    }

    StepByStep &wizard() const { return session->setup().wizard(); }
    // Dereferences the search result, so the view has to be a child of the main window by the time
    // this is called; the same holds for setupWindows().
    StepByStepView &view() const { return *window->findChild<StepByStepView *>(); }
    SetupWindows &setupWindows() const { return *window->findChild<SetupWindows *>(); }
    TForm_SBS *form() const { return view().wizardWindow(); }
    // Searches the wizard's window only; widgets of the main window are reached through child().
    // The result is null when the name or the type does not match, and a base type such as QWidget
    // also matches derived widgets.
    template <typename T> T *in(const char *name) const {
        return form()->findChild<T *>(QLatin1String(name));
    }
    const Configuration_Class &record() const { return session->config().record(); }

    void openWizard() {
        window->Button_Step_by_Step->click();
        QVERIFY(form() && form()->isVisible());
    }
    // A key to the wizard's widget with the focus, as the keyboard sends it.
    void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // A window remembers its focus widget even while it is not the active window, so the keys
        // arrive without depending on the desktop's activation. With no focus widget the form
        // itself takes the key.
        QWidget *target = form()->focusWidget() ? form()->focusWidget() : form();
        QTest::keyClick(target, Qt::Key(k), modifiers);
    }
    // Has no fallback to the form, so a field must hold the focus before this is called.
    void type(const QString &text) { QTest::keyClicks(form()->focusWidget(), text); }
    // An empty name stands for no focus, which lets QCOMPARE report a mismatch instead of
    // following a null pointer.
    QString focused() const {
        return form()->focusWidget() ? form()->focusWidget()->objectName() : QString();
    }
    // Tests the condition first, then again after each exchange, so something already true returns
    // at once. It gives up after timeoutMs, or when 5 seconds pass without an exchange, because
    // simulated time then stands still. The limit is looked at between exchanges, so the call can
    // overrun it by up to those 5 seconds.
    bool waitUntil(const std::function<bool()> &done, int timeoutMs = 90000) {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            // A new spy per round waits for the next exchange; its wait() runs the event loop,
            // which keeps the session and the wizard's timers going.
            QSignalSpy exchange(&session->ecu().link(), &EcuLink::receiveEventHandled);
            if (clock.elapsed() > timeoutMs || !exchange.wait(5000))
                return false;
        }
        return true;
    }
    // Compares the map's factor with the true one at the engine's base petrol time, as a deviation
    // in time. With a base of 5000, a true factor of 12000 and a map factor of 11880 it gives 5000
    // * 12000 / 11880 = 5050, so an error of 50, just inside the walk-through's limit. Multiplying
    // before dividing keeps the precision in integers; the map factor must not be zero.
    int remainingErrorUs() {
        const int base = ecu().engine().basePetrolTime();
        const int truth = ecu().engine().trueFactor(base);
        return qAbs(base * truth / ecu().mapFactorAt(base) - base);
    }
};

} // namespace

// Qt Test runs the private slots in the order of declaration. No Program is shared between them,
// so a test can change the simulator without affecting the next.
class TestStepByStepAssembled : public QObject {
    Q_OBJECT
private slots:
    void walkThroughAllEightPages();
    void pageRangeFollowsTheConnection();
    void injectorNumberSkipsSeven();
    void carNumberEnablesTheOtherFields();
    void editsElsewhereShowInTheWizard();
    void fileListLoadsOrSaysNotSelected();
    void pumpTestClosesTheWizard();
    void runWithMonoInjectionOnlyShowsTheTab();
    void pictures();
};

// The installer's whole first installation, keyboard only where the wizard's keys reach.
void TestStepByStepAssembled::walkThroughAllEightPages() {
    Program p;
    QVERIFY(p.connectedAndRead());
    p.ecu().advance(WarmUpMs);
    p.openWizard();
    QVERIFY(!p.window->isEnabled());
    // Page 1 is passed over because the connection is already up; pageRangeFollowsTheConnection
    // covers the other case.
    QCOMPARE(p.wizard().page(), 2);
    QVERIFY(p.in<QGroupBox>("GroupBox_SBS_Car")->isVisible());

    // Page 2: the car.
    p.key(Qt::Key_Down);
    QCOMPARE(p.focused(), QStringLiteral("Edit_SBS_Car_Num"));
    p.key(Qt::Key_A, Qt::ControlModifier); // the ECU's own car number goes
    p.type(QStringLiteral("KG31"));
    p.key(Qt::Key_Return);
    QCOMPARE(p.focused(), QStringLiteral("Edit_SBS_Car_Model"));
    p.type(QStringLiteral("Estate"));
    p.key(Qt::Key_Return);
    p.type(QStringLiteral("1.6 16V"));
    p.key(Qt::Key_Down);
    QCOMPARE(p.focused(), QStringLiteral("Edit_SBS_Car_Date_Mounting"));
    p.type(QStringLiteral("2026-12-16"));
    // The record follows the typing itself: nothing has been saved or confirmed and the page has
    // not been left.
    QCOMPARE(p.record().Car_Model, QStringLiteral("Estate"));
    QCOMPARE(p.record().Car_Engine, QStringLiteral("1.6 16V"));
    // The Configuration tab shows the same.
    QCOMPARE(p.child<QLineEdit>("Edit_CFG_Car_Num")->text(), QStringLiteral("KG31"));
    QCOMPARE(p.child<QLineEdit>("Edit_CFG_Car_Model")->text(), QStringLiteral("Estate"));
    // Focus leaves the text field before Right is pressed, since a line edit uses that key for its
    // own cursor.
    p.key(Qt::Key_Tab);
    QCOMPARE(p.focused(), QStringLiteral("Button_SBS_Next"));
    p.key(Qt::Key_Right);
    QCOMPARE(p.wizard().page(), 3);

    // Page 3: the owner.
    p.key(Qt::Key_Down);
    QCOMPARE(p.focused(), QStringLiteral("Edit_SBS_Owner_Name"));
    p.type(QStringLiteral("A. Driver"));
    p.key(Qt::Key_Return);
    p.type(QStringLiteral("0123 456789"));
    p.key(Qt::Key_Return);
    QCOMPARE(p.focused(), QStringLiteral("Edit_SBS_Owner_Address"));
    p.type(QStringLiteral("1 High Street"));
    p.key(Qt::Key_Tab);
    QCOMPARE(p.focused(), QStringLiteral("Memo_SBS_Comments"));
    p.type(QStringLiteral("First fit"));
    QCOMPARE(p.record().User_Name, QStringLiteral("A. Driver"));
    QCOMPARE(p.record().User_Address, QStringLiteral("1 High Street"));
    p.key(Qt::Key_Tab);
    p.key(Qt::Key_Right);
    QCOMPARE(p.wizard().page(), 4);
    p.key(Qt::Key_Right); // no file to load
    QCOMPARE(p.wizard().page(), 5);

    // Page 5: the scaler opens over the wizard and finds 1:2.
    p.in<QPushButton>("Button_SBS_RPM_Scaler")->click();
    TForm_RPM_Scaler *scaler = p.setupWindows().scalerWindow();
    QVERIFY(scaler && scaler->isVisible());
    scaler->findChild<QPushButton *>(QStringLiteral("Button_RPM_StartStop"))->click();
    // The search ends by itself. Had it never begun, this wait would pass at once, and the
    // comparison with 1:2 below would catch it, as the record started at 1:1.
    QVERIFY(p.waitUntil([&] { return !p.session->setup().scaler().searching(); }));
    QCOMPARE(p.record().RPM_Divider, QStringLiteral("1:2"));
    QCOMPARE(p.in<QComboBox>("ComboBox_SBS_RPM_Divider")->currentText(), QStringLiteral("1:2"));
    scaler->close();
    QVERIFY(!p.window->isEnabled()); // still the wizard's
    // toInt() gives 0 for text that is not a number, so only a real reading above zero ends the
    // wait.
    QVERIFY(p.waitUntil([&] { return p.in<QLabel>("Label_SBS_RPM_Current")->text().toInt() > 0; }));
    p.key(Qt::Key_Right);
    QCOMPARE(p.wizard().page(), 6);

    // Page 6: the detection finds the non-sequential injection.
    QVERIFY(p.in<QRadioButton>("RadioButton_SBS_SequentInjection")->isChecked());
    p.in<QPushButton>("Button_SBS_Inject_Detect")->click();
    TForm_Inject_Detect *detect = p.setupWindows().detectionWindow();
    QVERIFY(detect && detect->isVisible());
    // The detection window closes by itself when it is done; the test never closes it.
    QVERIFY(p.waitUntil([&] { return !detect->isVisible(); }));
    QVERIFY(!p.in<QPushButton>("Button_SBS_Inject_Detect")->isChecked());
    // Awaited separately, because the closed window alone does not prove that the result has
    // reached the record.
    QVERIFY(p.waitUntil([&] { return p.record().NoSequentInject; }));
    QVERIFY(p.in<QRadioButton>("RadioButton_SBS_NoSequentInjection")->isChecked());
    p.key(Qt::Key_Right);
    QCOMPARE(p.wizard().page(), 7);

    // Page 7: four injectors of the second type.
    auto *number = p.in<QSpinBox>("UpDown_SBS_Inject_Num");
    // The 3 comes from the simulator's setting, read over the link; one press of Up then makes it
    // 4.
    QCOMPARE(number->value(), 3);
    number->setFocus();
    p.key(Qt::Key_Up);
    QCOMPARE(p.record().Inject_Num, 4);
    QCOMPARE(p.in<QLineEdit>("Edit_SBS_Inject_Num")->text(), QStringLiteral("4"));
    auto *type = p.in<QComboBox>("ComboBox_SBS_Inject_Type");
    QCOMPARE(type->count(), 2); // the tunable type is the Configuration tab's
    type->setFocus();
    const QString before = p.record().Inject_Type;
    // With two entries the first can only move down and the second only up, so the key changes the
    // selection wherever it starts.
    p.key(type->currentIndex() == 0 ? Qt::Key_Down : Qt::Key_Up);
    QVERIFY(p.record().Inject_Type != before);
    QCOMPARE(type->currentText(), p.record().Inject_Type);
    p.key(Qt::Key_Right);
    QCOMPARE(p.wizard().page(), 8);

    // Page 8: the write, and five ticks of waiting.
    QVERIFY(!p.in<QPushButton>("Button_SBS_Start_ACB")->isEnabled());
    // All three buttons are off during the countdown, so the page can be neither left nor
    // finished. These checks follow the page turn without a wait, as the whole countdown lasts
    // only about 100 ms.
    QVERIFY(!p.in<QPushButton>("Button_SBS_Back")->isEnabled());
    QVERIFY(!p.in<QPushButton>("Button_SBS_Cancel")->isEnabled());
    QVERIFY(p.in<QLabel>("Label_SBS_About_Technic")->text().contains(QStringLiteral("5")));
    QTRY_VERIFY_WITH_TIMEOUT(p.in<QPushButton>("Button_SBS_Start_ACB")->isEnabled(), 10000);
    // An enabled button means only that the ticks have passed, so the written values are awaited
    // in the simulator itself. The prefix test ignores whatever follows the number in the field.
    QVERIFY(p.waitUntil([&] { return p.ecu().carNumber().startsWith("KG31"); }));
    QVERIFY(p.waitUntil([&] { return p.ecu().cylinders() == 4; }));
    QCOMPARE(p.ecu().divider(), 2);
    QVERIFY(p.ecu().injectionType() == EcuSimulator::InjectionType::NonSequential);

    // Run autocalibration: the AutoCalibration tab, the run to its end.
    p.in<QPushButton>("Button_SBS_Start_ACB")->click();
    QVERIFY(!p.form()->isVisible());
    QVERIFY(!p.wizard().isOpen());
    QVERIFY(p.window->isEnabled());
    QCOMPARE(p.window->currentPage(), StepByStepView::AutoCalibrationPage);
    AutoCalibration &run = p.session->autoCalibration().run();
    // Has to hold before the wait below, which would otherwise succeed immediately on a run that
    // never started.
    QVERIFY(run.running());
    QVERIFY(p.waitUntil([&] { return !run.running(); }, 180000));
    // The run is judged by the simulator's true factor and not by what the program reports about
    // itself.
    QVERIFY2(p.remainingErrorUs() <= 50, qPrintable(QString::number(p.remainingErrorUs())));

    // The car's file holds the owner.
    const QString path = p.session->configFiles().currentFilePath();
    // The file is found through the car number typed on page 2, which is part of its path.
    QVERIFY2(path.contains(QStringLiteral("KG31")), qPrintable(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    QVERIFY(content.contains("A. Driver"));
    QVERIFY(content.contains("1 High Street"));
}

// Not connected: page 1 alone; connected with the engine running: on to page 2, where Back
// is off; a pulled cable goes back to page 1 and keeps what was typed.
void TestStepByStepAssembled::pageRangeFollowsTheConnection() {
    Program p;
    // Unplugged before the wizard opens, so it has to start on page 1.
    p.ecu().setPlugged(false);
    p.openWizard();
    QCOMPARE(p.wizard().page(), 1);
    QVERIFY(!p.in<QPushButton>("Button_SBS_Back")->isEnabled());
    QVERIFY(!p.in<QPushButton>("Button_SBS_Next")->isEnabled());
    QCOMPARE(p.in<QLabel>("Panel_SBS_EngineStatus")->text(),
             p.session->language().text(u"Error_Engine_off"));
    p.ecu().setPlugged(true);
    // Either outcome will do: the rest needs only the link, not a completed read.
    QVERIFY(p.connectedAndRead(30000) || p.session->ecu().connection().EcuConnected());
    QTRY_VERIFY_WITH_TIMEOUT(p.in<QPushButton>("Button_SBS_Next")->isEnabled(), 30000);
    QCOMPARE(p.in<QLabel>("Panel_SBS_EngineStatus")->text(),
             p.session->language().text(u"Error_Engine_on"));
    QCOMPARE(p.in<QLabel>("Panel_SBS_ConnectStatus")->text(),
             p.child<QLabel>("Panel_ConnectStatus")->text());
    p.key(Qt::Key_Right);
    QCOMPARE(p.wizard().page(), 2);
    QVERIFY(!p.in<QPushButton>("Button_SBS_Back")->isEnabled());
    p.in<QLineEdit>("Edit_SBS_Car_Num")->setFocus();
    p.key(Qt::Key_A, Qt::ControlModifier);
    p.type(QStringLiteral("AB1"));
    // Moves on to page 3, so the pulled cable has to bring the wizard back by two pages and not
    // just one.
    p.in<QPushButton>("Button_SBS_Next")->click();
    p.ecu().setPlugged(false);
    QTRY_VERIFY_WITH_TIMEOUT(!p.session->ecu().connection().EcuConnected(), 15000);
    // Compared without a further wait: the wizard must have reacted by the time the session
    // reports the loss.
    QCOMPARE(p.wizard().page(), 1);
    QVERIFY(p.in<QGroupBox>("GroupBox_SBS_Connect")->isVisible());
    QVERIFY(!p.window->isEnabled()); // the wizard is still open
    // The typed number is kept by the file service, so it outlives the page change.
    QCOMPARE(p.session->configFiles().carNumberText(), QStringLiteral("AB1"));
    p.in<QPushButton>("Button_SBS_Cancel")->click();
    QVERIFY(!p.form()->isVisible());
    QVERIFY(p.window->isEnabled());
    // The close icon closes it as well.
    p.openWizard();
    QVERIFY(!p.window->isEnabled());
    p.form()->close();
    QVERIFY(!p.wizard().isOpen());
    QVERIFY(p.window->isEnabled());
}

// Seven is not an allowed number of injectors: a step up from 6 lands on 8 and a step down from 8
// lands on 6, in the wizard, in the record and, for the step up, on the Configuration tab.
void TestStepByStepAssembled::injectorNumberSkipsSeven() {
    Program p;
    // Replaces the fixture's model 4 and its three injectors before the first read, so the wizard
    // opens with 6.
    p.ecu().setIdentity(EcuIdentity::forModel(8));
    p.ecu().setCylinders(6);
    QVERIFY(p.connectedAndRead());
    p.openWizard();
    auto *number = p.in<QSpinBox>("UpDown_SBS_Inject_Num");
    QCOMPARE(number->value(), 6);
    number->stepBy(1);
    QCOMPARE(number->value(), 8);
    QCOMPARE(p.record().Inject_Num, 8);
    QCOMPARE(p.child<QSpinBox>("UpDown_CFG_Inject_Num")->value(), 8);
    number->stepBy(-1);
    QCOMPARE(number->value(), 6);
    QCOMPARE(p.record().Inject_Num, 6);
}

// The other fields depend on the car number being non-empty: one character enables them, deleting
// it disables them, and typing again brings them back.
void TestStepByStepAssembled::carNumberEnablesTheOtherFields() {
    Program p;
    QVERIFY(p.connectedAndRead());
    p.openWizard();
    auto *carNum = p.in<QLineEdit>("Edit_SBS_Car_Num");
    // The seven fields lie on pages 2 and 3. Whether a widget is enabled can be asked while its
    // page is hidden, so no page turn is needed.
    const char *const others[] = {"Edit_SBS_Car_Model",         "Edit_SBS_Car_Engine",
                                  "Edit_SBS_Car_Date_Mounting", "Edit_SBS_Owner_Name",
                                  "Edit_SBS_Owner_Phone",       "Edit_SBS_Owner_Address",
                                  "Memo_SBS_Comments"};
    carNum->setFocus();
    p.key(Qt::Key_A, Qt::ControlModifier);
    p.type(QStringLiteral("X"));
    for (const char *name : others)
        QVERIFY2(p.in<QWidget>(name)->isEnabled(), name);
    QVERIFY(p.in<QLabel>("Label_SBS_Car_File")->isVisibleTo(p.form()));
    // One press empties the field, since the X replaced the whole former text.
    p.key(Qt::Key_Backspace);
    QVERIFY(carNum->text().isEmpty());
    for (const char *name : others)
        QVERIFY2(!p.in<QWidget>(name)->isEnabled(), name);
    // Enter leads nowhere while the model is disabled.
    p.key(Qt::Key_Return);
    QCOMPARE(p.focused(), QStringLiteral("Edit_SBS_Car_Num"));
    p.type(QStringLiteral("Y"));
    for (const char *name : others)
        QVERIFY2(p.in<QWidget>(name)->isEnabled(), name);
}

// A file loaded or a configuration read while the wizard is open shows in its fields.
void TestStepByStepAssembled::editsElsewhereShowInTheWizard() {
    Program p;
    QVERIFY(p.connectedAndRead());
    p.openWizard();
    // Goes through the model, past the wizard's widgets. The comparison follows with no wait, so
    // the model's change must reach the field synchronously.
    p.session->config().model().set(&Configuration_Class::User_Phone, QStringLiteral("555"));
    QCOMPARE(p.in<QLineEdit>("Edit_SBS_Owner_Phone")->text(), QStringLiteral("555"));
    p.session->config().model().set(&Configuration_Class::RPM_Divider, QStringLiteral("1:4"));
    QCOMPARE(p.in<QComboBox>("ComboBox_SBS_RPM_Divider")->currentText(), QStringLiteral("1:4"));
    // Clicking a label of page 6 checks its radio button.
    p.key(Qt::Key_Right);
    p.key(Qt::Key_Right);
    p.key(Qt::Key_Right);
    p.key(Qt::Key_Right);
    // Four presses from page 2, where a connected wizard opens.
    QCOMPARE(p.wizard().page(), 6);
    QTest::mouseClick(p.in<QLabel>("Label_SBS_MonoInjection"), Qt::LeftButton);
    QVERIFY(p.record().MonoInject);
    QVERIFY(p.child<QRadioButton>("RadioButton_CFG_MonoInjection")->isChecked());
}

// Page 4: a chosen file is read and its prescaler group goes to the ECU; a cancelled dialog or
// a file that is not a configuration changes nothing and says so.
void TestStepByStepAssembled::fileListLoadsOrSaysNotSelected() {
    Program p;
    QVERIFY(p.connectedAndRead());
    QStringList told;
    // Collects the text of the messages as they open, so a message still counts if it has gone by
    // the time of the check.
    QObject::connect(&p.session->messages(), &MessagePoster::opened, p.window.get(),
                     [&told](const MessageView &view) { told << view.text; });
    // A file of this car with another prescaler, written by a save.
    p.session->config().model().set(&Configuration_Class::RPM_Divider, QStringLiteral("1:3"));
    // Set before saving, because the car number goes into the file's path.
    p.session->configFiles().setCarNumberText(QStringLiteral("FILE1"));
    QVERIFY(p.session->configFiles().saveNow());
    const QString saved = p.session->configFiles().currentFilePath();
    // Puts the record back to 1:1, so a later 1:3 can only have come from the file.
    p.session->config().model().set(&Configuration_Class::RPM_Divider, QStringLiteral("1:1"));

    p.openWizard();
    for (int i = 0; i < 2; ++i)
        p.key(Qt::Key_Right);
    QCOMPARE(p.wizard().page(), 4);
    // Looked up anew at each use, as the dialog appears only some time after the click.
    const auto dialog = [&p] {
        return p.form()->findChild<QFileDialog *>(QStringLiteral("OpenDialog_Configuration"));
    };
    p.in<QPushButton>("Button_SBS_Load_CFG")->click();
    QTRY_VERIFY(dialog());
    dialog()->reject();
    QTRY_VERIFY(!told.filter(QStringLiteral("Configuration file not selected")).isEmpty());
    QCOMPARE(p.wizard().page(), 4);

    p.in<QPushButton>("Button_SBS_Load_CFG")->click();
    QTRY_VERIFY(dialog());
    // Emitting the dialog's own signal chooses the file without operating the dialog's widgets.
    emit dialog()->fileSelected(saved);
    dialog()->close();
    QVERIFY(p.waitUntil([&] { return p.record().RPM_Divider == QStringLiteral("1:3"); }));
    // The record changes first and the ECU follows over the link; 1:3 arrives there as a divider
    // of 3.
    QVERIFY(p.waitUntil([&] { return p.ecu().divider() == 3; }));

    // Without this the text left by the cancelled dialog would satisfy the last check before the
    // missing file was even tried.
    told.clear();
    if (p.session->messages().isOpen())
        p.session->messages().dismiss();
    p.in<QPushButton>("Button_SBS_Load_CFG")->click();
    QTRY_VERIFY(dialog());
    emit dialog()->fileSelected(QDir(p.startDir).filePath(QStringLiteral("missing.cfg")));
    dialog()->close();
    QTRY_VERIFY(!told.filter(QStringLiteral("Configuration file not selected")).isEmpty());
    // The failed load leaves the value of the earlier successful one in place.
    QCOMPARE(p.record().RPM_Divider, QStringLiteral("1:3"));
}

// Calls the wizard's slot directly, with no pump test running. Closing this way must also give the
// main window back, just as Cancel does.
void TestStepByStepAssembled::pumpTestClosesTheWizard() {
    Program p;
    QVERIFY(p.connectedAndRead());
    p.openWizard();
    QVERIFY(!p.window->isEnabled());
    p.wizard().onPumpTestStarted();
    QVERIFY(!p.wizard().isOpen());
    QVERIFY(!p.form()->isVisible());
    QVERIFY(p.window->isEnabled());
}

// A mono car cannot be auto-calibrated: Run shows the tab and closes the wizard.
void TestStepByStepAssembled::runWithMonoInjectionOnlyShowsTheTab() {
    Program p;
    QVERIFY(p.connectedAndRead());
    p.openWizard();
    for (int i = 0; i < 4; ++i)
        p.key(Qt::Key_Right);
    QCOMPARE(p.wizard().page(), 6);
    p.in<QRadioButton>("RadioButton_SBS_MonoInjection")->click();
    QVERIFY(p.record().MonoInject);
    // Two presses lead from page 6 over page 7 to page 8, where the countdown begins.
    p.key(Qt::Key_Right);
    p.key(Qt::Key_Right);
    QCOMPARE(p.wizard().page(), 8);
    QTRY_VERIFY(p.in<QPushButton>("Button_SBS_Start_ACB")->isEnabled());
    p.in<QPushButton>("Button_SBS_Start_ACB")->click();
    QVERIFY(!p.wizard().isOpen());
    QVERIFY(p.window->isEnabled());
    QCOMPARE(p.window->currentPage(), StepByStepView::AutoCalibrationPage);
    // The opposite of the walk-through, where the same button leaves a calibration running.
    QVERIFY(!p.session->autoCalibration().run().running());
}

// The README's picture of the eight pages, taken when KESTRO_SCREENSHOT_DIR names a folder.
void TestStepByStepAssembled::pictures() {
    const QString dir = qEnvironmentVariable("KESTRO_SCREENSHOT_DIR");
    // Checked before a Program is built, so a run without the folder starts no session.
    if (dir.isEmpty())
        QSKIP("KESTRO_SCREENSHOT_DIR not set");
    Program p;
    QVERIFY(p.connectedAndRead());
    p.session->configFiles().setCarNumberText(QStringLiteral("KG31"));
    p.openWizard();
    QList<QImage> pages;
    // Page 1 cannot be reached while connected, so the loss is reported to the wizard by hand
    // while the simulated link stays up.
    p.wizard().onConnectionLost();
    QCoreApplication::processEvents();
    pages << p.form()->grab().toImage();
    for (int page = 2; page <= StepByStep::LastPage; ++page) {
        // Steps forward only when the wizard is behind the page to be taken, so a page it has
        // already reached is not skipped.
        if (p.wizard().page() < page)
            p.wizard().next();
        if (page == 2 && p.wizard().page() == 1)
            p.wizard().next();
        QCoreApplication::processEvents();
        pages << p.form()->grab().toImage();
    }
    // The first page sets the cell size for the whole sheet.
    const QSize one = pages.first().size();
    QImage sheet(one.width() * 4, one.height() * 2, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    // Fills the sheet row by row, four to a row: page 6 has index 5 and goes to column 1 of row 1,
    // both counted from zero.
    for (int i = 0; i < pages.size(); ++i)
        painter.drawImage((i % 4) * one.width(), (i / 4) * one.height(), pages.at(i));
    // Ends the painting before the image is saved, so the painter no longer holds the sheet.
    painter.end();
    QVERIFY(sheet.save(QDir(dir).filePath(QStringLiteral("step-by-step.png"))));
}

// Supplies main() with the application object that the widgets need. The moc file is included
// after it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestStepByStepAssembled)
#include "tst_step_by_step_assembled.moc"
