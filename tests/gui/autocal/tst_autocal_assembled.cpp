#include "AssembledProgram.h"
#include "EcuSimulator.h"
#include "TrueFactorCurve.h"
#include "calibration/MapFrame.h"
#include "link/EcuConnection.h"
#include "session/AutoCalibrationChannel.h"
#include "session/CalibrationChannel.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "shell/TForm_KestroGAS.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

constexpr int CycleMs = 160; // Reply_Delay 1 + Delay_Compensation 159
constexpr int AcbPage = 4;
constexpr int WarmUpMs = 10 * 60 * 1000;

// The real session and main window against a simulated car. The simulator's clock is
// stopped from the port's opening; every receive event moves it on by one cycle of the
// auto-calibration, so the run sees the engine as at real pace while the test takes seconds,
// and sees the same engine however fast the machine is.
struct Program : AssembledProgram {
    Program(int cylinders, const TrueFactorCurve &truth) {
        ecu().setIdentity(EcuIdentity::forModel(cylinders));
        truth.applyTo(ecu().engine());
        // A map of the installer's that the run must give back exactly.
        CalibrationMap installerMap;
        installerMap.Petrol_Point = {0, 1500, 3500, 6000, 8000, 11000, 15000, 20000, 25000};
        installerMap.Factor_Point = {11000, 10900, 10700, 10600, 10500, 10400, 10300, 10200, 10100};
        ecu().setMap(MapFrame::payload(installerMap));
        simulator.setClockRunning(false);
        start("Reply_Delay 1\r\nDelay_Compensation 159\r\n");
        QObject::connect(&session->ecu().link(), &EcuLink::receiveEventHandled, window.get(),
                         [this] { ecu().advance(CycleMs); });
    }

    AutoCalibration &run() { return session->autoCalibration().run(); }
    QPushButton *startStop() const {
        return window->findChild<QPushButton *>(QStringLiteral("Button_ACB_StartStop"));
    }
    QString prompt() const {
        return window->findChild<QLabel *>(QStringLiteral("Label_ACB_Prompt"))->text();
    }

    bool connectedAndWarm() {
        if (!connectedAndRead())
            return false;
        ecu().advance(WarmUpMs);
        return true;
    }
    // Waits exchange by exchange (no polling sleeps) until done holds.
    bool waitUntil(const std::function<bool()> &done, int timeoutMs = 60000) {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            QSignalSpy exchange(&session->ecu().link(), &EcuLink::receiveEventHandled);
            if (clock.elapsed() > timeoutMs || !exchange.wait(5000))
                return false;
        }
        return true;
    }
    bool finished() {
        return waitUntil([this] { return !run().running(); });
    }
    // Petrol time on petrol at the working point, and how far the ECU's own map factor there
    // leaves the gas-phase petrol time from it (us).
    int remainingErrorUs() {
        const int base = ecu().engine().basePetrolTime();
        const int truth = ecu().engine().trueFactor(base);
        return qAbs(base * truth / ecu().mapFactorAt(base) - base);
    }
};

} // namespace

Q_DECLARE_METATYPE(TrueFactorCurve)

class TestAutocalAssembled : public QObject {
    Q_OBJECT
private slots:
    // Start on F5 (hot key S) runs the whole procedure and leaves the ECU's map at the car's
    // truth within the last step's compare range.
    void runConvergesOnTheSimulatedCar_data() {
        QTest::addColumn<int>("cylinders");
        QTest::addColumn<TrueFactorCurve>("truth");
        QTest::newRow("4 cylinders, sloped") << 4 << TrueFactorCurve::sloped(13000, 11000);
        QTest::newRow("6 cylinders, flat 1.22") << 6 << TrueFactorCurve::flat(12200);
    }
    void runConvergesOnTheSimulatedCar() {
        QFETCH(int, cylinders);
        QFETCH(TrueFactorCurve, truth);
        Program p(cylinders, truth);
        QVERIFY(p.connectedAndWarm());
        QCOMPARE(p.session->autoCalibration().settings().cylinders(), cylinders);
        p.window->selectPage(AcbPage);
        p.startStop()->setFocus();
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : p.window.get(), Qt::Key_S);
        QVERIFY(p.run().running());
        QCOMPARE(p.startStop()->text(), QStringLiteral("Stop"));
        QVERIFY(p.finished());
        QCOMPARE(p.prompt(), QStringLiteral("Autocalibration successfully completed."));
        QVERIFY2(p.remainingErrorUs() <= 50, qPrintable(QString::number(p.remainingErrorUs())));
        // What the ECU holds is what the program shows.
        QCOMPARE(p.ecu().map(), MapFrame::payload(p.session->calibration().map().map()));
        QCOMPARE(p.startStop()->text(), QStringLiteral("Start"));
        QVERIFY(!p.startStop()->isChecked());
    }

    // Stop at several moments writes back exactly the map that was on the ECU at Start.
    void stopRestoresTheStartMap_data() {
        QTest::addColumn<int>("when");
        QTest::newRow("first wait") << 0;
        QTest::newRow("petrol pause") << 1;
        QTest::newRow("gas sample") << 2;
        QTest::newRow("map transmission") << 3;
    }
    void stopRestoresTheStartMap() {
        QFETCH(int, when);
        Program p(6, TrueFactorCurve::flat(12500));
        QVERIFY(p.connectedAndWarm());
        const QByteArray before = p.ecu().map();
        // The installer's map in the program too, as Receive on the Calibration tab takes it.
        QVERIFY(p.session->calibration().receive());
        QVERIFY(p.waitUntil(
            [&] { return MapFrame::payload(p.session->calibration().map().map()) == before; }));
        p.window->selectPage(AcbPage);
        p.startStop()->click();
        QVERIFY(p.run().running());
        AutoCalibration &run = p.run();
        const auto reached = [&] {
            switch (when) {
            case 1:
                return run.phase() == AutoCalibration::Phase::Petrol && run.step() == 1 &&
                       !run.sampling();
            case 2:
                return run.phase() == AutoCalibration::Phase::Gas && run.sampling();
            case 3:
                return run.transmitting() && !run.records().isEmpty();
            default:
                return true;
            }
        };
        QVERIFY(p.waitUntil(reached));
        if (when == 3)
            QVERIFY(p.ecu().map() != before || run.transmitting());
        p.startStop()->click();
        QVERIFY(p.finished());
        QCOMPARE(p.ecu().map(), before);
        QCOMPARE(p.prompt(), QStringLiteral("Autocalibration stopped."));
    }

    // Pulling the cable mid-run: the run stops, and once the ECU answers again it gets the
    // map of Start back; no half-adjusted map stays on it.
    void cablePulledMidRun() {
        Program p(4, TrueFactorCurve::flat(12800));
        QVERIFY(p.connectedAndWarm());
        const QByteArray before = p.ecu().map();
        QVERIFY(p.session->calibration().receive());
        QVERIFY(p.waitUntil(
            [&] { return MapFrame::payload(p.session->calibration().map().map()) == before; }));
        p.window->selectPage(AcbPage);
        p.startStop()->click();
        QVERIFY(p.waitUntil([&] { return p.run().records().size() >= 3; }));
        QVERIFY(p.ecu().map() != before);
        EcuConnection &connection = p.session->ecu().connection();
        QSignalSpy connected(&connection, &EcuConnection::connectedChanged);
        p.ecu().setPlugged(false);
        QVERIFY(connected.wait(15000));
        QVERIFY(!connection.EcuConnected());
        QCOMPARE(p.prompt(), QStringLiteral("Autocalibration failed. No connection with ECU"));
        p.ecu().setPlugged(true);
        QVERIFY(connected.wait(15000));
        QVERIFY(p.finished());
        QCOMPARE(p.ecu().map(), before);
        QVERIFY(!p.startStop()->isChecked());
    }

    // The script editor refuses a text that is no script, and says why.
    void editorRefusesBadScripts() {
        Program p(4, TrueFactorCurve::flat(12000));
        p.window->selectPage(AcbPage);
        auto *type = p.window->findChild<QWidget *>(QStringLiteral("ComboBox_ACB_Script"));
        QVERIFY(type);
        p.session->autoCalibration().settings().selectType(QStringLiteral("ANOTHER"));
        p.window->findChild<QPushButton *>(QStringLiteral("Button_ACB_Script"))->click();
        auto *edit = p.window->findChild<QLineEdit *>(QStringLiteral("Edit_ACB_SCR_Text"));
        QVERIFY(edit->isEnabled());
        edit->setText(QStringLiteral("12+5"));
        emit edit->editingFinished();
        QVERIFY(!p.window->findChild<QLabel *>(QStringLiteral("Label_ACB_SCR_Error"))
                     ->text()
                     .isEmpty());
        QCOMPARE(p.session->autoCalibration().settings().script(), QStringLiteral("1+2+3+4"));
        edit->setText(QStringLiteral("13+24"));
        emit edit->editingFinished();
        QCOMPARE(p.session->autoCalibration().settings().script(), QStringLiteral("13+24"));
        auto *step2 = p.window->findChild<QPushButton *>(QStringLiteral("Button_ACB_SCR_Step2"));
        QCOMPARE(step2->text(), QStringLiteral("1324"));
        // Start is refused while the editor is open.
        QVERIFY(!p.startStop()->isEnabled());
    }
};

QTEST_MAIN(TestAutocalAssembled)
#include "tst_autocal_assembled.moc"
