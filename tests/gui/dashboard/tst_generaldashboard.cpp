/*
 * Checks the General tab and its bindings without a session: the tests write LiveData by hand,
 * pass it to the dashboard or the tab, and compare the widgets straight away. Input runs the other
 * way, from clicks and hot keys through the bindings to the dashboard, where a signal spy catches
 * the requested operation. No ECU answers, so a test that needs a reaction must feed the matching
 * live data itself. Layout, scaling, large text and the averaging group are checked on the widgets
 * directly.
 */
#include "dashboard/AveragingGroup.h"
#include "dashboard/Dashboard.h"
#include "dashboard/DashboardBindings.h"
#include "dashboard/GeneralDashboard.h"
#include "dashboard/GeneralPageValues.h"
#include "dashboard/InjectorBar.h"
#include "dashboard/InjectorRowLayout.h"
#include "dashboard/InjectorRowsPanel.h"
#include "dashboard/KestroMSG_Class.h"
#include "dashboard/ValuePanel.h"
#include "link/LiveData.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

// A General tab over a connected dashboard, with stand-ins for the main window's buttons.
struct Tab {
    // Declared before the dashboard, which is constructed with a reference to it and must be
    // destroyed first.
    KestroMSG_Class messages;
    Dashboard dashboard{messages};
    GeneralDashboard general;
    QList<QAbstractButton *> gasButtons;
    QPushButton all{"*"};
    QLabel workMode;
    QPushButton workModeButton{"&Mode"};
    QLabel errorStatus;
    Tab() {
        // The tab and the bindings are hooked up before the dashboard is set to connected, so they
        // go through that change as they would in use.
        general.setDashboard(&dashboard);
        general.resize(GeneralDashboard::DesignSize);
        general.show();
        for (int k = 1; k <= 8; ++k)
            gasButtons.append(new QPushButton(QString::number(k), &general));
        DashboardBindings::bindForceGas(dashboard.forceGas(), gasButtons, &all);
        DashboardBindings::bindWorkMode(dashboard, &workMode, &workModeButton);
        DashboardBindings::bindErrorStatus(messages, &errorStatus);
        // Both switches are needed for the tests that click: connected alone does not stand for
        // enabled ECU controls.
        dashboard.setConnected(true);
        dashboard.setEcuControlsEnabled(true);
    }
    QString text(const char *name) const { return general.findChild<ValuePanel *>(name)->text(); }
};

class TestGeneralDashboard : public QObject {
    Q_OBJECT
private slots:
    void showsLiveValues();
    void cylinderCountRelaysRows_data();
    void cylinderCountRelaysRows();
    void forceGasButtonsRequestOperations();
    void workModeAndStatusPanelsFollowTheEcu();
    void pumpTestDisplay();
    void lambdaPanelOnlyWithLambdaOn();
    void scalesWithTheTab();
    void largeTextIsDrawnAsSmallTextIs_data();
    void largeTextIsDrawnAsSmallTextIs();
    void averagingControls();
};

void TestGeneralDashboard::showsLiveValues() {
    Tab tab;
    LiveData d;
    d.rpm = 850;
    // Raw values are whole numbers in fixed steps: volts and pressure in hundredths, so 1387 shows
    // as "13.87" and 105 as "1.05", temperatures in tenths, so 453 shows as "45.3".
    d.supplyVolt = 1387;
    d.pressure = 105;
    d.aux1Temp = 453;
    d.ecuTemp = 251;
    d.temperaturesKnown = true;
    d.lambdaVolt = 45;
    d.petrolTime = {3456, 3999, 0, 0, 0, 0, 0, 0};
    // The second cylinder differs from petrolTime on purpose: 3999 would show as "3.99" and the
    // average 4009 shows as "4.00", so the check below proves that the panel uses the average.
    d.petrolTimeAvg = {3456, 4009, 0, 0, 0, 0, 0, 0};
    d.injectorsLoad = 40;
    tab.general.showValues(GeneralPageValues::fromLiveData(d, {}), true);
    QCOMPARE(tab.text("Panel_GEN_RPM"), QString("850"));
    QCOMPARE(tab.text("Panel_GEN_Power"), QString("13.87"));
    QCOMPARE(tab.text("Panel_GEN_PressInject"), QString("1.05"));
    QCOMPARE(tab.text("Panel_GEN_TempAUX1"), QString("45.3"));
    QCOMPARE(tab.text("Panel_GEN_Lambda"), QString("0.45"));
    QCOMPARE(tab.text("Label_GEN_TempInside"), QString("ECU 25.1 \u00B0C"));
    // The last digit is cut off, not rounded: 3456 shows as "3.45".
    QCOMPARE(tab.general.petrolRows()->valuePanel(0)->text(), QString("3.45"));
    QCOMPARE(tab.general.petrolRows()->valuePanel(1)->text(), QString("4.00"));
    // The bar takes the full raw value, without the cut made for the text.
    QCOMPARE(tab.general.petrolRows()->bar(0)->value(), 3456);

    GeneralPageValues::Options offline;
    // The temperature in d is still 453, so "Off" comes from this option and not from a missing
    // reading.
    offline.aux1Usable = false;
    tab.general.showValues(GeneralPageValues::fromLiveData(d, offline), false);
    QCOMPARE(tab.text("Panel_GEN_TempAUX1"), QString("Off"));
}

// An untouched tab has four rows, so 2 removes rows, 6 and 8 add some, and 4 leaves the count as
// it is.
void TestGeneralDashboard::cylinderCountRelaysRows_data() {
    QTest::addColumn<int>("n");
    QTest::newRow("2") << 2;
    QTest::newRow("4") << 4;
    QTest::newRow("6") << 6;
    QTest::newRow("8") << 8;
}

void TestGeneralDashboard::cylinderCountRelaysRows() {
    QFETCH(int, n);
    Tab tab;
    tab.general.setCylinderCount(n);
    for (InjectorRowsPanel *rows : {tab.general.petrolRows(), tab.general.gasRows()}) {
        QCOMPARE(rows->cylinderCount(), n);
        // Counts child widgets without running the event loop, so surplus panels must be gone at
        // once; hiding them or deleting them later would fail here.
        QCOMPARE(rows->findChildren<ValuePanel *>().size(), n);
        // The expected rectangles come from the layout function and the panel's present size, so
        // the test holds no pixel numbers of its own.
        const QList<InjectorRow> expected = InjectorRowLayout::rows(n, rows->size());
        for (int i = 0; i < n; ++i) {
            QCOMPARE(rows->valuePanel(i)->geometry(), expected.at(i).value);
            QCOMPARE(rows->bar(i)->geometry(), expected.at(i).bar);
        }
        // The tab is at its design size here, so the font is the unscaled base size for n rows.
        QCOMPARE(rows->valueFontPointSize(), InjectorRowLayout::baseFontSize(n));
    }
    // Object names count from 1: with n = 6 the panel ending in 6 exists and the one ending in 7
    // does not.
    QVERIFY(tab.general.findChild<ValuePanel *>(QString("Panel_GEN_Gas_Inject%1").arg(n)));
    QVERIFY(!tab.general.findChild<ValuePanel *>(QString("Panel_GEN_Gas_Inject%1").arg(n + 1)));
}

void TestGeneralDashboard::forceGasButtonsRequestOperations() {
    Tab tab;
    QSignalSpy ops(&tab.dashboard, &Dashboard::operationRequested);
    tab.dashboard.setCylinders(4, false, true);
    // Index 3 is button 4, the last with a cylinder; index 4 is button 5 and stays disabled.
    QVERIFY(tab.gasButtons.at(3)->isEnabled());
    QVERIFY(!tab.gasButtons.at(4)->isEnabled());

    QTest::mouseClick(tab.gasButtons.at(0), Qt::LeftButton);
    QVERIFY(tab.gasButtons.at(0)->isChecked());
    // One pressed button is enough to show the common button as checked.
    QVERIFY(tab.all.isChecked());
    QCOMPARE(tab.dashboard.forceGas().mask(), quint8(1));
    QCOMPARE(ops.last().at(0).toInt(), ForceGasButtons::OperationForceGas);
    // The second click releases the only pressed button. The mask falls back to 0, and the request
    // is for petrol instead of force gas.
    QTest::mouseClick(tab.gasButtons.at(0), Qt::LeftButton);
    QVERIFY(!tab.all.isChecked());
    QCOMPARE(ops.last().at(0).toInt(), ForceGasButtons::OperationPetrol);

    QTest::mouseClick(&tab.all, Qt::LeftButton);
    // One bit per cylinder: four cylinders give binary 1111, and the bits of the disabled buttons
    // 5 to 8 stay clear.
    QCOMPARE(tab.dashboard.forceGas().mask(), quint8(0x0F));
    for (int k = 0; k < 4; ++k)
        QVERIFY(tab.gasButtons.at(k)->isChecked());

    // Hot keys: "," is button 8, disabled with four cylinders; X toggles button 2.
    QVERIFY(tab.dashboard.forceGas().handleKey(Qt::Key_Comma, false));
    QVERIFY(!tab.gasButtons.at(7)->isChecked());
    // All four were pressed by the common button, so this toggle releases button 2.
    QVERIFY(tab.dashboard.forceGas().handleKey(Qt::Key_X, false));
    QVERIFY(!tab.gasButtons.at(1)->isChecked());
    // The star key is accepted only with the second argument true. Q is not a hot key, and false
    // reports it as not handled.
    QVERIFY(tab.dashboard.forceGas().handleKey(Qt::Key_Asterisk, true));
    QVERIFY(!tab.dashboard.forceGas().handleKey(Qt::Key_Asterisk, false));
    QVERIFY(!tab.dashboard.forceGas().handleKey(Qt::Key_Q, false));
}

void TestGeneralDashboard::workModeAndStatusPanelsFollowTheEcu() {
    Tab tab;
    QSignalSpy ops(&tab.dashboard, &Dashboard::operationRequested);
    // This is the text before any live data has arrived.
    QCOMPARE(tab.workMode.text(), QString("Automat"));
    LiveData d;
    d.statusWord = StatusWordMonitor::InitialWord;
    // Pairs each mode byte with its label. The status word stays the same throughout, so the label
    // depends on the mode byte alone.
    for (auto [mode, key] : {std::pair{1, "Petrol"}, {4, "Gas"}, {2, "Automat"}}) {
        d.workModeByte = mode;
        tab.dashboard.onLiveData(d);
        QCOMPARE(tab.workMode.text(), QString(key));
    }
    QTest::mouseClick(&tab.workModeButton, Qt::LeftButton);
    QCOMPARE(ops.last().at(0).toInt(), Dashboard::OperationNextWorkMode);

    // Replaces the whole word, so the bits that InitialWord had and PressureNormal lacks are now
    // cleared, which is reported as engine off. Going back to InitialWord reports engine on.
    d.statusWord = StatusWordMonitor::PressureNormal;
    tab.dashboard.onLiveData(d);
    QVERIFY(!tab.errorStatus.isHidden());
    QCOMPARE(tab.errorStatus.text(), QString("Error_Engine_off"));
    d.statusWord = StatusWordMonitor::InitialWord;
    tab.dashboard.onLiveData(d);
    QCOMPARE(tab.errorStatus.text(), QString("Error_Engine_on"));
    // With no newer message waiting, one rotation is enough to empty and hide the panel.
    tab.messages.rotate();
    QVERIFY(tab.errorStatus.isHidden());
}

void TestGeneralDashboard::pumpTestDisplay() {
    Tab tab;
    auto *run = tab.general.findChild<QPushButton *>("Button_GEN_Pump_Run");
    auto *gauge = tab.general.findChild<QProgressBar *>("Gauge_GEN_Pump_Status");
    QVERIFY(run->isEnabled());
    QVERIFY(!run->isHidden());
    QVERIFY(gauge->isHidden());
    QSignalSpy ops(&tab.dashboard, &Dashboard::operationRequested);
    QTest::mouseClick(run, Qt::LeftButton);
    QCOMPARE(ops.last().at(0).toInt(), PumpTestState::Operation);

    LiveData d;
    // The pump bits are added to InitialWord so that the rest of the status stays as it was and
    // only the pump test changes.
    d.statusWord = StatusWordMonitor::InitialWord | StatusWordMonitor::PumpTestStart;
    d.pumpLevel = 100;
    tab.dashboard.onLiveData(d);
    // The run button and the gauge take turns: one is hidden exactly while the other is not.
    QVERIFY(run->isHidden());
    QVERIFY(!gauge->isHidden());
    // The gauge runs against the level: a pump level of 100 puts it 100 below its maximum.
    QCOMPARE(gauge->value(), PumpTestState::GaugeMaximum - 100);
    QCOMPARE(tab.text("Label_GEN_Pump_OK"), QString("Test"));
    // Force gas is locked while the pump test runs.
    QVERIFY(!tab.gasButtons.at(0)->isEnabled());

    // Done and passed are separate bits, and the start bit is gone. Together they end the test
    // with "OK" on blue and bring the run button back.
    d.statusWord = StatusWordMonitor::InitialWord | StatusWordMonitor::PumpTestDone |
                   StatusWordMonitor::PumpTestPassed;
    tab.dashboard.onLiveData(d);
    QVERIFY(!run->isHidden());
    QVERIFY(gauge->isHidden());
    QCOMPARE(tab.text("Label_GEN_Pump_OK"), QString("OK"));
    QCOMPARE(tab.general.findChild<ValuePanel *>("Panel_GEN_Pump_Status")->background(),
             QColor(0, 0, 255));
}

void TestGeneralDashboard::lambdaPanelOnlyWithLambdaOn() {
    Tab tab;
    auto *panel = tab.general.findChild<QWidget *>("Panel_GEN_Lambda_Panel");
    QVERIFY(!panel->isHidden());
    // This switch on the tab only concerns the panel. The dashboard has its own, used further
    // down, which decides whether samples are collected.
    tab.general.setLambdaOn(false);
    QVERIFY(panel->isHidden());

    LiveData d;
    d.statusWord = StatusWordMonitor::InitialWord;
    d.lambdaVolt = 80;
    tab.dashboard.onLiveData(d);
    QCOMPARE(tab.dashboard.lambda(Dashboard::GeneralLambda).count(), 1);
    tab.dashboard.setLambdaOn(false);
    tab.dashboard.onLiveData(d);
    // The same data is fed a second time with lambda off, and the count stays at 1, so nothing was
    // added.
    QCOMPARE(tab.dashboard.lambda(Dashboard::GeneralLambda).count(), 1);
}

void TestGeneralDashboard::scalesWithTheTab() {
    Tab tab;
    auto *rpm = tab.general.findChild<ValuePanel *>("Panel_GEN_RPM");
    // Taken before resizing, as the expected values are twice these.
    const QRect before = rpm->geometry();
    const qreal fontBefore = rpm->font().pointSizeF();
    tab.general.resize(GeneralDashboard::DesignSize * 2);
    QCOMPARE(rpm->geometry(), QRect(before.topLeft() * 2, before.size() * 2));
    QCOMPARE(rpm->font().pointSizeF(), fontBefore * 2);
    // Twice the design size of this panel, 228 by 360.
    QCOMPARE(tab.general.petrolRows()->size(), QSize(456, 720));
    // Rows follow the bigger panel.
    QCOMPARE(tab.general.petrolRows()->valuePanel(0)->geometry(),
             InjectorRowLayout::rows(4, QSize(456, 720)).first().value);
    // grab() scales its pixmap by the device pixel ratio, so the size check expects a ratio of 1.
    const QImage image = tab.general.grab().toImage();
    QCOMPARE(image.size(), GeneralDashboard::DesignSize * 2);
}

void TestGeneralDashboard::largeTextIsDrawnAsSmallTextIs_data() {
    QTest::addColumn<int>("pointSize");
    QTest::newRow("small, drawn as text") << 12;
    QTest::newRow("large, drawn from glyph pixmaps") << 70;
}

// Big values come from cached glyph pictures: they must show in place, in their colour, and
// follow a new text and a new colour.
void TestGeneralDashboard::largeTextIsDrawnAsSmallTextIs() {
    QFETCH(int, pointSize);
    ValuePanel panel;
    QFont font = panel.font();
    font.setPointSize(pointSize);
    panel.setFont(font);
    // Both sizes leave the same room relative to the font: 144 by 24 at 12 points and 840 by 140
    // at 70, wide enough for eight digits.
    panel.resize(pointSize * 12, pointSize * 2);
    // Counts the pixels that have exactly this colour. Blended edge pixels do not count, so the
    // numbers suit comparisons but not a measure of the text's full area.
    const auto inkOf = [&panel](const QColor &colour) {
        const QImage image = panel.grab().toImage();
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ink += image.pixelColor(x, y) == colour;
        return ink;
    };
    panel.setTextColour(Qt::blue);
    panel.setText("1234");
    const int digits = inkOf(Qt::blue);
    // Without this check, the later comparisons could pass on a panel that draws nothing.
    QVERIFY(digits > 0);
    panel.setText("12345678");
    QVERIFY(inkOf(Qt::blue) > digits);
    panel.setTextColour(Qt::red);
    // The text still has eight digits, so its red ink must exceed the blue ink of four. No blue
    // may remain, which would mean a picture in the old colour was used again.
    QVERIFY(inkOf(Qt::red) > digits);
    QCOMPARE(inkOf(Qt::blue), 0);
    // An empty text must clear the panel and not leave the last digits standing.
    panel.setText(QString());
    QCOMPARE(inkOf(Qt::red), 0);
}

void TestGeneralDashboard::averagingControls() {
    AveragingGroup group;
    // Averaging starts switched off with 20 samples, so the up-down control is disabled until the
    // label is clicked.
    group.setValues(false, 20, false);
    auto *edit = group.findChild<QWidget *>("Edit_GEN_Averaging");
    auto *upDown = group.findChild<QSpinBox *>("UpDown_GEN_Averaging");
    QVERIFY(edit);
    QVERIFY(!upDown->isEnabled());
    // The spies are created after setValues(), so they record only what the user's actions cause.
    QSignalSpy on(&group, &AveragingGroup::averagingChanged);
    QSignalSpy samples(&group, &AveragingGroup::samplesChanged);
    QTest::mouseClick(group.findChild<ValuePanel *>("Label_GEN_Averaging"), Qt::LeftButton);
    QCOMPARE(on.size(), 1);
    QVERIFY(on.first().at(0).toBool());
    QVERIFY(upDown->isEnabled());
    upDown->stepUp();
    // One step up from the 20 set above.
    QCOMPARE(samples.last().at(0).toInt(), 21);
    // 500 is beyond the range, and the value ends at the maximum instead of being refused.
    upDown->setValue(500);
    QCOMPARE(group.samples(), AveragingGroup::MaximumSamples);

    Tab tab;
    QSignalSpy toggle(&tab.general, &GeneralDashboard::averagingToggleRequested);
    // On the tab, a click on the mark only asks for the toggle. The colour changes when
    // setAveragingMarks() is called.
    QTest::mouseClick(tab.general.findChild<ValuePanel *>("Label_GEN_Gas_A"), Qt::LeftButton);
    QCOMPARE(toggle.size(), 1);
    tab.general.setAveragingMarks(true, false);
    QCOMPARE(tab.general.findChild<ValuePanel *>("Label_GEN_Petrol_A")->textColour(),
             QColor(255, 0, 0));
}

QTEST_MAIN(TestGeneralDashboard)
#include "tst_generaldashboard.moc"
