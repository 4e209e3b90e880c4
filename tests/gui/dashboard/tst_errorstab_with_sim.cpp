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

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

constexpr quint16 Aux1SensorBroken = 0x0001;
constexpr quint16 PressureTooLow = 0x0040;

// A whole session on a 6-cylinder simulated ECU with error records, and the Errors tab.
struct Bench {
    EcuSimulator sim{SimChannelRig::identityFor(QStringLiteral("6.25"))};
    QList<QByteArray> frames;
    KestroSession session;
    ErrorsTab tab{session};

    Bench() {
        EcuChannel &ecu = session.ecu();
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
        session.config().model().set(&Configuration_Class::OBD_ON, true);
        session.config().model().edit([](Configuration_Class &c) {
            for (OBD_Kind_Settings &kind : c.OBD_Kind)
                kind.ON = true;
        });
        tab.resize(1000, 600);
        tab.show();
    }
    // Connected, and the connection's reads are over: the ECU's second parameter block came
    // in and live data replies follow it.
    bool connect() {
        session.ecu().start();
        return QTest::qWaitFor(
            [&] {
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
                sim.advance(50);
                return done();
            },
            ms);
    }
    // The flag went out in a service-action request (low byte of its 16-bit value) or as the
    // service entry of a parameter write.
    bool serviceSent(quint8 flag) const {
        for (const QByteArray &f : frames) {
            if (f.size() < 5)
                continue;
            const quint8 command = quint8(f.at(1));
            if (command == Command::Service_Action && (quint8(f.at(3)) & flag))
                return true;
            if (command != Command::Write_Params && command != Command::Write_Params2)
                continue;
            for (qsizetype at = 2; at + 2 < f.size() - 1; at += 3) {
                if (quint8(f.at(at)) == Command::Service_Action && (quint8(f.at(at + 2)) & flag))
                    return true;
            }
        }
        return false;
    }
    template <typename T> T *child(const char *name) const {
        T *widget = tab.findChild<T *>(QLatin1String(name));
        Q_ASSERT(widget);
        return widget;
    }
};

} // namespace

class TestErrorsTabWithSim : public QObject {
    Q_OBJECT
private slots:
    void faultShowsRedAndClearTurnsItBlue();
    void clearWhileDisconnectedGoesOutAfterConnecting();
    void reactionEditSendsItsParameter();
};

void TestErrorsTabWithSim::faultShowsRedAndClearTurnsItBlue() {
    Bench bench;
    bench.sim.setSensorFaults(Aux1SensorBroken | PressureTooLow);
    QVERIFY(bench.connect());
    auto *message = bench.child<QLabel>("Label_OBD_Pressure_Low_Msg");
    QVERIFY(bench.waitFor([&] { return message->isVisible(); }));
    QCOMPARE(message->text(), QStringLiteral("Error"));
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
    QCOMPARE(bench.sim.storedFaults(), PressureTooLow);
    bench.child<QPushButton>("Button_ERR_Clear")->click();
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
    QCOMPARE(bench.session.config().model().record().OBD_Kind[1].GP_ON, other == 0);
    QVERIFY(bench.waitFor([&] { return bench.sim.parameter(132) != before; }));
}

QTEST_MAIN(TestErrorsTabWithSim)
#include "tst_errorstab_with_sim.moc"
