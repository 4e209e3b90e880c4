/*
 * Runs a complete session and its Errors tab against a simulated ECU and checks both ends: what
 * the widgets show and what reaches the ECU. Bench joins the two sides and records the frames
 * passing between them, so a test can ask which request or parameter entry went out, and when. The
 * usual path is to prepare the simulator, connect, edit or click a widget, then poll until a
 * frame, a simulator value or a label changes. Simulator values meant for the first read must be
 * set before connecting.
 */
#include "SimChannelRig.h"
#include "config/ConfigModel.h"
#include "dashboard/ErrorsTab.h"
#include "link/Command.h"
#include "session/ConfigChannel.h"
#include "session/DashboardChannel.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "settings/Language.h"
#include "settings/Settings_Class.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// One-bit masks of the 16-bit fault word; both together give 0x0041. The same bits come back from
// storedFaults().
constexpr quint16 Aux1SensorBroken = 0x0001;
constexpr quint16 PressureTooLow = 0x0040;

// A whole session on a 6-cylinder simulated ECU with error records, and the Errors tab.
struct Bench {
    // Declaration order matters: the tab is built on the session, and destruction runs in reverse,
    // so tab and session go before the frame list and the simulator they were attached to.
    EcuSimulator sim{SimChannelRig::identityFor(QStringLiteral("6.25"))};
    QList<QByteArray> frames;
    KestroSession session;
    ErrorsTab tab{session};

    Bench() {
        EcuChannel &ecu = session.ecu();
        // The recorder captures this, so a Bench has to stay where it was built. The list is never
        // cleared; tests that care about timing remember its size instead.
        SimChannelRig::attach(
            ecu, sim, [this](const QByteArray &bytes) { frames.append(bytes); }, 2000);
        // The ECU itself has error monitoring on (general flags, bit 2): its configuration
        // replaces the program's at connection.
        sim.setParameter(66, 0x04, 0x00);
        // Edits go out only while the main window is the active one; here there is none.
        session.config().setWindowState([] { return true; }, [] { return true; });
        ScriptEngine::Timing wait;
        wait.waitUnit = 20;
        ecu.engine().setTiming(wait);
        // These are the program's own start values. They count only until the connection reads the
        // ECU's configuration.
        session.config().model().set(&Configuration_Class::OBD_ON, true);
        session.config().model().edit([](Configuration_Class &c) {
            for (OBD_Kind_Settings &kind : c.OBD_Kind)
                kind.ON = true;
        });
        // isVisible() is true only when all parents are shown too, so the label and panel checks
        // depend on the tab being shown.
        tab.resize(1000, 600);
        tab.show();
    }
    // Connected, and the connection's reads are over: the ECU's second parameter block came
    // in and live data replies follow it.
    bool connect() {
        session.ecu().start();
        return QTest::qWaitFor(
            [&] {
                // Each poll scans the list again from the first frame, so the flag starts false
                // every time. A Read_Live counts only after a Read_Params2: live, block, live
                // succeeds at the third frame, provided the connection is up.
                bool blockRead = false;
                for (const QByteArray &f : frames) {
                    const quint8 command = quint8(f.at(1));
                    if (command == Command::Read_Params2)
                        blockRead = true;
                    else if (blockRead && command == Command::Read_Live)
                        return session.ecu().connection().EcuConnected();
                }
                return false;
            },
            5000);
    }
    bool waitFor(const std::function<bool()> &done, int ms = 5000) {
        return QTest::qWaitFor(
            [&] {
                // Simulated time moves 50 on with each poll, before the condition is tested. The
                // condition runs many times, so it must not have effects of its own.
                sim.advance(50);
                return done();
            },
            ms);
    }
    // The flag went out in a service-action request (low byte of its 16-bit value) or as the
    // service entry of a parameter write.
    bool serviceSent(quint8 flag) const {
        // Searches everything since the Bench was built, so an earlier matching request also
        // counts.
        for (const QByteArray &f : frames) {
            // Byte 3 is read below, and shorter frames carry no complete value.
            if (f.size() < 5)
                continue;
            const quint8 command = quint8(f.at(1));
            if (command == Command::Service_Action && (quint8(f.at(3)) & flag))
                return true;
            if (command != Command::Write_Params && command != Command::Write_Params2)
                continue;
            // Entries are three bytes from byte 2 on: code, high byte, low byte. The bound leaves
            // out the frame's last byte. With two entries the frame has 9 bytes: at = 2 and 5
            // pass, at = 8 stops the loop.
            for (qsizetype at = 2; at + 2 < f.size() - 1; at += 3) {
                if (quint8(f.at(at)) == Command::Service_Action && (quint8(f.at(at + 2)) & flag))
                    return true;
            }
        }
        return false;
    }
    // A parameter write after the first `from` frames carried the entry of `code`.
    bool parameterSent(int code, qsizetype from) const {
        // Callers take the list size before their edit and pass it as from, so writes made while
        // connecting cannot satisfy the check.
        for (qsizetype i = from; i < frames.size(); ++i) {
            const QByteArray &f = frames.at(i);
            const quint8 command = quint8(f.at(1));
            if (command != Command::Write_Params && command != Command::Write_Params2)
                continue;
            for (qsizetype at = 2; at + 2 < f.size() - 1; at += 3) {
                if (quint8(f.at(at)) == code)
                    return true;
            }
        }
        return false;
    }
    template <typename T> T *child(const char *name) const {
        // The lookup needs both the object name and a matching widget type; a miss stops a debug
        // build at the assertion.
        T *widget = tab.findChild<T *>(QLatin1String(name));
        Q_ASSERT(widget);
        return widget;
    }
};

} // namespace

// Qt Test calls the private slots in turn, and a slot ending in _data supplies the rows for its
// namesake. Every test builds a new Bench, so no faults or frames carry over.
class TestErrorsTabWithSim : public QObject {
    Q_OBJECT
private slots:
    void faultShowsRedAndClearTurnsItBlue();
    void clearWhileDisconnectedGoesOutAfterConnecting();
    void reactionEditSendsItsParameter();
    void everyEditSendsItsParameter_data();
    void everyEditSendsItsParameter();
    void coupledVariantSwitchesLoneWarningsOff();
    void defaultPutsTheFactorySettingsIntoTheEcu();
};

void TestErrorsTabWithSim::faultShowsRedAndClearTurnsItBlue() {
    Bench bench;
    bench.sim.setSensorFaults(Aux1SensorBroken | PressureTooLow);
    QVERIFY(bench.connect());
    auto *message = bench.child<QLabel>("Label_OBD_Pressure_Low_Msg");
    // The stored mark may show for a reply before the current one arrives.
    QVERIFY(bench.waitFor(
        [&] { return message->isVisible() && message->text() == QStringLiteral("Error"); }));
    QVERIFY(bench.child<QWidget>("Panel_OBD_Data")->isVisible());
    QVERIFY(bench.child<QPlainTextEdit>("Memo_ERR_Current")
                ->toPlainText()
                .contains(bench.session.language().text(u"Memo_ERR_TempAUX1")));
    QVERIFY(!bench.session.settings().TempAUX1_OK);
    QCOMPARE(bench.child<QWidget>("Panel_OBD_Press_Low")->palette().color(QPalette::Window),
             QColor(255, 0, 0));
    QVERIFY(bench.session.dashboard().statusMessages().contains(QStringLiteral("OBD Error")));

    // The sensors mend, the stored faults stay until Clear reaches the ECU.
    bench.sim.setSensorFaults(0);
    // The text tells the two states apart: "Error" while the sensor fault is present, "Fault" once
    // only the stored bit remains.
    QVERIFY(bench.waitFor([&] { return message->text() == QStringLiteral("Fault"); }));
    bench.child<QPushButton>("Button_OBD_Clear")->click();
    QVERIFY(bench.waitFor([&] { return bench.serviceSent(Command::ClearErrorMemory); }));
    QVERIFY(bench.waitFor([&] { return !message->isVisible(); }));
    QCOMPARE(bench.sim.storedFaults(), quint16(0));
    QCOMPARE(bench.child<QWidget>("Panel_OBD_Press_Low")->palette().color(QPalette::Window),
             QColor(0, 0, 255));
    QVERIFY(bench.session.settings().TempAUX1_OK);
    QVERIFY(!bench.session.config().model().record().OBD_Clear_Date.isEmpty());
}

void TestErrorsTabWithSim::clearWhileDisconnectedGoesOutAfterConnecting() {
    Bench bench;
    bench.sim.setSensorFaults(PressureTooLow);
    bench.sim.setSensorFaults(0);
    // Raising the fault and taking it away leaves its bit stored, which gives Clear something to
    // erase.
    QCOMPARE(bench.sim.storedFaults(), PressureTooLow);
    bench.child<QPushButton>("Button_ERR_Clear")->click();
    // The click must be remembered by the program, since no clear request may appear before the
    // session starts.
    QVERIFY(!bench.serviceSent(Command::ClearErrorMemory));
    QVERIFY(bench.connect());
    QVERIFY(bench.waitFor([&] { return bench.serviceSent(Command::ClearErrorMemory); }));
    QVERIFY(bench.waitFor([&] { return bench.sim.storedFaults() == 0; }));
}

void TestErrorsTabWithSim::reactionEditSendsItsParameter() {
    Bench bench;
    QVERIFY(bench.connect());
    bench.session.config().transmitNow().setIntervals(10, 20);
    const QByteArray before = bench.sim.parameter(132);
    auto *gp = bench.child<QComboBox>("ComboBox_OBD_Pump_GP_ON");
    const int other = gp->currentIndex() == 0 ? 1 : 0;
    gp->setCurrentIndex(other);
    // Index 0 of the selector means on. Starting at 1, other becomes 0 and GP_ON must be true;
    // starting at 0 it must be false.
    QCOMPARE(bench.session.config().model().record().OBD_Kind[1].GP_ON, other == 0);
    QVERIFY(bench.waitFor([&] { return bench.sim.parameter(132) != before; }));
}

// The editor must be a combo box, check box or spin box, as the test edits no other kind. The code
// is compared with a single byte, so it must fit 0 to 255.
void TestErrorsTabWithSim::everyEditSendsItsParameter_data() {
    QTest::addColumn<QString>("editor");
    QTest::addColumn<int>("code");
    QTest::newRow("monitoring on") << "ComboBox_OBD_ON" << 66;
    QTest::newRow("gas pulse") << "UpDown_OBD_Gas_Pulse" << 130;
    QTest::newRow("kind monitored") << "CheckBox_OBD_Pump_ON" << 131;
    QTest::newRow("change to petrol") << "ComboBox_OBD_Solenoid_GP_ON" << 132;
    QTest::newRow("driver warning") << "ComboBox_OBD_Pump_RC_ON" << 133;
    QTest::newRow("reset next trip") << "ComboBox_OBD_Voltage_Low_Save_ON" << 134;
    QTest::newRow("first threshold") << "UpDown_OBD_Inject_Volt_Min" << 135;
    QTest::newRow("battery high") << "UpDown_OBD_Voltage_High" << 146;
    QTest::newRow("pressure sensor max") << "UpDown_OBD_Press_Volt_Max" << 142;
    QTest::newRow("filter of kind 5") << "UpDown_OBD_Press_Low_Filter" << 153;
    QTest::newRow("rpm filter") << "UpDown_OBD_RPM_Filter" << 157;
    QTest::newRow("delay of kind 10") << "UpDown_OBD_Temp_Sensor_Delay" << 158;
}

void TestErrorsTabWithSim::everyEditSendsItsParameter() {
    QFETCH(QString, editor);
    QFETCH(int, code);
    Bench bench;
    // A variant without the warning coupling: every selector is free.
    bench.sim.setVariantCode(20);
    QVERIFY(bench.connect());
    bench.session.config().transmitNow().setIntervals(10, 20);
    QWidget *widget = bench.tab.findChild<QWidget *>(editor);
    QVERIFY(widget);
    QVERIFY(widget->isEnabled());
    // Taken after connecting and just before the edit, so only later writes count.
    const qsizetype from = bench.frames.size();
    if (auto *box = qobject_cast<QComboBox *>(widget)) {
        box->setCurrentIndex(box->currentIndex() == 0 ? 1 : 0);
    } else if (auto *check = qobject_cast<QCheckBox *>(widget)) {
        check->toggle();
    } else if (auto *spin = qobject_cast<QAbstractSpinBox *>(widget)) {
        const QString before = spin->text();
        // At the top of its range a step up changes nothing, and then a step down makes the edit.
        // Comparing text works for every spin box type, as the base class has no common value.
        spin->stepBy(1);
        if (spin->text() == before)
            spin->stepBy(-1);
    }
    QVERIFY(bench.waitFor([&] { return bench.parameterSent(code, from); }));
}

void TestErrorsTabWithSim::coupledVariantSwitchesLoneWarningsOff() {
    Bench bench; // the simulator's variant is the coupled one
    // The ECU warns the driver on a high pressure but does not change to petrol.
    bench.sim.setParameter(133, 0x00, 0x20);
    // With the petrol bits all zero, the warning set above stands alone, which is the case the
    // coupling must remove.
    bench.sim.setParameter(132, 0x00, 0x00);
    QVERIFY(bench.connect());
    // The simulator's own value has to become zero, which proves the correction was written back
    // and not just made in the program's record.
    QVERIFY(bench.waitFor([&] { return bench.sim.parameter(133) == QByteArray(2, '\0'); }));
    QVERIFY(!bench.session.config().model().record().OBD_Kind[ErrorKind::PressHigh].RC_ON);
    // Only the ECU's own flags are coupled: the program's start values never went out.
    qsizetype ownFlagsRead = -1;
    for (qsizetype i = 0; i < bench.frames.size() && ownFlagsRead < 0; ++i) {
        if (quint8(bench.frames.at(i).at(1)) == Command::Read_Params2)
            ownFlagsRead = i;
    }
    // This check must come before mid(), which treats a length of -1 as the whole list. If the
    // first block read is frame 4, frames 0 to 3 are examined.
    QVERIFY(ownFlagsRead >= 0);
    for (const QByteArray &f : bench.frames.mid(0, ownFlagsRead))
        QVERIFY(quint8(f.at(1)) != Command::Write_Params &&
                quint8(f.at(1)) != Command::Write_Params2);
    auto *warning = bench.child<QComboBox>("ComboBox_OBD_Press_High_RC_ON");
    QVERIFY(!warning->isEnabled());
    // The change to petrol frees the warning again.
    bench.child<QComboBox>("ComboBox_OBD_Press_High_GP_ON")->setCurrentIndex(0);
    // Checked without waiting: the selector has to be freed during the index change itself.
    QVERIFY(warning->isEnabled());
}

void TestErrorsTabWithSim::defaultPutsTheFactorySettingsIntoTheEcu() {
    constexpr int GasPulseParam = 130;
    constexpr int GeneralFlagsParam = 66;
    Bench bench;
    QVERIFY(bench.connect());
    const qsizetype before = bench.frames.size();
    // Moves the values away from the defaults first, so the button has something to restore: the
    // gas pulse must go from 5 back to 18.
    bench.session.config().model().edit([](Configuration_Class &c) {
        c.OBD_Gas_Pulse = 5;
        c.OBD_Pressure_Low = 900;
    });
    bench.child<QPushButton>("Button_OBD_Default")->click();
    // The record changes at once, while the ECU follows later. 18 * 1000 = 18000, which is 0x4650,
    // sent high byte first.
    QCOMPARE(bench.session.config().model().record().OBD_Gas_Pulse, 18);
    // 18 ms in microseconds, with the whole second block; OBD_ON with the general flags.
    QVERIFY(bench.waitFor([&] { return bench.sim.parameter(GasPulseParam).toHex() == "4650"; }));
    QVERIFY(bench.waitFor([&] { return bench.parameterSent(GeneralFlagsParam, before); }));
}

// Supplies main() with the QApplication the widgets need. The .moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestErrorsTabWithSim)
#include "tst_errorstab_with_sim.moc"
