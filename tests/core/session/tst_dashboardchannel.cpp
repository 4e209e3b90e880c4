/*
 * Builds a dashboard channel on a bare ECU channel, with no window or serial line, and checks the
 * traffic in both directions. Signals emitted by hand on the engine must change the status message
 * list, and requests made on the dashboard must show up in the engine's requested operation and
 * the command data. A configuration model followed by both channels ties them together. The
 * dashboard channel works on the ECU it was given, so the ECU is declared first and destroyed
 * last.
 */
#include "config/ConfigModel.h"
#include "session/DashboardChannel.h"
#include "session/EcuChannel.h"

#include <QSignalSpy>
#include <QTest>

class TestDashboardChannel : public QObject {
    Q_OBJECT
private slots:
    void engineStatusTextsReachTheList();
    void requestsReachEngineAndCommands();
};

void TestDashboardChannel::engineStatusTextsReachTheList() {
    EcuChannel ecu;
    DashboardChannel channel(ecu);
    KestroMSG_Class &messages = channel.statusMessages();
    // The signal is emitted directly, so no script has to run. The list is checked straight
    // afterwards, which requires the channel to handle the signal before emit returns.
    emit ecu.engine().statusTextShown("Error_Transmission", ColourRole::Notice);
    QVERIFY(messages.contains("Error_Transmission"));
    QCOMPARE(messages.colour(), StatusColour::Aqua);
    emit ecu.engine().statusTextRemoved("Error_Transmission");
    QVERIFY(messages.entries().isEmpty());
    // A finished transfer's result is shown once, not queued.
    emit ecu.engine().statusTextShown("Error_Receiv_Data_Off", ColourRole::Good);
    QVERIFY(messages.entries().isEmpty());
    QCOMPARE(messages.text(), QString("Error_Receiv_Data_Off"));
    QCOMPARE(messages.colour(), StatusColour::Lime);
}

void TestDashboardChannel::requestsReachEngineAndCommands() {
    EcuChannel ecu;
    DashboardChannel channel(ecu);
    Dashboard &dashboard = channel.dashboard();
    dashboard.setConnected(true);
    dashboard.setEcuControlsEnabled(true);
    // The 2 passed here must arrive as mask 0x02, which fits counting from 1 (1 << (2 - 1));
    // counting from 0 would give 0x04.
    dashboard.forceGas().press(2, true);
    QCOMPARE(ecu.engine().RequestedOperation(), ForceGasButtons::OperationForceGas);
    QCOMPARE(ecu.commands().forceGasMask, std::uint8_t(0x02));
    dashboard.requestPumpTest();
    QCOMPARE(ecu.engine().RequestedOperation(), PumpTestState::Operation);
    // Masking with 0x08 leaves the other service flags free to have any value.
    QCOMPARE(ecu.commands().ServiceFlags & 0x08, 0x08);
    ConfigModel model;
    ecu.followConfiguration(model);
    channel.followConfiguration(model);
    // The spy starts after both channels follow the model, so notifications from the initial
    // hookup are not counted.
    QSignalSpy rows(&channel, &DashboardChannel::cylindersChanged);
    model.set(&Configuration_Class::Inject_Num, 6);
    QCOMPARE(ecu.connection().liveData().options().injectNum, 6);
    QCOMPARE(dashboard.forceGas().activeCylinders(), 6);
    QCOMPARE(rows.count(), 1);
    // The dual injection system drives half as many gas injectors.
    model.set(&Configuration_Class::DIS_Active_ON, true);
    QCOMPARE(dashboard.forceGas().activeCylinders(), 3);
    // Halving the gas injectors from 6 to 3 must not announce a new cylinder count, so the spy
    // stays at 1.
    QCOMPARE(rows.count(), 1);
    // Status word events raise the marks the scripts test.
    dashboard.updateStatusWord(
        {quint16(StatusWordMonitor::InitialWord | StatusWordMonitor::DataStored |
                 StatusWordMonitor::SensitivitySet),
         0, 0});
    QVERIFY(ecu.engine().dataSaved());
    QVERIFY(ecu.engine().dataSaved2());
    QVERIFY(ecu.engine().sensitivityEvent());
}

QTEST_GUILESS_MAIN(TestDashboardChannel)
#include "tst_dashboardchannel.moc"
