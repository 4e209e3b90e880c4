/*
 * Tests the configuration tab on two levels: alone on a session, and inside the whole program
 * connected to a simulated ECU. An edit in a widget changes the configuration record, the record's
 * change updates the dependent widgets, and a pending "transmit now" request then names the
 * numeric code to send. The tests of the tab alone run that wait by hand through
 * TabRig::sentCode(), so they need no real time. The whole-program tests let the event loop work
 * and poll with timeouts until the connection or a transfer has finished. Values put in with
 * replace() stand for a configuration that was read, so they refresh the widgets without asking
 * for a transmission.
 */
#include "EcuSimulator.h"
#include "SimulatorPortSource.h"
#include "calibration/CorrectionTablesPanel.h"
#include "config/Catalogues.h"
#include "config/ConfigEditorBinder.h"
#include "config/ConfigFieldTable.h"
#include "config/ConfigGroupsView.h"
#include "config/ConfigModel.h"
#include "config/ConfigurationTab.h"
#include "config/RcTablePanel.h"
#include "link/EcuConnection.h"
#include "link/LiveDataDecoder.h"
#include "session/ConfigChannel.h"
#include "session/ConfigTransferStatus.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "session/MainWindowWiring.h"
#include "session/SessionPorts.h"
#include "settings/Language.h"
#include "shell/TForm_KestroGAS.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEnterEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The tab on its own session, with "transmit now" allowed so that every edit shows the code it
// hands over.
struct TabRig {
    // The order of the members matters: the session needs the directory, the tab needs the
    // session, and the spy watches an object of the session. Destruction runs the other way round.
    QTemporaryDir dir;
    KestroSession session{AppState(dir.path(), QStringLiteral("Demo"))};
    ConfigurationTab tab{session};
    QSignalSpy requested{&session.config().transmitNow(), &ConfigTransmitNow::changeRequested};

    TabRig() {
        // Both conditions answer yes, so no edit is held back for lack of a connection or a
        // switched-off option.
        session.config().transmitNow().setConditions([] { return true; }, [] { return true; });
    }
    ConfigChannel &config() { return session.config(); }
    // Null when the tab has no child with this name and type.
    template <typename W> W *find(const QString &name) { return tab.findChild<W *>(name); }
    // The code the pending edit asks for, once the wait has run out.
    int sentCode() {
        ConfigTransmitNow &now = config().transmitNow();
        // 0 stands for "nothing to send", which is what the pump time row of the edit test
        // expects.
        if (!now.waiting())
            return 0;
        // Calling the two timer handlers directly, in the order they follow each other, replaces
        // the real delays. It also ends the wait, which unlocks the other parameters' editors.
        now.onTransmitNowTimer();
        now.onTransmitSaveTimer();
        // Taking the request off the spy keeps a later call from returning the same code again.
        // The code is the signal's first argument.
        return requested.isEmpty() ? 0 : requested.takeLast().at(0).toInt();
    }
};

// Two bytes, high byte first, as the simulator stores a parameter: 23000 is 0x59D8 and gives 59
// D8. The masks keep the low 16 bits, so values from 0 to 65535 come through whole.
QByteArray word(int value) {
    QByteArray bytes;
    bytes.append(char((value >> 8) & 0xFF)).append(char(value & 0xFF));
    return bytes;
}

// Sets the value through the widget's own setter, whose change signal reaches the tab like a
// user's edit. The setters emit nothing when the value is already there, so test rows need a value
// that differs from the current one. A widget of another type is left as it is.
void setEditor(QWidget *w, const QVariant &value) {
    if (auto *spin = qobject_cast<QSpinBox *>(w))
        spin->setValue(value.toInt());
    else if (auto *slider = qobject_cast<QSlider *>(w))
        slider->setValue(value.toInt());
    else if (auto *check = qobject_cast<QCheckBox *>(w))
        check->setChecked(value.toBool());
}

// The whole program on a simulated ECU set up by prepare, with "transmit now" off.
struct ProgramRig {
    // The constructor relies on this order: the session is made from the directory and the
    // simulator, the window from the session, and the references bind to what the pointers hold by
    // then. On destruction the window goes first and the simulator outlives the session.
    QTemporaryDir dir;
    SimulatorPortSource simulator;
    std::unique_ptr<KestroSession> sessionPtr;
    std::unique_ptr<TForm_KestroGAS> windowPtr;
    KestroSession &session;
    TForm_KestroGAS &window;

    ProgramRig(const EcuIdentity &identity, const std::function<void(EcuSimulator &)> &prepare)
        : sessionPtr(makeSession(dir, identity, simulator, prepare))
        , windowPtr(std::make_unique<TForm_KestroGAS>(*sessionPtr))
        , session(*sessionPtr)
        , window(*windowPtr) {
        new MainWindowWiring(session, window);
        // The simulator is handed over before startUp(), so the automatic connection can find it.
        // The lambdas keep this, so the rig has to stay where it was constructed.
        session.ports().setSimulator(
            {[this] { return simulator.makePort(); }, [this] { return simulator.isPlugged(); }});
        window.startUp();
        window.show();
        window.activateWindow();
    }
    // Static because it runs in the initializer list, before the session and window members exist;
    // it receives the members that are already constructed.
    static std::unique_ptr<KestroSession>
    makeSession(QTemporaryDir &dir, const EcuIdentity &identity, SimulatorPortSource &simulator,
                const std::function<void(EcuSimulator &)> &prepare) {
        // The file's base name matches the name given to AppState, "Demo", which ties these
        // settings to the session.
        QFile ini(dir.filePath(QStringLiteral("Demo.ini")));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("Port_Name SIM\r\nSearch_Port False\r\nSimulator_ON True\r\n"
                      "Transmit_Now False\r\n");
        ini.close();
        simulator.simulator().setIdentity(identity);
        // Runs after the identity is set, so a test's own parameters or variant code are applied
        // last.
        prepare(simulator.simulator());
        simulator.setFastMode(true);
        auto session =
            std::make_unique<KestroSession>(AppState(dir.path(), QStringLiteral("Demo")));
        // The settings file is closed by now, so its lines are on disk when the session reads
        // them.
        session->load();
        return session;
    }
    bool connected() {
        // Offscreen windows may never report active; the connection is what counts.
        const bool active = QTest::qWaitForWindowActive(&window);
        Q_UNUSED(active);
        // The work mode button becoming enabled is taken as the sign that the connection is up.
        // The wait processes events and gives up after 15 seconds.
        QWidget *workMode = window.findChild<QWidget *>(QStringLiteral("Button_WorkMode"));
        return QTest::qWaitFor([&] { return workMode->isEnabled(); }, 15000);
    }
    // Looks up by type alone and dereferences at once, so the window has to contain a
    // configuration tab.
    ConfigurationTab &tab() { return *window.findChild<ConfigurationTab *>(); }
};

} // namespace

// Each test builds its own rig or session, so no record, language or pending request carries over
// to the next.
class TestConfigurationTab : public QObject {
    Q_OBJECT
private slots:
    void everyEditorIsFoundByName() {
        TabRig rig;
        // The loop runs over the editor table itself, so a row added there is checked without
        // changing the test. Both lookups have to end at the same widget.
        for (const ConfigEditorRow &row : ConfigEditorTable::rows())
            QVERIFY2(rig.tab.editors().editor(row.name) == rig.find<QWidget>(row.name),
                     qPrintable(row.name));
        QVERIFY(rig.find<QWidget>("Button_CFG_Receiv"));
        QVERIFY(rig.find<QWidget>("Button_CFG_Transmitt"));
        QVERIFY(rig.find<QWidget>("Button_CFG_Default"));
    }

    // value goes into the widget, stored is what the record must hold afterwards, and shown is the
    // text of the matching display field. An empty shown skips that check, and code 0 means that
    // no transmission is requested.
    void editChangesTheFieldAndSendsItsCode_data() {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("code");
        // The record holds whole numbers and the display scales them: 420 appears as 4.2, 4200 as
        // 4.200 and 33 as 3.3.
        QTest::newRow("pressure in bar") << "UpDown_CFG_PG_PressInject" << QVariant(420)
                                         << "PG_PressInject" << QVariant(420) << "4.2" << 72;
        QTest::newRow("speed sends the threshold pair")
            << "UpDown_CFG_PG_RPM" << QVariant(1200) << "PG_RPM" << QVariant(1200) << "1200" << 80;
        QTest::newRow("switch") << "CheckBox_CFG_GP_Buzzer" << QVariant(false) << "GP_Buzzer_ON"
                                << QVariant(false) << "" << 88;
        // The slider works in raw steps, 512 here, while the display shows the volts with two
        // decimals.
        QTest::newRow("level threshold in volts")
            << "TrackBar_CFG_Level3" << QVariant(512) << "Level3" << QVariant(512) << "2.50" << 90;
        QTest::newRow("sensor coefficient") << "UpDown_CFG_Pressure_Sensor_C1" << QVariant(4200)
                                            << "MAP_Sensor_C1" << QVariant(4200) << "4.200" << 69;
        // An odd count is not kept: 7 becomes 8 in the record, and the spin box is corrected to
        // match.
        QTest::newRow("seven cylinders become eight")
            << "UpDown_CFG_Inject_Num" << QVariant(7) << "Inject_Num" << QVariant(8) << "" << 101;
        // The field still changes in the record; it just has no code to send.
        QTest::newRow("pump time sends nothing")
            << "UpDown_CFG_Pump_Time" << QVariant(33) << "Pump_Time" << QVariant(33) << "3.3" << 0;
    }

    void editChangesTheFieldAndSendsItsCode() {
        QFETCH(QString, editor);
        QFETCH(QVariant, value);
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        QFETCH(int, code);
        TabRig rig;
        // From 6, the value 7 is one step up, the case in which the count goes on to 8.
        if (key == QLatin1String("Inject_Num"))
            rig.config().model().set(&Configuration_Class::Inject_Num, 6);
        QWidget *w = rig.find<QWidget>(editor);
        QVERIFY(w);
        setEditor(w, value);
        // The field is looked up by its key in the field table, so the comparison reads the record
        // and not the widget.
        QCOMPARE(ConfigFieldTable::find(key)->value(rig.config().record()), stored);
        if (!shown.isEmpty()) {
            // The display's name is built from what follows "_CFG_", which is five characters
            // long: "UpDown_CFG_PG_RPM" gives "PG_RPM" and so "Edit_CFG_PG_RPM".
            const QString display =
                QStringLiteral("Edit_CFG_") + editor.mid(editor.indexOf("_CFG_") + 5);
            QCOMPARE(rig.find<QLineEdit>(display)->text(), shown);
        }
        // Compares with stored, not with value, so a corrected entry such as 7 to 8 must also
        // appear in the editor.
        if (auto *spin = qobject_cast<QSpinBox *>(w))
            QCOMPARE(spin->value(), stored.toInt());
        QCOMPARE(rig.sentCode(), code);
    }

    void couplingIsShownOnTheCoupledEditor() {
        TabRig rig;
        // All three fields are set together, so the coupling starts from a known state: 300
        // against 200, with the limit switched on.
        rig.config().model().edit([](Configuration_Class &c) {
            c.PG_PressInject = 300;
            c.GP_PressLess = 200;
            c.GP_PressLess_ON = true;
        });
        rig.find<QSpinBox>("UpDown_CFG_GP_PressLess")->setValue(300);
        // Raising the lower limit to 300 pushes the injection pressure from 300 to 350, which
        // keeps it 50 above the limit.
        QCOMPARE(rig.config().record().PG_PressInject, 350);
        QCOMPARE(rig.find<QSpinBox>("UpDown_CFG_PG_PressInject")->value(), 350);
        QCOMPARE(rig.find<QLineEdit>("Edit_CFG_PG_PressInject")->text(), QStringLiteral("3.5"));
        // The request carries the code of the field that was edited. The injection pressure, moved
        // by the coupling, would have been 72 on its own.
        QCOMPARE(rig.sentCode(), 75);
    }

    void lockedParameterDisablesItsEditors() {
        TabRig rig;
        auto *inject = rig.find<QSpinBox>("UpDown_CFG_PG_PressInject");
        auto *speed = rig.find<QSpinBox>("UpDown_CFG_PG_RPM");
        QVERIFY(inject->isEnabled() && speed->isEnabled());
        // 72 is the code of the injection pressure, so its editor stays usable while the speed
        // editor, with code 80, is locked.
        rig.config().locks().lockAllExcept(72);
        QVERIFY(inject->isEnabled());
        QVERIFY(!speed->isEnabled());
        rig.config().locks().unlockAll();
        QVERIFY(speed->isEnabled());
    }

    void switchesAndFirmwareRulesEnableEditors() {
        TabRig rig;
        auto *less = rig.find<QSpinBox>("UpDown_CFG_GP_PressLess");
        // An editor that belongs to a switch is disabled while the switch is off, whatever the
        // locks say.
        rig.config().model().set(&Configuration_Class::GP_PressLess_ON, false);
        QVERIFY(!less->isEnabled());
        rig.find<QCheckBox>("CheckBox_CFG_GP_PressLess")->setChecked(true);
        // While the switch's change waits, the other parameters' editors are locked.
        QVERIFY(!less->isEnabled());
        // sentCode() runs the wait out, and with that the lock on the other editors falls.
        // Checking the editor before this call would still find it disabled.
        QCOMPARE(rig.sentCode(), 65);
        QVERIFY(less->isEnabled());

        // Enrichment needs .30 and a late program date: shown off without it, field kept.
        auto *enrichment = rig.find<QCheckBox>("CheckBox_CFG_Enrichment_ON");
        rig.config().model().replace([](Configuration_Class &c) {
            c.Version_Code = 0;
            c.PI_Enrichment_ON = true;
        });
        QVERIFY(!enrichment->isEnabled());
        QVERIFY(!enrichment->isChecked());
        // View and record differ on purpose here. If the unchecked box were written back, the
        // setting would be lost for a firmware that supports it.
        QVERIFY(rig.config().record().PI_Enrichment_ON);
        rig.config().model().replace([](Configuration_Class &c) {
            // Version code, version text and date are set together, since the rule looks at the
            // program date besides the version.
            c.Version_Code = 830;
            c.Program_Version = QStringLiteral("8.30");
            c.Program_Date = QStringLiteral("2022.03.14");
        });
        QVERIFY(enrichment->isEnabled());
        QVERIFY(enrichment->isChecked());
    }

    void refillSendsNothing() {
        TabRig rig;
        // Filling the widgets also fires their change signals, and the tab must not take those for
        // edits by the user.
        rig.config().model().replace([](Configuration_Class &c) {
            c.PG_PressInject = 500;
            c.Level2 = 100;
        });
        QCOMPARE(rig.find<QSpinBox>("UpDown_CFG_PG_PressInject")->value(), 500);
        QCOMPARE(rig.find<QSlider>("TrackBar_CFG_Level2")->value(), 100);
        // A waiting request here would mean that reading a configuration sends part of it straight
        // back.
        QVERIFY(!rig.config().transmitNow().waiting());
        QVERIFY(rig.requested.isEmpty());
    }

    void injectionModeButtonsApplyTheModeRule() {
        TabRig rig;
        rig.config().model().set(&Configuration_Class::Petrol_Filter_ON, true);
        // click() acts like the user's choice of the mode; setting the field in the record alone
        // would not go through the button's handler.
        rig.find<QAbstractButton>("RadioButton_CFG_MonoInjection")->click();
        QVERIFY(rig.config().record().MonoInject);
        // Choosing mono injection clears a filter setting that was on and disables its box, so the
        // two can't be combined from the tab.
        QVERIFY(!rig.config().record().Petrol_Filter_ON);
        QVERIFY(!rig.find<QCheckBox>("CheckBox_CFG_Petrol_Filter_ON")->isEnabled());
        // The code is the same 65 that the pressure limit switch sends, so one transmission
        // carries both kinds of setting.
        QCOMPARE(rig.sentCode(), 65);
    }

    void upAndDownMoveInTheSections() {
        TabRig rig;
        QCOMPARE(rig.tab.currentSection(), 1);
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        // The handler is called directly and reports whether it used the key, so the tab needs no
        // focus.
        QVERIFY(rig.tab.pageKeyPressed(&down));
        QCOMPARE(rig.tab.currentSection(), 2);
        QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
        rig.tab.pageKeyPressed(&up);
        // The second Up comes when section 1 is already current: the list stops at its first
        // section and does not wrap round.
        rig.tab.pageKeyPressed(&up);
        QCOMPARE(rig.tab.currentSection(), 1);
    }

    // The mouse over a control shows its hint in the help line and, for an editor or caption,
    // paints the caption label; leaving it brings the section list's help back.
    void helpLineFollowsTheMouse_data() {
        // control is the widget the mouse enters, key the language text expected in the help line,
        // and label the caption to be painted. An empty label skips the colour check.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("label");
        QTest::newRow("up/down") << "UpDown_CFG_PG_RPM"
                                 << "PG_RPM_Hint"
                                 << "Label_CFG_PG_RPM";
        // The hint is named after the record field, RPM_AutoFilter_ON, and not after the box, so
        // the editor's name alone does not give the key.
        QTest::newRow("check box") << "CheckBox_CFG_RPM_AutoFilter"
                                   << "RPM_AutoFilter_ON_Hint"
                                   << "Label_CFG_RPM_AutoFilter";
        QTest::newRow("caption") << "Label_CFG_GP_Time"
                                 << "GP_Time_Hint"
                                 << "Label_CFG_GP_Time";
        QTest::newRow("button") << "Button_CFG_Receiv"
                                << "Button_CFG_Receiv_Hint"
                                << "";
        QTest::newRow("comments group") << "GroupBox_CFG_Comments"
                                        << "Comments_Hint"
                                        << "";
        // The "_set" ending belongs to the editor alone; hint and caption are named without it.
        QTest::newRow("client card editor") << "Edit_CFG_Car_Date_Mounting_set"
                                            << "Car_Date_Mounting_Hint"
                                            << "Label_CFG_Car_Date_Mounting";
    }
    void helpLineFollowsTheMouse() {
        QFETCH(QString, control);
        QFETCH(QString, key);
        QFETCH(QString, label);
        TabRig rig;
        Language &language = rig.session.language();
        auto *help = rig.find<QLabel>("Label_CFG_Help");
        auto *widget = rig.find<QWidget>(control);
        QVERIFY(help && widget);
        // With nothing under the mouse, the help line shows the text for the section list. This is
        // also the state to return to.
        QCOMPARE(help->text(), language.text(u"CFG_Option_List"));

        // The events are sent straight to the widget, so the test works without a visible window
        // or a real cursor. The position plays no part in the checks.
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(widget, &enter);
        // An empty text would make the next comparison pass on an empty help line, so the key must
        // exist in the language.
        QVERIFY(!language.text(key).isEmpty());
        QCOMPARE(help->text(), language.text(key));
        // Recognises the highlight by its colour values in the label's style sheet, so changing
        // that colour means changing this string too.
        const auto amber = [&rig](const QString &name) {
            return rig.find<QLabel>(name)->styleSheet().contains(QLatin1String("255, 198, 0"));
        };
        if (!label.isEmpty())
            QVERIFY(amber(label));

        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &leave);
        QCOMPARE(help->text(), language.text(u"CFG_Option_List"));
        if (!label.isEmpty())
            QVERIFY(!amber(label));
    }

    // The client card's editors explain themselves also when reached with Tab or typed in;
    // the other editors follow the mouse only.
    void helpLineFollowsTheKeyboardInTheClientCard_data() {
        // For the client card editors, key is their own hint. The editor of a section has the
        // section list's text instead, because focus must not change its help.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("label");
        QTest::newRow("owner phone") << "Edit_CFG_Owner_Phone"
                                     << "Owner_Phone_Hint"
                                     << "Label_CFG_Owner_Phone";
        QTest::newRow("mounting date") << "Edit_CFG_Car_Date_Mounting_set"
                                       << "Car_Date_Mounting_Hint"
                                       << "Label_CFG_Car_Date_Mounting";
        QTest::newRow("comments") << "Memo_CFG_Comments"
                                  << "Comments_Hint"
                                  << "";
        QTest::newRow("editor of a section") << "UpDown_CFG_PG_RPM"
                                             << "CFG_Option_List"
                                             << "";
    }
    void helpLineFollowsTheKeyboardInTheClientCard() {
        QFETCH(QString, control);
        QFETCH(QString, key);
        QFETCH(QString, label);
        TabRig rig;
        Language &language = rig.session.language();
        auto *help = rig.find<QLabel>("Label_CFG_Help");
        auto *widget = rig.find<QWidget>(control);
        QVERIFY(help && widget);
        QVERIFY(!language.text(key).isEmpty());
        const auto amber = [&rig](const QString &name) {
            return rig.find<QLabel>(name)->styleSheet().contains(QLatin1String("255, 198, 0"));
        };

        // A focus event with the Tab reason is delivered directly, which works although the tab
        // has not been shown.
        QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(widget, &focus);
        QCOMPARE(help->text(), language.text(key));
        if (!label.isEmpty())
            QVERIFY(amber(label));

        // The mouse elsewhere took the help line; typing brings the editor's help back.
        auto *other = rig.find<QWidget>("Button_CFG_Receiv");
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        // Hovering the button replaces the help text first. Without this step the typing check
        // would pass on the text left over from the focus event.
        QCoreApplication::sendEvent(other, &enter);
        QCOMPARE(help->text(), language.text(u"Button_CFG_Receiv_Hint"));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(widget, &press);
        // A client card editor takes the help line back on a key press. The section editor does
        // not, so the button's hint stays.
        QCOMPARE(help->text(), key == QLatin1String("CFG_Option_List")
                                   ? language.text(u"Button_CFG_Receiv_Hint")
                                   : language.text(key));
    }

    void helpLineFollowsTheLanguage() {
        TabRig rig;
        // The language is later chosen as "Test", which is the base name of this file in the
        // folder given to setFolder().
        QFile file(rig.dir.filePath(QStringLiteral("Test.lng")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // In the lines after the first, the key ends at the first space and the rest is the text,
        // which may itself contain spaces.
        file.write("Test language\r\nPG_RPM_Hint Drehzahl zum Umschalten\r\n"
                   "CFG_Option_List Abschnitte\r\n");
        file.close();
        Language &language = rig.session.language();
        language.setFolder(rig.dir.path());
        auto *help = rig.find<QLabel>("Label_CFG_Help");
        auto *editor = rig.find<QWidget>("UpDown_CFG_PG_RPM");
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        // The mouse enters before the language changes, so a hint that is already on display has
        // to be translated in place.
        QCoreApplication::sendEvent(editor, &enter);

        language.setLanguage(QStringLiteral("Test"));
        QCOMPARE(help->text(), QStringLiteral("Drehzahl zum Umschalten"));
        // The default text is checked as well: it has to come from the new language and not from a
        // copy kept since the start.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(editor, &leave);
        QCOMPARE(help->text(), QStringLiteral("Abschnitte"));
    }

    void correctionTablesAreSectionsOfTheList() {
        TabRig rig;
        auto *stack = rig.find<QStackedWidget>("Panel_CFG_Options");
        // Section 12 shows the shared correction table panel with kind 1; the panel is the same
        // widget in the stack and is told which table to present.
        rig.tab.Select_Section(12);
        QCOMPARE(stack->currentWidget(), rig.tab.correctionTables());
        QCOMPARE(rig.tab.correctionTables()->shownKind(), CorrectionTable::Kind(1));
        rig.tab.Select_Section(14);
        // Section 14 lies outside the correction tables, so the stack has to move on to another
        // widget.
        QVERIFY(stack->currentWidget() != rig.tab.correctionTables());
        // The tab itself is not shown, so isVisible() would be false for every child.
        // isVisibleTo() asks whether the widget would appear if the tab were shown.
        QVERIFY(!rig.tab.correctionTables()->isVisibleTo(&rig.tab));
    }

    void brownWireChoiceRelabelsTheSensitivity() {
        TabRig rig;
        // Firmware 6.30 is set before the catalogue rules run, because they are applied to this
        // record and settle which wire choices are offered.
        rig.config().model().replace([](Configuration_Class &c) {
            c.Version_Code = 630;
            c.Program_Version = QStringLiteral("6.30");
            c.RPM_Virtual_Logic_Volt = 250;
        });
        rig.config().catalogues().applyRules(rig.config().record(), true);
        // Changes no field. It makes the widgets refill, so the combo box picks up the entries
        // that applyRules() has just produced.
        rig.config().model().replace([](Configuration_Class &) {});
        auto *wire = rig.find<QComboBox>("ComboBox_CFG_Brown_Wire");
        QCOMPARE(wire->count(), 3);
        // QComboBox emits activated for a user's choice but not for setCurrentIndex(), so the
        // signal is sent by hand.
        emit wire->activated(2);
        // A reference to the live record, not a copy: the checks further down see each later edit
        // through it.
        const Configuration_Class &c = rig.config().record();
        // The combo box counts from 0 and the field from 1, so index 2 is stored as 3.
        QCOMPARE(c.RPM_Brown_Wire, 3);
        QVERIFY(c.RPM_Virtual_ON && c.RPM_Virtual_Logic_ON);
        QCOMPARE(rig.sentCode(), 66);
        QVERIFY(rig.find<QWidget>("RadioButton_CFG_RPM_Virtual_Logic_B")->isVisibleTo(&rig.tab));
        // The test does not assume which radio button starts checked. It clicks the other one,
        // since clicking a checked radio button changes nothing.
        auto *greater = rig.find<QAbstractButton>("RadioButton_CFG_RPM_Virtual_Logic_B");
        auto *smaller = rig.find<QAbstractButton>("RadioButton_CFG_RPM_Virtual_Logic_S");
        (greater->isChecked() ? smaller : greater)->click();
        // The field is true exactly when the first of the two buttons is checked.
        QCOMPARE(c.RPM_Virtual_Logic_BS, greater->isChecked());
        QCOMPARE(rig.sentCode(), 66);
        QVERIFY(rig.find<QLabel>("Label_CFG_RPM_Sensitiv")->text() !=
                rig.session.language().text(u"Label_CFG_RPM_Sensitiv"));
        // The sensitivity editor now edits the logic-level threshold and sends its code.
        auto *sensitivity = rig.find<QSpinBox>("UpDown_CFG_RPM_Sensitiv");
        // The value now comes from RPM_Virtual_Logic_Volt, set to 250 above.
        QCOMPARE(sensitivity->value(), 250);
        sensitivity->setValue(300);
        QCOMPARE(c.RPM_Virtual_Logic_Volt, 300);
        QCOMPARE(rig.find<QLineEdit>("Edit_CFG_RPM_Sensitiv")->text(), QStringLiteral("3.0"));
        // The request follows the field being edited and not the widget, so the same spin box asks
        // for 119 in this mode.
        QCOMPARE(rig.sentCode(), 119);
    }

    void shiftOrderChoiceSendsItsPair() {
        TabRig rig;
        // The cylinder count decides both how many order boxes appear and how many entries each of
        // them offers.
        rig.config().model().set(&Configuration_Class::Inject_Num, 6);
        auto *second = rig.find<QComboBox>("ComboBox_CFG_GI_Ration_2");
        QCOMPARE(second->count(), 6);
        // Before any choice, the second box names cylinder 2, the plain order.
        QCOMPARE(second->currentText(), QStringLiteral("2"));
        rig.tab.Select_Section(5);
        // With six cylinders the sixth box is in use and the seventh is hidden.
        QVERIFY(!rig.find<QComboBox>("ComboBox_CFG_GI_Ration_7")->isVisibleTo(&rig.tab));
        QVERIFY(rig.find<QComboBox>("ComboBox_CFG_GI_Ration_6")->isVisibleTo(&rig.tab));
        emit second->activated(4);
        // Two positions share one byte, the even one in the high half. Index 4 is cylinder 5, so
        // position 2 holds 5 beside the 1 of position 1: 0x51.
        QCOMPARE(rig.config().record().GI_Ratio_12, 0x51);
        QCOMPARE(rig.sentCode(), 161);
        emit rig.find<QComboBox>("ComboBox_CFG_GI_Ration_6")->activated(0);
        // Index 0 is cylinder 1, so position 6 holds 1 in the high half and position 5 keeps its
        // 5: 0x15. The earlier choice of 5 for position 2 did not change position 5, so the same
        // cylinder may appear twice.
        QCOMPARE(rig.config().record().GI_Ratio_56, 0x15);
        // Each pair has its own code: 161 for positions 1 and 2, 162 for 5 and 6.
        QCOMPARE(rig.sentCode(), 162);
    }

    void dualInjectionShowsTheSchemeOrError() {
        TabRig rig;
        rig.config().model().replace([](Configuration_Class &c) {
            c.Version_Code = 627;
            c.Program_Version = QStringLiteral("6.27");
            c.Inject_Num = 6;
            // The arrays fit no scheme: cylinder 4 appears in both, where the scheme at index 1
            // has 3 as the last DIS_GI entry.
            c.DIS_PI = {2, 0, 4, 0, 6, 0, 0, 0};
            c.DIS_GI = {1, 0, 2, 0, 4, 0, 0, 0};
        });
        auto *scheme = rig.find<QComboBox>("ComboBox_CFG_DIS");
        QCOMPARE(scheme->currentText(), QStringLiteral("ERROR"));
        rig.tab.Select_Section(6);
        rig.find<QPushButton>("Button_CFG_DIS")->click();
        // The button switches the section between the usual petrol group and the dual injection
        // view, so exactly one of the two groups is visible.
        QVERIFY(rig.tab.groups().dualInjectionShown());
        QVERIFY(rig.find<QWidget>("GroupBox_CFG_DIS")->isVisibleTo(&rig.tab));
        QVERIFY(!rig.find<QWidget>("GroupBox_CFG_Petrol_Injection")->isVisibleTo(&rig.tab));
        emit scheme->activated(1);
        // Choosing a scheme overwrites the arrays: the 4 at index 4 becomes 3, and the error text
        // gives way to the selected entry.
        QCOMPARE(rig.config().record().DIS_GI[4], 3);
        QCOMPARE(scheme->currentIndex(), 1);
        // The scheme is drawn as an HTML table in a label, so a cell with cylinder 6 shows that
        // the drawing was updated.
        QVERIFY(rig.find<QLabel>("Panel_DIS")->text().contains(QStringLiteral("<td>6</td>")));
        QCOMPARE(rig.sentCode(), 125);
        // Closing the view sets scheme 1 of the group.
        rig.find<QPushButton>("Button_CFG_DIS")->click();
        QVERIFY(rig.find<QWidget>("GroupBox_CFG_Petrol_Injection")->isVisibleTo(&rig.tab));
        // For six cylinders the first scheme starts with 4, while the one chosen before starts
        // with 2, so this value shows that closing the view reset the scheme.
        QCOMPARE(rig.config().record().DIS_PI[0], 4);
    }

    // A new cylinder count resets the scheme to the first of its group and closes the view.
    void cylinderCountClosesTheDualInjectionView() {
        TabRig rig;
        rig.config().model().replace([](Configuration_Class &c) {
            c.Version_Code = 627;
            c.Program_Version = QStringLiteral("6.27");
            c.Inject_Num = 6;
            // These arrays match the scheme at index 1. Starting away from index 0 lets the later
            // check see a real reset.
            c.DIS_PI = {2, 0, 4, 0, 6, 0, 0, 0};
            c.DIS_GI = {1, 0, 2, 0, 3, 0, 0, 0};
        });
        rig.tab.Select_Section(6);
        rig.find<QPushButton>("Button_CFG_DIS")->click();
        QVERIFY(rig.tab.groups().dualInjectionShown());
        QCOMPARE(rig.find<QComboBox>("ComboBox_CFG_DIS")->currentIndex(), 1);

        // The change goes through the editor and so through the edit rules, unlike the replace()
        // at the end of the test.
        rig.find<QSpinBox>("UpDown_CFG_Inject_Num")->setValue(8);
        QCOMPARE(rig.config().record().Inject_Num, 8);
        QVERIFY(!rig.tab.groups().dualInjectionShown());
        // The button has to come up together with the view. If it stayed down, the next click
        // would release it instead of opening the view.
        QVERIFY(!rig.find<QPushButton>("Button_CFG_DIS")->isChecked());
        QVERIFY(rig.find<QWidget>("GroupBox_CFG_Petrol_Injection")->isVisibleTo(&rig.tab));
        // The first scheme for eight cylinders pairs 5 to 8 with 1 to 4, and the unused places are
        // filled with 0.
        QCOMPARE(rig.config().record().DIS_PI, (std::array<int, 8>{5, 6, 7, 8, 0, 0, 0, 0}));
        QCOMPARE(rig.config().record().DIS_GI, (std::array<int, 8>{1, 2, 3, 4, 0, 0, 0, 0}));
        QCOMPARE(rig.find<QComboBox>("ComboBox_CFG_DIS")->currentIndex(), 0);
        // The code asked for is that of the cylinder count, although the scheme arrays changed
        // with it.
        QCOMPARE(rig.sentCode(), 101);

        // A read that brings another count keeps the ECU's scheme.
        rig.config().model().replace([](Configuration_Class &c) {
            c.Inject_Num = 6;
            c.DIS_PI = {2, 0, 4, 0, 6, 0, 0, 0};
            c.DIS_GI = {1, 0, 2, 0, 3, 0, 0, 0};
        });
        // The 3 belongs to the scheme at index 1, so the arrays were not reset although the count
        // went from 8 to 6.
        QCOMPARE(rig.config().record().DIS_GI[4], 3);
    }

    // The filter editor and its caption follow the brown wire's virtual signal.
    void rpmFilterFollowsTheBrownWire() {
        TabRig rig;
        // The automatic filter is switched off first, so the wire choice is what decides about the
        // filter editor.
        rig.config().model().set(&Configuration_Class::RPM_AutoFilter_ON, false);
        auto *wire = rig.find<QComboBox>("ComboBox_CFG_Brown_Wire");
        auto *filter = rig.find<QSpinBox>("UpDown_CFG_RPM_Filter");
        auto *caption = rig.find<QLabel>("Label_CFG_RPM_Filter");
        QVERIFY(wire && filter && caption);
        emit wire->activated(0);
        QVERIFY(!rig.config().record().RPM_Virtual_ON);
        QVERIFY(!filter->isEnabled());
        QVERIFY(!caption->isEnabled());
        // Finishes the pending wire change before the next choice, so the two do not run together.
        rig.sentCode();
        emit wire->activated(1);
        QVERIFY(rig.config().record().RPM_Virtual_ON);
        // While the wire's change waits, the editors of other parameters are locked. The filter
        // can be found enabled only after the wait has run out.
        rig.sentCode();
        QVERIFY(filter->isEnabled());
        QVERIFY(caption->isEnabled());
    }

    void carOwnerAndCommentsWriteTheirFields() {
        TabRig rig;
        // The characters are typed one by one, and the field must hold the full name after the
        // last of them.
        QTest::keyClicks(rig.find<QLineEdit>("Edit_CFG_Owner_Name"), QStringLiteral("Ann"));
        QCOMPARE(rig.config().record().User_Name, QStringLiteral("Ann"));
        auto *memo = rig.find<QPlainTextEdit>("Memo_CFG_Comments");
        memo->setPlainText(QStringLiteral("one\ntwo"));
        // A line break is stored as the two characters 29 and 26, so the comments stay in one line
        // of text. The memo turns the pair back into a line break when it is filled.
        QCOMPARE(rig.config().record().Car_Comments,
                 QStringLiteral("one") + QChar(29) + QChar(26) + QStringLiteral("two"));
        // The opposite direction: values arriving in the record have to appear in the widgets,
        // with the stored pair decoded.
        rig.config().model().replace([](Configuration_Class &c) {
            c.Car_Model = QStringLiteral("Estate");
            c.Car_Comments = QStringLiteral("a") + QChar(29) + QChar(26) + QStringLiteral("b");
        });
        QCOMPARE(rig.find<QLineEdit>("Edit_CFG_Car_Model")->text(), QStringLiteral("Estate"));
        QCOMPARE(memo->toPlainText(), QStringLiteral("a\nb"));
        rig.find<QPushButton>("Button_CFG_Comments_Clr")->click();
        QVERIFY(rig.config().record().Car_Comments.isEmpty());
        // The owner's data and the comments have no code to send, so editing them leaves no
        // request waiting.
        QVERIFY(!rig.config().transmitNow().waiting());
    }

    void softwareLevelSensorHidesTheSwitchPanel() {
        TabRig rig;
        rig.tab.Select_Section(8);
        auto *type = rig.find<QComboBox>("ComboBox_CFG_Level_Type");
        // The catalogue numbers the sensor types from 1 and the combo box from 0, hence the minus
        // one.
        emit type->activated(Catalogues::SoftwareLevelSensor - 1);
        QVERIFY(!rig.find<QWidget>("Panel_CFG_Gas_Level_Switch")->isVisibleTo(&rig.tab));
        QVERIFY(rig.find<QWidget>("Panel_CFG_Gas_Level_Soft")->isVisibleTo(&rig.tab));
        QVERIFY(!rig.find<QWidget>("TrackBar_CFG_Level3")->isEnabled());
        // The software sensor has no reference value yet, so there is nothing to set and the
        // button stays disabled.
        QVERIFY(!rig.find<QWidget>("Button_CFG_LevelSensor_Set")->isEnabled());
        rig.find<QSpinBox>("UpDown_CFG_Level_Etalon")->setValue(50);
        // Entering 50 is converted to at least 268 in the record. The test checks this lower bound
        // and not an exact result, and the value is enough to enable the button.
        QVERIFY(rig.config().record().GF_ETALON >= 268);
        QVERIFY(rig.find<QWidget>("Button_CFG_LevelSensor_Set")->isEnabled());
        emit type->activated(0);
        // Going back to the first type must bring the switch panel back, so the choice can be
        // undone.
        QVERIFY(rig.find<QWidget>("Panel_CFG_Gas_Level_Switch")->isVisibleTo(&rig.tab));
    }

    // The whole program against a simulated 6-cylinder ECU: an edit on the tab with "transmit
    // now" on reaches what the ECU stores.
    void editOnTheTabReachesTheEcu() {
        // ProgramRig writes Transmit_Now False, so this test sets up the same parts itself with
        // the option on.
        QTemporaryDir dir;
        QFile ini(dir.filePath(QStringLiteral("Demo.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(
            "Port_Name SIM\r\nSearch_Port False\r\nSimulator_ON True\r\nTransmit_Now True\r\n");
        ini.close();
        SimulatorPortSource simulator;
        EcuIdentity identity = EcuIdentity::forModel(6);
        identity.firmwareVersion = QStringLiteral("6.30");
        identity.firmwareDate = QStringLiteral("2022.03.14");
        simulator.simulator().setIdentity(identity);
        simulator.setFastMode(true);
        KestroSession session(AppState(dir.path(), QStringLiteral("Demo")));
        session.load();
        // Declared after the session and the simulator, so it is destroyed before both.
        TForm_KestroGAS window(session);
        new MainWindowWiring(session, window);
        session.ports().setSimulator({[&simulator] { return simulator.makePort(); },
                                      [&simulator] { return simulator.isPlugged(); }});
        window.startUp();
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window) || window.windowActivated());
        QWidget *workMode = window.findChild<QWidget *>(QStringLiteral("Button_WorkMode"));
        QVERIFY(QTest::qWaitFor([&] { return workMode->isEnabled(); }, 15000));
        QCOMPARE(session.config().record().Inject_Num, 6);

        auto *range = window.findChild<QSpinBox *>(QStringLiteral("UpDown_CFG_Inject_Range"));
        QVERIFY(range);
        // The editors can still be locked just after the connection is reported, so the edit waits
        // until this one is enabled.
        QTRY_VERIFY_WITH_TIMEOUT(range->isEnabled(), 5000);
        const QByteArray before = simulator.simulator().parameter(82);
        // Setting the value already shown would emit no signal and send nothing, so the test takes
        // 26 when the ECU holds 25, and 25 otherwise.
        const int edited = range->value() == 25 ? 26 : 25;
        range->setValue(edited);
        QCOMPARE(session.config().record().Inject_Range, edited);
        // The transmission runs by itself after the usual delay, with no button pressed. Polling
        // for a changed parameter also covers the time on the simulated line.
        QTRY_VERIFY_WITH_TIMEOUT(simulator.simulator().parameter(82) != before, 10000);
        // The range goes out in microseconds, high byte first.
        QCOMPARE(simulator.simulator().parameter(82), word(edited * 1000));
    }

    // Receive, three edits kept on the tab (Transmit_Now off), Transmit: the simulated ECU with
    // a non-default range stores the edits and a second read brings them back.
    // The remote-control table: read from the ECU, changed through a CSV with bad lines and one
    // typed value, written back before the rest of the configuration.
    void remoteControlTableRoundTrip() {
        EcuIdentity identity = EcuIdentity::forModel(4);
        identity.firmwareVersion = QStringLiteral("4.30");
        identity.firmwareDate = QStringLiteral("2022.03.14");
        ProgramRig program(identity,
                           [](EcuSimulator &sim) { sim.setVariantCode(19); }); // reported as 38
        QVERIFY(program.connected());
        ConfigurationTab &tab = program.tab();
        // The connect read brought the ECU's table (row r holds 2r there).
        QTRY_COMPARE_WITH_TIMEOUT(int(program.session.config().record().RC_Level[20]), 40, 5000);
        auto *button = program.window.findChild<QPushButton *>(QStringLiteral("Button_CFG_RC"));
        // Asks for visibility within its own section, because that section has not been selected
        // yet.
        QTRY_VERIFY_WITH_TIMEOUT(button->isVisibleTo(button->parentWidget()), 5000);
        tab.Select_Section(8);
        QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 5000);
        button->click();
        QVERIFY(button->isChecked());
        QVERIFY(tab.rcTable().tableShown());
        auto *grid =
            program.window.findChild<QTableWidget *>(QStringLiteral("StringGrid_CFG_RC_PWM"));
        // Column 1 holds the values. Row 20 shows the 40 that the ECU reported for it.
        QCOMPARE(grid->item(20, 1)->text(), QStringLiteral("40"));

        QFile csv(program.dir.filePath(QStringLiteral("table.csv")));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.write("7\nx\n9\n300\n");
        csv.close();
        tab.rcTable().loadFile(csv.fileName());
        auto *result = program.window.findChild<QLabel *>(QStringLiteral("Label_CFG_RC_Result"));
        QVERIFY(result->text().contains(QStringLiteral("2 values loaded")));
        QVERIFY(result->text().contains(QStringLiteral("line 2")));
        QVERIFY(result->text().contains(QStringLiteral("line 4")));
        // A typed value that is too large is limited to 127, whereas the file's 300 was rejected.
        grid->item(5, 1)->setText(QStringLiteral("500"));
        QCOMPARE(grid->item(5, 1)->text(), QStringLiteral("127"));

        ConfigTransferStatus &status = program.session.config().transferStatus();
        tab.Button_CFG_TransmittClick();
        // The transfer runs in the event loop, so the ECU's table may be read only after the state
        // says that writing has ended.
        QTRY_COMPARE_WITH_TIMEOUT(status.state(), ConfigTransferStatus::State::Transmitted, 10000);
        const QByteArray stored = program.simulator.simulator().rcTable();
        QCOMPARE(int(stored[0]), 7);
        QCOMPARE(int(stored[1]), 9);
        QCOMPARE(int(stored[5]), 127);
        // Row 20 was in neither the file nor the typed edit, so it keeps its value through the
        // write.
        QCOMPARE(int(stored[20]), 40);
        QCOMPARE(int(program.session.config().record().RC_Level[1]), 9);
    }

    void receiveEditAndTransmitAgainstTheEcu() {
        EcuIdentity identity = EcuIdentity::forModel(4);
        identity.firmwareVersion = QStringLiteral("4.30");
        identity.firmwareDate = QStringLiteral("2022.03.14");
        ProgramRig program(identity, [](EcuSimulator &sim) {
            // The two bytes form 0x59D8, which is 23000 microseconds. A value other than the
            // default proves that the 23 in the editor came from the ECU.
            sim.setParameter(82, 0x59, 0xD8); // 23 ms
        });
        QVERIFY(program.connected());
        SimulatorPortSource &simulator = program.simulator;
        KestroSession &session = program.session;
        TForm_KestroGAS &window = program.window;
        auto *tab = window.findChild<ConfigurationTab *>();
        QVERIFY(tab);
        ConfigTransferStatus &status = session.config().transferStatus();
        using State = ConfigTransferStatus::State;

        tab->Button_CFG_ReceivClick();
        QTRY_COMPARE_WITH_TIMEOUT(status.state(), State::Received, 10000);
        QCOMPARE(status.progress(), 100);
        auto *range = window.findChild<QSpinBox *>(QStringLiteral("UpDown_CFG_Inject_Range"));
        // The ECU's 23000 microseconds appear in the editor as whole milliseconds.
        QCOMPARE(range->value(), 23);
        auto *unsent = window.findChild<QLabel *>(QStringLiteral("Label_CFG_Unsent"));
        QVERIFY(unsent->text().isEmpty());

        range->setValue(27);
        auto *start = window.findChild<QSpinBox *>(QStringLiteral("UpDown_CFG_PG_Time"));
        // The new values are taken relative to those just read, so the edits are real changes
        // whatever the simulator starts with.
        const int startValue = start->value() + 5;
        start->setValue(startValue);
        auto *press = window.findChild<QSpinBox *>(QStringLiteral("UpDown_CFG_PG_PressInject"));
        const int pressValue = press->value() + 50;
        press->setValue(pressValue);
        // Changes are counted by field, and each changed editor is marked through its dynamic
        // property "unsent".
        QCOMPARE(unsent->text(), QStringLiteral("3 changes not written"));
        QVERIFY(range->property("unsent").toBool());
        // With "transmit now" off, the ECU still holds the 23 ms while the tab already shows 27.
        QCOMPARE(simulator.simulator().parameter(82), word(23000));

        tab->Button_CFG_TransmittClick();
        QTRY_COMPARE_WITH_TIMEOUT(status.state(), State::Transmitted, 10000);
        // 27 ms goes out as 27000, bytes 69 78. The count and the marks are cleared once the write
        // has succeeded.
        QCOMPARE(simulator.simulator().parameter(82), word(27000));
        QVERIFY(unsent->text().isEmpty());
        QVERIFY(!range->property("unsent").toBool());

        // What the ECU stores reads back as the edits.
        session.config().model().edit([](Configuration_Class &c) {
            // Overwrites the three edits in the record, so they can come back only from the ECU.
            c.Inject_Range = 1;
            c.PG_Time = 1;
            c.PG_PressInject = 100;
        });
        tab->Button_CFG_ReceivClick();
        // Waiting for Receiving first makes sure that the new read has begun, so the Received that
        // follows belongs to it and not to an earlier state.
        QTRY_COMPARE_WITH_TIMEOUT(status.state(), State::Receiving, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(status.state(), State::Received, 10000);
        QCOMPARE(session.config().record().Inject_Range, 27);
        QCOMPARE(session.config().record().PG_Time, startValue);
        QCOMPARE(session.config().record().PG_PressInject, pressValue);
        // Polling goes on after the transfers.
        QSignalSpy live(&session.ecu().connection().liveData(), &LiveDataDecoder::decoded);
        // One decoded packet within five seconds is enough. The spy is created after the last
        // transfer, so earlier packets do not count.
        QVERIFY(live.wait(5000));
    }
};

QTEST_MAIN(TestConfigurationTab)
#include "tst_configurationtab.moc"
