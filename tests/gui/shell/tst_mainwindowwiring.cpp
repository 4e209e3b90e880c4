#include "session/ConfigChannel.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "session/MainWindowWiring.h"
#include "shell/StatusPanel.h"
#include "shell/TForm_KestroGAS.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The main window wired to a session whose settings name the built-in simulated ECU.
class TestMainWindowWiring : public QObject {
    Q_OBJECT
private slots:
    void connectsToTheSimulatorAndClosesThePortAtShutdown() {
        QTemporaryDir dir;
        QFile ini(dir.filePath("Demo.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("Port_Name SIM\r\nSearch_Port False\r\nSimulator_ON True\r\n");
        ini.close();
        KestroSession session(AppState(dir.path(), "Demo"));
        session.load();
        TForm_KestroGAS window(session);
        new MainWindowWiring(session, window);
        auto *workMode = window.findChild<QWidget *>("Button_WorkMode");
        QVERIFY(workMode);
        QVERIFY(!workMode->isEnabled());

        window.startUp();
        window.show();
        EcuChannel &ecu = session.ecu();
        QVERIFY(QTest::qWaitFor([&] { return ecu.connection().EcuConnected(); }, 15000));
        QCOMPARE(window.Panel_ConnectStatus->text(), ecu.connection().identification().modelName());
        QVERIFY(!window.Button_Select_ComPort->isVisible());
        // Once the connect script has read the configuration, the ECU's controls work.
        QVERIFY(QTest::qWaitFor([&] { return workMode->isEnabled(); }, 15000));
        QCOMPARE(session.config().record().Program_Version,
                 ecu.connection().identification().programVersion());

        window.close();
        QVERIFY(!ecu.port().isOpen());
        QVERIFY(!ecu.link().Timer_Sending().isActive());
        QVERIFY(!ecu.link().Timer_Connect().isActive());
    }
};

QTEST_MAIN(TestMainWindowWiring)
#include "tst_mainwindowwiring.moc"
