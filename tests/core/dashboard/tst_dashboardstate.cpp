/*
 * Drives the dashboard with status words, work modes and button presses, and checks the messages,
 * lamps, pump test and force-gas buttons that result. Status words are compared with the one
 * before, so many tests send two or more in a row and their order matters. What the dashboard
 * wants from the ECU leaves it as signals, which QSignalSpy records. Two further tests check the
 * lambda curve's pixel arithmetic and the translation between gas rows and petrol injectors.
 */
#include "dashboard/Dashboard.h"
#include "dashboard/KestroMSG_Class.h"
#include "link/LiveDataDecoder.h"

#include <QSignalSpy>
#include <QTest>

using Bits = StatusWordMonitor;

// A connected dashboard over its own message list.
struct Fixture {
    // Must be declared before dashboard, which is constructed with a reference to it; members are
    // built in the order of declaration.
    KestroMSG_Class messages;
    Dashboard dashboard{messages};
    Fixture() {
        // Status words are ignored while not connected, and the force-gas buttons need the ECU
        // controls enabled, so both are switched on for each test.
        dashboard.setConnected(true);
        dashboard.setEcuControlsEnabled(true);
    }
    void status(quint16 word, int pumpLevel = 0) {
        dashboard.updateStatusWord({word, pumpLevel, 0});
    }
    // Texts of the entries that stay in the list, in their order. messages.text() is the one on
    // display and can be a passing message that is not in here.
    QStringList queued() const {
        QStringList texts;
        for (const auto &entry : messages.entries())
            texts << entry.text;
        return texts;
    }
};

class TestDashboardState : public QObject {
    Q_OBJECT
private slots:
    void statusBitsQueueAndRemoveMessages_data();
    void statusBitsQueueAndRemoveMessages();
    void transientStatusMessages_data();
    void transientStatusMessages();
    void repeatedEngineOffMakesOneEntry();
    void statusWordIgnoredWhileNotConnected();
    void dataSavedAndSensitivityMarks();
    void pumpTestSequence();
    void pumpRunOfflineOnlyMarksTheFlag();
    void forceGasPressRequestsAndMasks();
    void forceGasAllButton();
    void forceGasEnablingRule();
    void forceGasHotKeysOnlyWhenEnabled();
    void workModePanelAndButtons();
    void gasModeMirrorsEcuMask();
    void dualInjectionButtonsAreGasInjectors_data();
    void dualInjectionButtonsAreGasInjectors();
    void monoInjectionDisablesForceGas();
    void lampsFollowModeAndLevel_data();
    void lampsFollowModeAndLevel();
    void automaticModeBlinksGreen5();
    void lambdaHistoryScrollsAndScales();
};

void TestDashboardState::statusBitsQueueAndRemoveMessages_data() {
    QTest::addColumn<quint16>("word");
    QTest::addColumn<QString>("key");
    // The fault-free word. The rows either take a bit away from it or add one, so that a single
    // message results.
    const quint16 good = Bits::EngineRunning | Bits::PressureNormal;
    QTest::newRow("engine off") << quint16(Bits::PressureNormal) << "Error_Engine_off";
    // Low pressure has no bit of its own here: it is what remains when neither the normal nor the
    // high bit is set.
    QTest::newRow("low pressure") << quint16(Bits::EngineRunning) << "Error_Low_pressure";
    QTest::newRow("high pressure")
        << quint16(Bits::EngineRunning | Bits::PressureHigh) << "Error_High_pressure";
    QTest::newRow("go idling") << quint16(good | Bits::NeedIdle) << "Error_Not_Save_Data";
    QTest::newRow("pressure drop") << quint16(good | Bits::PressureDrop) << "Error_Pressure_Drop";
}

void TestDashboardState::statusBitsQueueAndRemoveMessages() {
    QFETCH(quint16, word);
    QFETCH(QString, key);
    Fixture f;
    f.status(word);
    QCOMPARE(f.queued(), QStringList{key});
    QCOMPARE(f.messages.text(), key);
    QCOMPARE(f.messages.colour(), StatusColour::Red);
    // With the fault gone the entry must be removed without anyone confirming it.
    f.status(Bits::EngineRunning | Bits::PressureNormal);
    QVERIFY(f.queued().isEmpty());
}

// These messages report a change between two words, so each row gives the word before and the word
// after.
void TestDashboardState::transientStatusMessages_data() {
    QTest::addColumn<quint16>("before");
    QTest::addColumn<quint16>("after");
    QTest::addColumn<QString>("key");
    QTest::addColumn<StatusColour>("colour");
    const quint16 good = Bits::EngineRunning | Bits::PressureNormal;
    QTest::newRow("engine on") << quint16(Bits::PressureNormal) << good << "Error_Engine_on"
                               << StatusColour::Lime;
    QTest::newRow("normal pressure")
        << quint16(Bits::EngineRunning) << good << "Error_Normal_pressure" << StatusColour::Lime;
    QTest::newRow("data stored") << good << quint16(good | Bits::DataStored) << "Error_Save_Data"
                                 << StatusColour::Lime;
    QTest::newRow("pump on") << good << quint16(good | Bits::GasPumpOn) << "Error_Gas_Pump_ON"
                             << StatusColour::Lime;
    QTest::newRow("pump off") << quint16(good | Bits::GasPumpOn) << good << "Error_Gas_Pump_OFF"
                              << StatusColour::Aqua;
    QTest::newRow("sensitivity") << good << quint16(good | Bits::SensitivitySet)
                                 << "Error_Sensitivity" << StatusColour::Lime;
}

void TestDashboardState::transientStatusMessages() {
    QFETCH(quint16, before);
    QFETCH(quint16, after);
    QFETCH(QString, key);
    QFETCH(StatusColour, colour);
    Fixture f;
    f.status(before);
    // The second word brings the change. A row such as "engine on" also starts with a fault, whose
    // entry must be gone or at least not be the text shown.
    f.status(after);
    QCOMPARE(f.messages.text(), key);
    QCOMPARE(f.messages.colour(), colour);
    // Good news is displayed but never kept in the list.
    QVERIFY(!f.queued().contains(key));
}

void TestDashboardState::repeatedEngineOffMakesOneEntry() {
    Fixture f;
    f.status(Bits::PressureNormal);
    f.status(Bits::PressureNormal);
    // A different bit changes here while the engine stays off; that must not add a second engine
    // entry.
    f.status(Bits::PressureNormal | Bits::GasPumpOn);
    QCOMPARE(f.queued(), QStringList{"Error_Engine_off"});
    // High pressure replaced by normal pressure removes it and says so.
    f.status(Bits::PressureHigh);
    // The newer fault is placed after the older one, which is still there because the engine is
    // still off.
    QCOMPARE(f.queued(), (QStringList{"Error_Engine_off", "Error_High_pressure"}));
    f.status(Bits::PressureNormal);
    QCOMPARE(f.queued(), QStringList{"Error_Engine_off"});
    QCOMPARE(f.messages.text(), QString("Error_Normal_pressure"));
}

void TestDashboardState::statusWordIgnoredWhileNotConnected() {
    Fixture f;
    f.dashboard.setConnected(false);
    // Word 0 has neither the engine nor the pressure bit, so if it were evaluated it would raise
    // messages at once.
    f.status(0);
    QVERIFY(f.queued().isEmpty());
    // The stored word must not move either, or the first word after connecting would be compared
    // with one that was never evaluated.
    QCOMPARE(f.dashboard.status().lastWord(), Bits::InitialWord);
}

void TestDashboardState::dataSavedAndSensitivityMarks() {
    Fixture f;
    QSignalSpy saved(&f.dashboard, &Dashboard::dataSavedReported);
    QSignalSpy sensitivity(&f.dashboard, &Dashboard::sensitivityEventReported);
    // A waiting transmission message, put there by hand; the word below must take it off the list.
    f.messages.add(StatusColour::Aqua, "Error_Transmission");
    f.status(Bits::InitialWord | Bits::DataStored | Bits::SensitivitySet);
    QCOMPARE(saved.size(), 1);
    QCOMPARE(sensitivity.size(), 1);
    QVERIFY(!f.queued().contains("Error_Transmission"));
    // Only a new rising edge reports again.
    f.status(Bits::InitialWord | Bits::DataStored | Bits::SensitivitySet);
    QCOMPARE(saved.size(), 1);
    QCOMPARE(sensitivity.size(), 1);
    // Both bits have to drop before either can rise again. The next word raises DataStored alone,
    // so the first count goes to 2 and the other stays at 1.
    f.status(Bits::InitialWord);
    f.status(Bits::InitialWord | Bits::DataStored);
    QCOMPARE(saved.size(), 2);
    QCOMPARE(sensitivity.size(), 1);
}

// Walks through one passed and one failed test by status bits alone. The steps build on each
// other, as the display depends on what was reported before.
void TestDashboardState::pumpTestSequence() {
    Fixture f;
    PumpTestState &pump = f.dashboard.pump();
    QSignalSpy started(&f.dashboard, &Dashboard::pumpTestStarted);
    QSignalSpy enable(&f.dashboard, &Dashboard::enableEcuControlsRequested);
    // Before any test has run the display already stands at Failed, in red.
    QCOMPARE(pump.display(), PumpTestState::Display::Failed);
    QCOMPARE(pump.panelColour(), StatusColour::Red);

    const quint16 good = Bits::InitialWord | Bits::GasPumpOn;
    f.status(good | Bits::PumpTestStart, 55);
    QCOMPARE(started.size(), 1);
    QVERIFY(pump.running());
    QVERIFY(!pump.runButtonVisible());
    // The gauge runs against the reported level: a level of 55 is shown as the maximum less 55.
    QCOMPARE(pump.gaugeValue(), PumpTestState::GaugeMaximum - 55);
    QCOMPARE(pump.okText(), QString("Test"));
    QCOMPARE(pump.panelColour(), StatusColour::ButtonFace);
    // While the test runs, the force-gas buttons are locked; they come back with the result.
    QVERIFY(!f.dashboard.forceGas().isEnabled(1));

    f.status(good | Bits::PumpLevelling, 40);
    QCOMPARE(pump.levellingSeconds(), 80);
    QCOMPARE(pump.gaugeValue(), PumpTestState::GaugeMaximum - 40);

    // The done bit ends the test and the passed bit decides how. Done without passed, as further
    // down, means Failed and leaves the text empty.
    f.status(good | Bits::PumpTestDone | Bits::PumpTestPassed);
    QCOMPARE(pump.display(), PumpTestState::Display::Passed);
    QCOMPARE(pump.okText(), QString("OK"));
    QCOMPARE(pump.panelColour(), StatusColour::Blue);
    QVERIFY(pump.runButtonVisible());
    QCOMPARE(enable.size(), 1);
    QVERIFY(f.dashboard.forceGas().isEnabled(1));

    // Once the result bits disappear the display returns to Idle, ready for another run.
    f.status(good);
    QCOMPARE(pump.display(), PumpTestState::Display::Idle);
    f.status(good | Bits::PumpTestStart, 10);
    f.status(good | Bits::PumpTestDone);
    QCOMPARE(pump.display(), PumpTestState::Display::Failed);
    QCOMPARE(pump.okText(), QString());
}

void TestDashboardState::pumpRunOfflineOnlyMarksTheFlag() {
    Fixture f;
    QSignalSpy ops(&f.dashboard, &Dashboard::operationRequested);
    QSignalSpy flags(&f.dashboard, &Dashboard::serviceFlagRequested);
    // Without a connection the request becomes service flag 0x08 and no operation goes out; with
    // one, operation 25 is requested.
    f.dashboard.setConnected(false);
    f.dashboard.requestPumpTest();
    QCOMPARE(flags.size(), 1);
    QCOMPARE(flags.at(0).at(0).value<quint8>(), quint8(0x08));
    QVERIFY(ops.isEmpty());
    f.dashboard.setConnected(true);
    f.dashboard.requestPumpTest();
    QCOMPARE(ops.size(), 1);
    QCOMPARE(ops.at(0).at(0).toInt(), 25);
}

void TestDashboardState::forceGasPressRequestsAndMasks() {
    Fixture f;
    ForceGasButtons &gas = f.dashboard.forceGas();
    QSignalSpy ops(&f.dashboard, &Dashboard::operationRequested);
    // Four buttons take part. Cylinder n has bit n - 1 in the mask, so 1 and 3 together give 0x01
    // + 0x04 = 0x05.
    gas.setActiveCylinders(4);
    gas.press(1, true);
    QCOMPARE(gas.mask(), quint8(0x01));
    // allDown() is already true with one of the four buttons down; it goes false when the last one
    // is released.
    QVERIFY(gas.allDown());
    gas.press(3, true);
    QCOMPARE(gas.mask(), quint8(0x05));
    gas.press(1, false);
    gas.press(3, false);
    QCOMPARE(gas.mask(), quint8(0));
    QVERIFY(!gas.allDown());
    // Two presses and two releases make four requests. Releasing 1 while 3 is still down asks for
    // gas again, with the smaller mask; the last release asks for petrol.
    QCOMPARE(ops.size(), 4);
    QCOMPARE(ops.at(0).at(0).toInt(), ForceGasButtons::OperationForceGas);
    QCOMPARE(ops.at(1).at(0).toInt(), ForceGasButtons::OperationForceGas);
    QCOMPARE(ops.at(2).at(0).toInt(), ForceGasButtons::OperationForceGas);
    QCOMPARE(ops.at(3).at(0).toInt(), ForceGasButtons::OperationPetrol);

    // Offline, pressing asks for nothing, releasing the last button still asks for petrol.
    f.dashboard.setConnected(false);
    ops.clear();
    gas.press(2, true);
    QVERIFY(ops.isEmpty());
    gas.press(2, false);
    QCOMPARE(ops.size(), 1);
    QCOMPARE(ops.at(0).at(0).toInt(), ForceGasButtons::OperationPetrol);

    // A translator (dual injection) shapes the mask that is sent.
    gas.setMaskTranslator([](quint8 bits) { return quint8(bits << 1); });
    // The translator turns bit 0x01 into 0x02, and mask() returns the translated value.
    gas.press(1, true);
    QCOMPARE(gas.mask(), quint8(0x02));
}

void TestDashboardState::forceGasAllButton() {
    Fixture f;
    ForceGasButtons &gas = f.dashboard.forceGas();
    QSignalSpy ops(&f.dashboard, &Dashboard::operationRequested);
    gas.setActiveCylinders(6);
    gas.pressAll(true);
    // Six buttons give six bits, 0x3F. The whole group is sent as one request, so pressing and
    // releasing make two and not twelve.
    QCOMPARE(gas.mask(), quint8(0x3F));
    gas.pressAll(false);
    QCOMPARE(gas.mask(), quint8(0));
    QCOMPARE(ops.size(), 2);
    QCOMPARE(ops.at(0).at(0).toInt(), ForceGasButtons::OperationForceGas);
    QCOMPARE(ops.at(1).at(0).toInt(), ForceGasButtons::OperationPetrol);
}

void TestDashboardState::forceGasEnablingRule() {
    // The count is kept if the second argument is false and the third true; the two other
    // combinations tried here give 4.
    QCOMPARE(ForceGasButtons::activeCylinders(6, false, true), 6);
    QCOMPARE(ForceGasButtons::activeCylinders(8, true, true), 4);
    QCOMPARE(ForceGasButtons::activeCylinders(6, false, false), 4);

    Fixture f;
    ForceGasButtons &gas = f.dashboard.forceGas();
    f.dashboard.setCylinders(6, false, true);
    QVERIFY(gas.isEnabled(6));
    QVERIFY(!gas.isEnabled(7));
    // Engine stop and a pressure error disable them, the good news enables them again.
    f.status(Bits::PressureNormal);
    // The fault-free word enables the buttons again without a call to setEcuControlsEnabled.
    QVERIFY(!gas.isEnabled(1));
    f.status(Bits::InitialWord);
    QVERIFY(gas.isEnabled(1));
    // The engine runs but the normal-pressure bit is absent, which counts as low pressure and
    // locks the buttons.
    f.status(Bits::EngineRunning);
    QVERIFY(!gas.isEnabled(1));
    // An explicit enable wins even though the last status word still reports the fault.
    f.dashboard.setEcuControlsEnabled(true);
    QVERIFY(gas.isEnabled(1));
    f.dashboard.setEcuControlsEnabled(false);
    QVERIFY(!gas.isEnabled(1));
    QVERIFY(!gas.allEnabled());
}

void TestDashboardState::forceGasHotKeysOnlyWhenEnabled() {
    Fixture f;
    ForceGasButtons &gas = f.dashboard.forceGas();
    gas.setActiveCylinders(4);
    // Button 5 lies beyond the four active ones, so its key does nothing.
    gas.toggle(5);
    QVERIFY(!gas.isDown(5));
    gas.toggle(2);
    QVERIFY(gas.isDown(2));
    // One button is down, so allDown() is true and the toggle releases them instead of pressing
    // the rest.
    gas.toggleAll();
    QVERIFY(!gas.allDown());
    QCOMPARE(gas.mask(), quint8(0));
    // With the controls disabled the keys must change nothing, and the mask stays 0.
    f.dashboard.setEcuControlsEnabled(false);
    gas.toggle(1);
    gas.toggleAll();
    QCOMPARE(gas.mask(), quint8(0));
}

void TestDashboardState::workModePanelAndButtons() {
    Fixture f;
    WorkModeDisplay &mode = f.dashboard.workMode();
    ForceGasButtons &gas = f.dashboard.forceGas();
    QCOMPARE(mode.mode(), WorkModeDisplay::Automat);
    QCOMPARE(mode.textKey(), QString("Automat"));
    QCOMPARE(mode.cpuClockText(), QString("0"));

    f.dashboard.updateWorkMode(1, 0);
    QCOMPARE(mode.textKey(), QString("Petrol"));
    QCOMPARE(mode.colour(), StatusColour::Yellow);
    // The clock text follows bit 0x80 of the mode byte: "64" without it, "8" with it further down.
    QCOMPARE(mode.cpuClockText(), QString("64"));
    QVERIFY(gas.isEnabled(1));

    gas.press(1, true);
    // Bit 0x80 is not part of the mode, so this still reads as mode 4. The mask 0x01 matches the
    // pressed button and keeps it down.
    f.dashboard.updateWorkMode(4 | 0x80, 0x01);
    QCOMPARE(mode.textKey(), QString("Gas"));
    QCOMPARE(mode.colour(), StatusColour::Lime);
    QCOMPARE(mode.cpuClockText(), QString("8"));
    QVERIFY(gas.isDown(1));

    f.dashboard.updateWorkMode(2, 0);
    QCOMPARE(mode.colour(), StatusColour::Aqua);
    // Mode 2 releases the force-gas buttons and locks them.
    QVERIFY(!gas.isDown(1));
    QVERIFY(!gas.isEnabled(1));

    // Unknown modes leave the panel as it was.
    f.dashboard.updateWorkMode(3, 0);
    // mode() takes over the unknown number, while the text stays as the previous call left it.
    QCOMPARE(mode.mode(), 3);
    QCOMPARE(mode.textKey(), QString("Automat"));
}

void TestDashboardState::gasModeMirrorsEcuMask() {
    Fixture f;
    ForceGasButtons &gas = f.dashboard.forceGas();
    gas.press(3, true);
    // The ECU reports 0x05, so buttons 1 and 3 are shown down although only 3 was pressed here.
    f.dashboard.updateWorkMode(4, 0x05);
    QVERIFY(gas.isDown(1));
    QVERIFY(!gas.isDown(2));
    QVERIFY(gas.isDown(3));
    QVERIFY(gas.allDown());
    // The mask sent is the one taken at the press: the next reply must not undo a press.
    QCOMPARE(gas.mask(), quint8(0x04));
    gas.press(2, true);
    // The press of 2 found 1 and 3 down, so the mask taken was 0x07. This reply does not yet
    // include button 2 and lifts it on screen, but the mask to be sent must stay 0x07.
    f.dashboard.updateWorkMode(4, 0x05);
    QVERIFY(!gas.isDown(2));
    QCOMPARE(gas.mask(), quint8(0x07));
    f.dashboard.updateWorkMode(4, 0x00);
    QVERIFY(!gas.allDown());
    f.dashboard.updateWorkMode(4, 0x02);
    QVERIFY(gas.isDown(2));
    // Offline the same reply that had just put button 2 down leaves it up.
    f.dashboard.setConnected(false);
    f.dashboard.updateWorkMode(4, 0x02);
    QVERIFY(!gas.isDown(2));
}

void TestDashboardState::lampsFollowModeAndLevel_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("software");
    QTest::addColumn<int>("level");
    // Letters name the lamps expected to be lit; the rest must be silver.
    QTest::addColumn<QString>("lit"); // R, G (all five greens), Y
    QTest::newRow("petrol") << 1 << false << 0 << "Y";
    QTest::newRow("gas") << 4 << false << 0 << "G";
    // With the software level in use, gas mode lights the lamps according to the level, and level
    // 0 lights none. Without it, gas mode alone turns on the greens.
    QTest::newRow("gas software none") << 4 << true << 0 << "";
    QTest::newRow("gas software wait") << 4 << true << 16 << "G";
    QTest::newRow("gas software etalon") << 4 << true << 32 << "RG";
    QTest::newRow("gas software pause") << 4 << true << 64 << "R";
    QTest::newRow("gas software work") << 4 << true << 128 << "GY";
    // In petrol mode the level has no say: 128 gives "GY" on gas but just "Y" here.
    QTest::newRow("petrol software work") << 1 << true << 128 << "Y";
}

void TestDashboardState::lampsFollowModeAndLevel() {
    QFETCH(int, mode);
    QFETCH(bool, software);
    QFETCH(int, level);
    QFETCH(QString, lit);
    Fixture f;
    SwitchLamps &lamps = f.dashboard.lamps();
    lamps.setSoftwareLevel(software);
    // The two lowest bits are set as well to show that they have no effect on the lamps.
    f.dashboard.updateLevelMode(quint8(level | 0x03));
    f.dashboard.updateWorkMode(quint8(mode), 0);
    QCOMPARE(lamps.colour(SwitchLamps::Red),
             lit.contains('R') ? StatusColour::Red : StatusColour::Silver);
    // Relies on the five greens having consecutive numbers in the enum.
    for (int g = SwitchLamps::Green1; g <= SwitchLamps::Green5; ++g) {
        QCOMPARE(lamps.colour(SwitchLamps::Lamp(g)),
                 lit.contains('G') ? StatusColour::Lime : StatusColour::Silver);
    }
    QCOMPARE(lamps.colour(SwitchLamps::Yellow),
             lit.contains('Y') ? StatusColour::Yellow : StatusColour::Silver);
}

void TestDashboardState::automaticModeBlinksGreen5() {
    Fixture f;
    SwitchLamps &lamps = f.dashboard.lamps();
    // Starts from gas, where the greens are lit, so that Green4 has to be switched off by the
    // change to mode 2.
    f.dashboard.updateWorkMode(4, 0);
    f.dashboard.updateWorkMode(2, 0);
    QVERIFY(lamps.blinking());
    QCOMPARE(lamps.colour(SwitchLamps::Yellow), StatusColour::Yellow);
    QCOMPARE(lamps.colour(SwitchLamps::Green5), StatusColour::Lime);
    QCOMPARE(lamps.colour(SwitchLamps::Green4), StatusColour::Silver);
    // The tick is called directly, so the test waits for no timer. Each one flips Green5.
    lamps.onBlinkTick();
    QCOMPARE(lamps.colour(SwitchLamps::Green5), StatusColour::Silver);
    lamps.onBlinkTick();
    QCOMPARE(lamps.colour(SwitchLamps::Green5), StatusColour::Lime);
    // The last tick left Green5 lit; leaving the mode must stop the blinking and also put the lamp
    // out.
    f.dashboard.updateWorkMode(1, 0);
    QVERIFY(!lamps.blinking());
    QCOMPARE(lamps.colour(SwitchLamps::Green5), StatusColour::Silver);
}

void TestDashboardState::lambdaHistoryScrollsAndScales() {
    LambdaHistory history(150, QSize(300, 104), 5);
    // (104 - 4) / (500 div 5) = 1 pixel per 0.01 V.
    QCOMPARE(history.verticalScale(), 1.0);
    // 300 pixels of width over 150 points give 2 pixels per point.
    QCOMPARE(history.horizontalStep(), 2.0);
    // Fills the history to its limit with 0 to 99 and then 0 to 49, so the oldest reading is 0 and
    // the next one 1.
    for (int i = 0; i < 150; ++i)
        history.append(i % 100);
    QCOMPARE(history.count(), 150);
    // Pixel rows count downwards: height less scaled value less 2, so 0 gives 104 - 0 - 2 = 102
    // and 1 gives 101.
    QCOMPARE(history.ys().first(), 102);
    history.append(77);
    QCOMPARE(history.count(), 150);
    // Scrolled by one point: the oldest (0 V) is gone, the newest is at the right.
    QCOMPARE(history.ys().first(), 101);
    QCOMPARE(history.ys().last(), 104 - 77 - 2);
    const QList<QPointF> line = history.polyline();
    // The line has one point more than the history. At a step of 2 the 150 readings reach from 0
    // to 298, and the extra point brings the line to the right edge at 300.
    QCOMPARE(line.size(), 151);
    QCOMPARE(line.first(), QPointF(0, 101));
    QCOMPARE(line.last(), QPointF(300, 25));

    // Stored points are pixel rows under the old scale, so changing it empties the history. The
    // scale becomes 100 / (500 / 1) = 0.2.
    history.setLambdaScale(1);
    QCOMPARE(history.count(), 0);
    QCOMPARE(history.verticalScale(), 0.2);
}

// The buttons stand for the gas rows; the mask goes to the petrol injectors of those rows, the
// inverse of how the live data's gas times reach the rows.
void TestDashboardState::dualInjectionButtonsAreGasInjectors_data() {
    QTest::addColumn<LiveData::Times>("gasInjectors");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("mask");
    // The place in the list is the petrol injector and gives the bit. In these rows, button n
    // belongs to the nth entry that is not 0: the third one here is the 5 at index 4, so button 3
    // sends 1 << 4 = 0x10.
    const LiveData::Times scheme3{1, 0, 2, 0, 5, 0, 6, 0};
    QTest::newRow("8 cylinders, scheme 3, row 1") << scheme3 << 1 << 0x01;
    QTest::newRow("8 cylinders, scheme 3, row 3") << scheme3 << 3 << 0x10;
    QTest::newRow("8 cylinders, scheme 3, row 4") << scheme3 << 4 << 0x40;
    QTest::newRow("6 cylinders, scheme 1, row 2") << LiveData::Times{1, 2, 3} << 2 << 0x02;
    QTest::newRow("4 cylinders, scheme 1, row 2") << LiveData::Times{1, 0, 2} << 2 << 0x04;
}

void TestDashboardState::dualInjectionButtonsAreGasInjectors() {
    QFETCH(LiveData::Times, gasInjectors);
    QFETCH(int, button);
    QFETCH(int, mask);
    Fixture f;
    ForceGasButtons &gas = f.dashboard.forceGas();
    // The same table goes to the translator and to the decoder below, so both directions are
    // tested against each other.
    gas.setMaskTranslator(ForceGasButtons::gasInjectorTranslator(gasInjectors));
    gas.press(button, true);
    QCOMPARE(int(gas.mask()), mask);
    // The ECU's answer brings the same button down again.
    LiveDataDecoder decoder;
    decoder.options().connected = true;
    decoder.options().injectNum = 8;
    decoder.options().dualInjection = true;
    decoder.options().gasInjectors = gasInjectors;
    // A zeroed 84-byte reply with the leading bytes 29 and 49, the work mode in byte 2 and the
    // force-gas mask in byte 3.
    QByteArray frame(84, '\0');
    frame[0] = char(29);
    frame[1] = char(49);
    frame[2] = char(LiveData::Gas);
    frame[3] = char(mask);
    decoder.decode(frame);
    // The decoder leads back from injectors to rows: 0x10 in the first list becomes row 3, which
    // is bit 0x04.
    QCOMPARE(decoder.data().forceGasMask, 1 << (button - 1));
}

void TestDashboardState::monoInjectionDisablesForceGas() {
    Fixture f;
    ForceGasButtons &gas = f.dashboard.forceGas();
    QVERIFY(gas.isEnabled(1));
    gas.setMonoInjection(true);
    QVERIFY(!gas.isEnabled(1));
    QVERIFY(!gas.allEnabled());
    // Leaving mono injection is enough to enable the buttons again; no new status word is needed.
    gas.setMonoInjection(false);
    QVERIFY(gas.isEnabled(1));
}

QTEST_GUILESS_MAIN(TestDashboardState)
#include "tst_dashboardstate.moc"
