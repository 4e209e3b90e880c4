#include "AssembledProgram.h"
#include "EcuSimulator.h"
#include "SimEncoding.h"
#include "config/ConfigModel.h"
#include "link/EcuConnection.h"
#include "link/Encodings.h"
#include "session/ConfigChannel.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "session/SetupChannel.h"
#include "settings/Language.h"
#include "settings/MessagePoster.h"
#include "settings/MessageView.h"
#include "settings/Settings_Class.h"
#include "setup/InjectionDetection.h"
#include "setup/RpmDiagnostics.h"
#include "setup/RpmScaler.h"
#include "setup/SetupWindows.h"
#include "setup/TForm_Inject_Detect.h"
#include "setup/TForm_RPM.h"
#include "setup/TForm_RPM_Scaler.h"
#include "shell/TForm_KestroGAS.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <functional>

namespace {

constexpr int DividerParameter = 94;
constexpr int SensitivityParameter = 70;
constexpr int StepMs = 100; // simulated time per exchange

struct Car {
    int idle = 800;
    int pulses = 1;
    int amplitude = 800; // 0.01 V
    int noise = 30;
    bool virtualRpm = false;
    int startDivider = 1;
    int startLevel = 100; // 0.01 V
    bool engineRunning = true;
};

} // namespace

Q_DECLARE_METATYPE(Car)

namespace {

// The real session and main window against a simulated car with a 6-cylinder ECU. The
// simulator's clock is stopped; every exchange moves it on by StepMs, so the test sees the
// same car however fast the machine is.
struct Program : AssembledProgram {
    explicit Program(const Car &car, int changeTime = 0) {
        ecu().setIdentity(EcuIdentity::forModel(6));
        ecu().engine().setIdleRpm(car.idle);
        SimRpmInput::Car signal;
        signal.amplitude = car.amplitude;
        signal.noise = car.noise;
        signal.pulsesPerRev = car.pulses;
        ecu().rpmInput().setCar(signal);
        ecu().setVirtualRpm(car.virtualRpm);
        ecu().setParameter(DividerParameter, quint8(car.startDivider), 1);
        const quint16 level = SimEncoding::voltRaw(car.startLevel, 2500);
        ecu().setParameter(SensitivityParameter, quint8(level >> 8), quint8(level & 0xFF));
        if (!car.engineRunning)
            ecu().engine().stop();
        simulator.setClockRunning(false);
        start("Reply_Delay 1\r\nRPM_Change_Time " + QByteArray::number(changeTime) + "\r\n");
        QObject::connect(&session->ecu().link(), &EcuLink::receiveEventHandled, window.get(),
                         [this] { ecu().advance(StepMs); });
        QObject::connect(&ecu(), &EcuSimulator::singleParameterReceived, window.get(),
                         [this](int code, quint8 a, quint8 b) {
                             if (code == SensitivityParameter && (a & 0x80))
                                 measured << ((a & 3) << 8 | b);
                         });
    }

    SetupWindows &setupWindows() const { return *window->findChild<SetupWindows *>(); }
    SetupChannel &setup() const { return session->setup(); }
    const Configuration_Class &record() const { return session->config().record(); }
    QPushButton *button(const char *name) const {
        return window->findChild<QPushButton *>(QLatin1String(name));
    }
    int ecuDivider() { return quint8(ecu().parameter(DividerParameter).at(0)); }
    // The threshold's word in the ECU, and the word the program sends for a level.
    int ecuLevel() { return ecu().thresholdWord(); }
    static int wordOf(int level) { return Volt25::encode(level); }

    // Waits exchange by exchange until done holds.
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

    QList<int> measured; // words of the thresholds sent for a measurement
};

QPushButton *startButton(QWidget *window) {
    return window->findChild<QPushButton *>(QStringLiteral("Button_RPM_StartStop"));
}

} // namespace

class TestRpmSetupAssembled : public QObject {
    Q_OBJECT
private slots:
    void scalerFindsPrescalerAndThreshold_data();
    void scalerFindsPrescalerAndThreshold();
    void stopWritesBackTheStartValues();
    void lostCableWritesBackTheStartValuesOnReturn();
    void sweepVisitsEveryLevel();
    void sweepHoldsEachLevelForTheChangeTime();
    void diagnosticsControlsFollowAndSend();
    void detectionOfAMonoCar();
    void closingTheDetectionStopsOnlyTheWindow();
    void pictures();
};

// The scaler's search on a table of cars: what it writes to the ECU, and what the window says.
void TestRpmSetupAssembled::scalerFindsPrescalerAndThreshold_data() {
    QTest::addColumn<Car>("car");
    QTest::addColumn<int>("divider");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("comment");
    const QString good = QStringLiteral("Label_RPM_Comment_Set_Good");
    // Idle speeds of 1500, 750, 500, 375, 300 and 250 rpm at 1:1 ... 1:6.
    QTest::newRow("idle table picks 1:2") << Car{750, 2, 800, 5} << 2 << 100 << good;
    // The pass's levels 0.40 ... 1.60 V show a speed (0.40 V a jumpy one), 0.20 and 1.80 V none:
    // the ECU's word for 1.60 V stands for 1.613 V, for 0.20 V for 0.22 V.
    QTest::newRow("speed band 0.40 ... 1.60 V ends at 1.00 V")
        << Car{800, 1, 165, 44} << 1 << 100 << good;
    // No speed at 3.00 V: the search goes down to 0.10 V; the pass then finds 0.10 ... 0.90 V.
    QTest::newRow("four pulses, low signal")
        << Car{800, 4, 120, 10, false, 1, 300} << 4 << 50 << good;
    // Virtual RPM: the prescaler only, the threshold stays.
    QTest::newRow("virtual signal, three pulses") << Car{800, 3, 0, 0, true, 1, 250} << 3 << 250
                                                  << QStringLiteral("Label_RPM_Comment_Set_Good_S");
    // No level shows a speed: the Start values go back.
    QTest::newRow("no usable signal fails") << Car{800, 1, 5, 0, false, 4, 300} << 4 << 300
                                            << QStringLiteral("Label_RPM_Comment_Set_Bad");
    QTest::newRow("virtual signal, engine stopped, fails at once")
        << Car{800, 1, 800, 30, true, 2, 250, false} << 2 << 250
        << QStringLiteral("Label_RPM_Comment_Set_Bad_S");
}

void TestRpmSetupAssembled::scalerFindsPrescalerAndThreshold() {
    QFETCH(Car, car);
    QFETCH(int, divider);
    QFETCH(int, level);
    QFETCH(QString, comment);
    Program p(car);
    QVERIFY(p.connectedAndRead());
    QList<int> levelsSet{p.record().RPM_Sensitiv};
    QObject::connect(&p.session->config().model(), &ConfigModel::changed, p.window.get(), [&] {
        if (levelsSet.last() != p.record().RPM_Sensitiv)
            levelsSet << p.record().RPM_Sensitiv;
    });
    QPushButton *open = p.button("Button_CFG_RPM_Scaler");
    QVERIFY(open && open->isEnabled());
    open->click();
    TForm_RPM_Scaler *w = p.setupWindows().scalerWindow();
    QVERIFY(w && w->isVisible());
    QVERIFY(!p.window->isEnabled()); // the main window waits while the window is open
    startButton(w)->click();
    QVERIFY(p.setup().scaler().searching());
    QVERIFY(p.waitUntil([&] { return !p.setup().scaler().searching(); }));
    // The finish waits for the ECU's saved report: the values are in the ECU now.
    QCOMPARE(p.ecuDivider(), divider);
    QCOMPARE(p.ecuLevel(), Program::wordOf(level));
    QCOMPARE(p.record().RPM_Divider, QStringLiteral("1:%1").arg(divider));
    QCOMPARE(Program::wordOf(p.record().RPM_Sensitiv), Program::wordOf(level));
    QCOMPARE(p.setup().scaler().commentKey(), comment);
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("Label_RPM_Comments"))->text(),
             p.session->language().text(comment));
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("Label_RPM_Scaler_Data"))->text(),
             QStringLiteral("1:%1").arg(divider));
    if (car.virtualRpm) {
        QVERIFY(p.measured.isEmpty());
        QCOMPARE(levelsSet.size(), 1); // never another threshold
    }
    QVERIFY(!startButton(w)->isChecked());
    w->close();
    QVERIFY(!w->isVisible());
    QVERIFY(p.window->isEnabled());
}

void TestRpmSetupAssembled::stopWritesBackTheStartValues() {
    Program p(Car{750, 2, 800, 5, false, 5, 300});
    QVERIFY(p.connectedAndRead());
    p.button("Button_CFG_RPM_Scaler")->click();
    TForm_RPM_Scaler *w = p.setupWindows().scalerWindow();
    startButton(w)->click();
    // The search is under way: the ECU works with another prescaler now.
    QVERIFY(p.waitUntil([&] { return p.ecuDivider() != 5; }));
    startButton(w)->click();
    QVERIFY(p.waitUntil([&] { return !p.setup().scaler().searching(); }));
    QCOMPARE(p.ecuDivider(), 5);
    QCOMPARE(p.ecuLevel(), Program::wordOf(300));
    QCOMPARE(p.record().RPM_Divider, QStringLiteral("1:5"));
    QCOMPARE(p.setup().scaler().commentKey(), QStringLiteral("Label_RPM_Comment_Set_Stopped"));
    QCOMPARE(p.setup().scaler().colour(RpmScaler::PanelRpm), SetupPanelColour::Bad);
}

// A cable pulled in the middle of a search: the window closes; when the same ECU answers
// again the values in force at Start go back, and the installer is told.
void TestRpmSetupAssembled::lostCableWritesBackTheStartValuesOnReturn() {
    Program p(Car{750, 2, 800, 5, false, 5, 300});
    QVERIFY(p.connectedAndRead());
    p.button("Button_CFG_RPM_Scaler")->click();
    TForm_RPM_Scaler *w = p.setupWindows().scalerWindow();
    startButton(w)->click();
    QVERIFY(p.waitUntil([&] { return p.ecuDivider() != 5; }));
    QStringList told;
    QObject::connect(&p.session->messages(), &MessagePoster::opened, p.window.get(),
                     [&told](const MessageView &view) { told << view.text; });
    p.ecu().setPlugged(false);
    QTRY_VERIFY_WITH_TIMEOUT(!p.session->ecu().connection().EcuConnected(), 15000);
    QTRY_VERIFY(!w->isVisible());
    QVERIFY(p.window->isEnabled());
    QVERIFY(p.ecuDivider() != 5); // the car holds a half-searched prescaler
    p.ecu().setPlugged(true);
    QTRY_VERIFY_WITH_TIMEOUT(p.ecuDivider() == 5 && p.ecuLevel() == Program::wordOf(300), 30000);
    QCOMPARE(p.record().RPM_Divider, QStringLiteral("1:5"));
    QTRY_VERIFY(!told.filter(QStringLiteral("values in force at its start")).isEmpty());
}

// The sweep: 0.20 ... 3.00 V in 0.10 V steps, then 0.50 V steps to 20.00 V; each level's speed
// lands at its index; the Configuration tab's threshold comes back at the end.
void TestRpmSetupAssembled::sweepVisitsEveryLevel() {
    Program p(Car{800, 1, 700, 50, false, 1, 150});
    QVERIFY(p.connectedAndRead());
    QPushButton *set = p.button("Button_CFG_RPM_set");
    QVERIFY(set && set->isEnabled());
    set->click();
    TForm_RPM *w = p.setupWindows().rpmWindow();
    QVERIFY(w && w->isVisible());
    // The threshold as read back from the ECU (1.50 V's word stands for 1.51 V).
    QCOMPARE(w->findChild<QWidget *>(QStringLiteral("UpDown_RPM_Sensitiv"))->property("value"),
             QVariant(p.record().RPM_Sensitiv));
    startButton(w)->click();
    QVERIFY(!p.window->PageControl_KestroGAS->isEnabled());
    QVERIFY(p.waitUntil([&] { return !p.setup().diagnostics().sweeping(); }));
    QVERIFY(p.window->PageControl_KestroGAS->isEnabled());
    QList<int> expected;
    for (int level = 20; level <= 300; level += 10)
        expected << Program::wordOf(level);
    for (int level = 350; level <= 2000; level += 50)
        expected << Program::wordOf(level);
    expected << Program::wordOf(150); // the end step puts the old threshold back
    QCOMPARE(p.measured, expected);
    QCOMPARE(p.ecuLevel(), Program::wordOf(150));
    QCOMPARE(Program::wordOf(p.record().RPM_Sensitiv), Program::wordOf(150));
    const RpmDiagnostics::Samples &s = p.setup().diagnostics().samples();
    QCOMPARE(p.setup().diagnostics().shownSamples(), 64);
    QCOMPARE(s[31 - 1] > 0, true);               // 3.50 V: in the band
    QCOMPARE(s[39 - 1], 0);                      // 7.50 V: above the signal
    QCOMPARE(s[64 - 1], 0);                      // 20.00 V: above the signal
    QVERIFY(s[15 - 1] > 700 && s[15 - 1] < 900); // 1.50 V: the true speed
    QVERIFY(s[2 - 1] == 0);                      // 0.20 V: under half the noise
    QVERIFY(!startButton(w)->isChecked());
    set->click();
    QVERIFY(!w->isVisible());
}

// With RPM_Change_Time each level stands at least that long, and until the ECU confirms it.
void TestRpmSetupAssembled::sweepHoldsEachLevelForTheChangeTime() {
    Program p(Car{}, 5);
    QVERIFY(p.connectedAndRead());
    constexpr int UnitMs = 40;
    p.session->ecu().engine().setTiming({UnitMs});
    p.button("Button_CFG_RPM_set")->click();
    TForm_RPM *w = p.setupWindows().rpmWindow();
    QElapsedTimer clock;
    QList<qint64> times;
    QObject::connect(&p.ecu(), &EcuSimulator::singleParameterReceived, w, [&](int code) {
        if (code == SensitivityParameter)
            times << clock.elapsed();
    });
    clock.start();
    startButton(w)->click();
    QVERIFY(p.waitUntil([&] { return times.size() >= 4; }));
    for (int i = 1; i < times.size(); ++i)
        // A coarse timer may fire up to 5 % early.
        QVERIFY2(times[i] - times[i - 1] >= 5 * UnitMs * 95 / 100,
                 qPrintable(QString::number(times[i] - times[i - 1])));
    startButton(w)->click(); // Stop: the end step
    QVERIFY(p.waitUntil([&] { return !p.setup().diagnostics().sweeping(); }));
    QCOMPARE(p.ecuLevel(), Program::wordOf(100));
}

// The diagnostics window's threshold, prescaler and time controls: each click or choice goes
// to the ECU and to the Configuration tab; a tab edit shows in the window; a prescaler text
// that is none of the list gives way to the current one.
void TestRpmSetupAssembled::diagnosticsControlsFollowAndSend() {
    Program p(Car{800, 1, 800, 30, false, 2, 290});
    QVERIFY(p.connectedAndRead());
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(p.window.get(), &activate);
    p.button("Button_CFG_RPM_set")->click();
    TForm_RPM *w = p.setupWindows().rpmWindow();
    auto *upDown = w->findChild<QSpinBox *>(QStringLiteral("UpDown_RPM_Sensitiv"));
    const int start = p.record().RPM_Sensitiv; // 2.90 V as read back
    upDown->stepBy(1);
    QCOMPARE(p.record().RPM_Sensitiv, start + 10);
    upDown->stepBy(1); // from 3.00 V on in 0.50 V steps
    QCOMPARE(p.record().RPM_Sensitiv, start + 60);
    QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("Edit_RPM_Sensitiv"))->text(),
             QString::number((start + 60) / 100.0, 'f', 2));
    QTRY_COMPARE_WITH_TIMEOUT(p.ecuLevel(), Program::wordOf(start + 60), 10000);
    QCOMPARE(p.window->findChild<QSpinBox *>(QStringLiteral("UpDown_CFG_RPM_Sensitiv"))->value(),
             start + 60);

    auto *source = w->findChild<QComboBox *>(QStringLiteral("ComboBox_RPM_Source"));
    source->setCurrentText(QStringLiteral("1:9"));
    emit source->textActivated(QStringLiteral("1:9"));
    QCOMPARE(p.record().RPM_Divider, QStringLiteral("1:2"));
    QCOMPARE(source->currentText(), QStringLiteral("1:2"));
    emit source->textActivated(QStringLiteral("1:3"));
    QCOMPARE(p.record().RPM_Divider, QStringLiteral("1:3"));
    QTRY_COMPARE_WITH_TIMEOUT(p.ecuDivider(), 3, 10000);
    QCOMPARE(
        p.window->findChild<QComboBox *>(QStringLiteral("ComboBox_CFG_RPM_Divider"))->currentText(),
        QStringLiteral("1:3"));
    // An edit elsewhere shows in the window.
    p.session->config().model().set(&Configuration_Class::RPM_Divider, QStringLiteral("1:5"));
    QCOMPARE(source->currentText(), QStringLiteral("1:5"));

    auto *time = w->findChild<QSpinBox *>(QStringLiteral("UpDown_RPM_Timer"));
    QCOMPARE(time->value(), 0);
    time->stepBy(3);
    QCOMPARE(p.session->settings().RPM_Change_Time, 3);
    QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("Edit_RPM_Timer"))->text(),
             QStringLiteral("3"));
}

// A mono car: the window lights Panel_WID_Mono, the configuration read back says MonoInject,
// the window closes by itself after its countdown and releases its button.
void TestRpmSetupAssembled::detectionOfAMonoCar() {
    Program p(Car{});
    p.ecu().setInjectionType(EcuSimulator::InjectionType::Mono);
    p.ecu().setDetectionMs(2000);
    QVERIFY(p.connectedAndRead());
    QVERIFY(!p.record().MonoInject);
    const QByteArray mapBefore = p.ecu().map();
    p.setup().detection().setTiming({50, 25});
    QPushButton *detect = p.button("Button_Inject_Detect");
    QVERIFY(detect && detect->isEnabled());
    detect->click();
    TForm_Inject_Detect *w = p.setupWindows().detectionWindow();
    QVERIFY(w && w->isVisible());
    QVERIFY(p.waitUntil([&] { return p.setup().detection().blinkStep() == 3; }));
    QVERIFY(p.waitUntil([&] { return p.setup().detection().resultShown(); }));
    QVERIFY(p.record().MonoInject);
    QVERIFY(p.ecu().map() != mapBefore);
    auto *mono = w->findChild<QLabel *>(QStringLiteral("Panel_WID_Mono"));
    QCOMPARE(mono->property("panelColour").toInt(), int(SetupPanelColour::Success));
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("Panel_WID_Sequent"))
                 ->property("panelColour")
                 .toInt(),
             int(SetupPanelColour::Neutral));
    QVERIFY(w->findChild<QLabel *>(QStringLiteral("Label_Wait_Inject_Detect"))->isVisible());
    QTRY_VERIFY(!w->isVisible());
    QVERIFY(!detect->isChecked());
    // The main window's next activation reads the configuration.
    QVERIFY(p.setup().detection().pendingConfigurationRead());
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(p.window.get(), &activate);
    QVERIFY(!p.setup().detection().pendingConfigurationRead());
}

void TestRpmSetupAssembled::closingTheDetectionStopsOnlyTheWindow() {
    Program p(Car{});
    p.ecu().setInjectionType(EcuSimulator::InjectionType::NonSequential);
    p.ecu().setDetectionMs(1500);
    QVERIFY(p.connectedAndRead());
    p.button("Button_Inject_Detect")->click();
    TForm_Inject_Detect *w = p.setupWindows().detectionWindow();
    QVERIFY(p.waitUntil([&] { return p.ecu().detecting(); }));
    w->close();
    QVERIFY(!p.button("Button_Inject_Detect")->isChecked());
    // The script runs on and reads the result back.
    QVERIFY(p.waitUntil([&] { return p.record().NoSequentInject; }));
    QVERIFY(!w->isVisible());
    QVERIFY(!p.setup().detection().resultShown());
}

// The README's pictures, taken when KESTRO_SCREENSHOT_DIR names a folder.
void TestRpmSetupAssembled::pictures() {
    const QString dir = qEnvironmentVariable("KESTRO_SCREENSHOT_DIR");
    if (dir.isEmpty())
        QSKIP("KESTRO_SCREENSHOT_DIR not set");
    const auto save = [&dir](QWidget *w, const char *name) {
        QVERIFY(w->grab().save(QDir(dir).filePath(QLatin1String(name))));
    };
    {
        // A signal of 4.50 V with noise up to 0.60 V: jumpy below, nothing above.
        Program p(Car{800, 1, 450, 60, false, 1, 150});
        QVERIFY(p.connectedAndRead());
        p.button("Button_CFG_RPM_set")->click();
        TForm_RPM *w = p.setupWindows().rpmWindow();
        w->resize(720, 520);
        startButton(w)->click();
        QVERIFY(p.waitUntil([&] { return !p.setup().diagnostics().sweeping(); }));
        QCoreApplication::processEvents();
        save(w, "rpm-diagnostics.png");
    }
    {
        Program p(Car{750, 2, 165, 44, false, 1, 100});
        QVERIFY(p.connectedAndRead());
        p.button("Button_CFG_RPM_Scaler")->click();
        TForm_RPM_Scaler *w = p.setupWindows().scalerWindow();
        startButton(w)->click();
        QVERIFY(p.waitUntil([&] { return !p.setup().scaler().searching(); }));
        QCoreApplication::processEvents();
        save(w, "rpm-scaler.png");
    }
    {
        Program p(Car{});
        p.ecu().setInjectionType(EcuSimulator::InjectionType::NonSequential);
        p.ecu().setDetectionMs(1000);
        QVERIFY(p.connectedAndRead());
        p.setup().detection().setTiming({60000, 500});
        p.button("Button_Inject_Detect")->click();
        QVERIFY(p.waitUntil([&] { return p.setup().detection().resultShown(); }));
        QCoreApplication::processEvents();
        save(p.setupWindows().detectionWindow(), "inject-detect.png");
    }
}

QTEST_MAIN(TestRpmSetupAssembled)
#include "tst_rpm_setup_assembled.moc"
