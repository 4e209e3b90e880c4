#include "AssembledProgram.h"
#include "EcuSimulator.h"
#include "SimEncoding.h"
#include "config/ConfigModel.h"
#include "config/ServiceTimeGroup.h"
#include "config/TForm_TMP.h"
#include "dashboard/KestroMSG_Class.h"
#include "session/ConfigChannel.h"
#include "session/DashboardChannel.h"
#include "session/KestroSession.h"
#include "session/PrimingChannel.h"
#include "settings/Settings_Class.h"
#include "shell/TForm_KestroGAS.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {

constexpr int PrimingBands34 = 106;
constexpr int DryStartBands56 = 122;

// The whole program against a simulated 8-cylinder ECU that reports its AUX1 temperature
// through the start folder's table, with "transmit now" on.
struct Program : AssembledProgram {
    Program() {
        write(QStringLiteral("Demo.dat"), SimEncoding::temperatureTable());
        EcuIdentity identity = EcuIdentity::forModel(8);
        identity.firmwareVersion = QStringLiteral("8.27");
        ecu().setIdentity(identity);
        EcuSimulator::ServiceTime st;
        st.setHours = 150;
        st.speed = 60;
        st.remainingMinutes = 4500;
        ecu().setServiceTime(st);
        start("Transmit_Now True\r\n");
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()) || window->windowActivated());
    }

    TForm_TMP *bandWindow() const { return window->findChild<TForm_TMP *>(); }
    const Configuration_Class &record() const { return session->config().record(); }
    KestroMSG_Class &statusList() { return session->dashboard().statusMessages(); }
};

} // namespace

class TestBandsAndServiceTime : public QObject {
    Q_OBJECT
private slots:
    // The setting buttons open the band window on the engine's band; a step of a band's spin
    // box reaches the ECU as the parameter of its pair.
    void bandWindowEditsTheBands() {
        Program p;
        QVERIFY(p.connectedAndRead());
        auto *primingButton = p.child<QPushButton>("Button_CFG_PG_PrimingTime");
        auto *dryButton = p.child<QPushButton>("Button_CFG_PG_Dry_Start");
        auto *primingEditor = p.child<QSpinBox>("UpDown_CFG_PG_PrimingTime");
        QVERIFY(primingButton && dryButton && primingEditor);
        QTRY_VERIFY(primingButton->isEnabled());
        QVERIFY(!primingEditor->isEnabled());
        QVERIFY(!dryButton->isEnabled()); // dry start is off

        primingButton->click();
        TForm_TMP *form = p.bandWindow();
        QVERIFY(form->isVisible());
        QCOMPARE(form->windowTitle(), QStringLiteral("Priming time setting"));
        PrimingChannel &priming = p.session->priming();
        const int band = priming.currentBand();
        QCOMPARE(band, PrimingBands::bandForTenths(priming.aux1Tenths()));
        QVERIFY(form->SpinEdit_TMP_Time[size_t(band - 1)]->styleSheet().contains(u"yellow"));
        QVERIFY(form->SpinEdit_TMP_Time[0]->styleSheet().isEmpty());
        // The tab's editor shows the band the engine is in.
        QTRY_COMPARE(primingEditor->value(),
                     PrimingBands::value(PrimingBands::Kind::Priming, band, p.record()));

        QSpinBox *third = form->SpinEdit_TMP_Time[2];
        QCOMPARE(third->singleStep(), 2);
        QCOMPARE(third->value(), p.record().PG_PrimingTime_3);
        third->stepUp();
        QCOMPARE(p.record().PG_PrimingTime_3, third->value());
        QTRY_COMPARE_WITH_TIMEOUT(int(quint8(p.ecu().parameter(PrimingBands34).at(0))),
                                  third->value() / 2, 10000);

        // Dry start on: its button opens the other mode; the priming window closes first.
        p.child<QCheckBox>("CheckBox_CFG_PG_Dry_Start")->setChecked(true);
        QTRY_VERIFY(dryButton->isEnabled());
        dryButton->click();
        QVERIFY(!primingButton->isChecked());
        QCOMPARE(form->windowTitle(), QStringLiteral("Dry start"));
        QSpinBox *sixth = form->SpinEdit_TMP_Time[5];
        QCOMPARE(sixth->maximum(), 255);
        sixth->setValue(30);
        QCOMPARE(p.record().PG_Dry_Start_Count_6, 30);
        QTRY_COMPARE_WITH_TIMEOUT(int(quint8(p.ecu().parameter(DryStartBands56).at(1))), 30, 10000);

        // Closing the window releases its button.
        form->close();
        QVERIFY(!dryButton->isChecked());
        QCOMPARE(priming.Band_Window_Mode(), 0);
    }

    // A broken AUX1 sensor closes the window and gives the single values back to the editors.
    void brokenSensorFallsBackToTheSingleValues() {
        Program p;
        QVERIFY(p.connectedAndRead());
        auto *primingButton = p.child<QPushButton>("Button_CFG_PG_PrimingTime");
        QTRY_VERIFY(primingButton->isEnabled());
        primingButton->click();
        QVERIFY(p.bandWindow()->isVisible());
        p.session->config().model().set(&Configuration_Class::GPG_2Fuel_ON, true);
        auto *twoFuelTemp = p.child<QSpinBox>("UpDown_CFG_GPG_2Fuel_Temp");
        QVERIFY(twoFuelTemp->isEnabled());

        p.ecu().setSensorFaults(1);
        QTRY_VERIFY_WITH_TIMEOUT(!p.bandWindow()->isVisible(), 5000);
        QVERIFY(!primingButton->isChecked());
        QVERIFY(!primingButton->isEnabled());
        auto *primingEditor = p.child<QSpinBox>("UpDown_CFG_PG_PrimingTime");
        QTRY_VERIFY(primingEditor->isEnabled());
        QCOMPARE(primingEditor->value(), p.record().PG_PrimingTime);
        QVERIFY(!twoFuelTemp->isEnabled());
    }

    // Set, Clear and Refresh of the service-time group against the ECU, with the mileage
    // coupling and the status messages.
    void serviceTimeGroupRoundTrip() {
        Program p;
        QVERIFY(p.connectedAndRead());
        auto *group = p.window->findChild<ServiceTimeGroup *>();
        QVERIFY(group);
        // Read at connection.
        QCOMPARE(group->UpDown_CFG_ST_Set->value(), 150);
        QCOMPARE(group->UpDown_CFG_ST_Speed->value(), 60);
        QCOMPARE(group->UpDown_CFG_ST_Mileage->value(), 9000);
        QVERIFY(group->Label_CFG_ST_Remains->text().endsWith(u" 75.00"));
        QTRY_VERIFY(group->Button_CFG_ST_Set->isEnabled());

        // A new speed keeps the mileage and sets the hours; new hours set the mileage.
        group->UpDown_CFG_ST_Speed->setValue(40);
        QCOMPARE(p.record().ST_Set, 225);
        QCOMPARE(group->UpDown_CFG_ST_Set->value(), 225);
        group->UpDown_CFG_ST_Set->setValue(200);
        QCOMPARE(group->UpDown_CFG_ST_Mileage->value(), 8000);
        group->UpDown_CFG_ST_Speed->setValue(50);
        group->UpDown_CFG_ST_Mileage->setValue(10000);
        QCOMPARE(p.record().ST_Set, 200);
        QCOMPARE(group->UpDown_CFG_ST_Set->value(), 200);
        QCOMPARE(p.record().ST_Speed, 50);
        group->CheckBox_CFG_ST_Block_Gas->setChecked(true);

        group->Button_CFG_ST_Set->click();
        QVERIFY(group->Label_CFG_ST_Remains->text().endsWith(u" 200.00"));
        QTRY_COMPARE_WITH_TIMEOUT(int(p.ecu().serviceTime().remainingMinutes), 12000, 10000);
        QCOMPARE(int(p.ecu().serviceTime().setHours), 200);
        QCOMPARE(int(p.ecu().serviceTime().speed), 50);
        QVERIFY(p.ecu().serviceTime().blockGas);

        // The countdown runs out in the ECU; Refresh shows it and both messages.
        EcuSimulator::ServiceTime st = p.ecu().serviceTime();
        st.remainingMinutes = 0;
        p.ecu().setServiceTime(st);
        group->Button_CFG_ST_Refresh->click();
        QTRY_COMPARE_WITH_TIMEOUT(p.record().ST_Remains, 0, 10000);
        QVERIFY(group->Label_CFG_ST_Remains->text().endsWith(u" 0.00"));
        QVERIFY(p.statusList().contains(QStringLiteral("Time to TS")));
        QVERIFY(p.statusList().contains(QStringLiteral("Blocked gas")));
        // Unticking the block takes its message away at once.
        QTest::mouseClick(group->Label_CFG_ST_Block_Gas, Qt::LeftButton);
        QVERIFY(!group->CheckBox_CFG_ST_Block_Gas->isChecked());
        QVERIFY(!p.statusList().contains(QStringLiteral("Blocked gas")));

        group->Button_CFG_ST_Clr->click();
        QVERIFY(!p.statusList().contains(QStringLiteral("Time to TS")));
        QCOMPARE(group->UpDown_CFG_ST_Set->value(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(int(p.ecu().serviceTime().setHours), 0, 10000);
        QCOMPARE(int(p.ecu().serviceTime().remainingMinutes), 0);
        QVERIFY(!p.ecu().serviceTime().blockGas);
    }
};

QTEST_MAIN(TestBandsAndServiceTime)
#include "tst_bands_and_service_time.moc"
