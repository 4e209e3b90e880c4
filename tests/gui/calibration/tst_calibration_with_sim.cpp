/*
 * Drives the real main window against a simulated ECU in one process and checks that key presses,
 * the frames sent and the displayed values agree. Before each test, init builds simulator, session
 * and window, connects the simulator to the session while recording its frames, and waits for
 * steady live polling. The tests share that one growing frame list. A test notes its length before
 * an action and looks at what comes after, so earlier traffic can't satisfy a check.
 */
#include "SimChannelRig.h"
#include "calibration/CorrectionTablesPanel.h"
#include "calibration/MapFrame.h"
#include "calibration/MapPicture.h"
#include "config/ConfigFileCommands.h"
#include "dashboard/ValuePanel.h"
#include "link/LiveDataDecoder.h"
#include "session/CalibrationChannel.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "settings/Settings_Class.h"
#include "shell/TForm_KestroGAS.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Compared with the second byte of the recorded frames. A wrong code here shows up as a wait that
// times out, not as an immediate mismatch.
constexpr int AnnounceCommand = 35;
constexpr int ReadMapCommand = 54;
constexpr int WriteMapCommand = 60;
constexpr int LiveCommand = 49;

// Differs from the program's default map, so finding it in the program proves it was read from the
// ECU.
CalibrationMap ecuMap() {
    CalibrationMap map;
    map.Petrol_Point = {0, 2500, 4000, 5500, 8000, 11000, 15000, 19500, 25000};
    map.Factor_Point = {12000, 11500, 11000, 10500, 10000, 9800, 9600, 9400, 9200};
    return map;
}

} // namespace

// The main window on the simulated ECU (an 8-cylinder ECU with its own map): the Calibration
// tab's keys go through the window to the ECU and back.
class TestCalibrationWithSim : public QObject {
    Q_OBJECT

private:
    // Declared in order of dependence: the window refers to the session, and the session is
    // attached to the simulator. Members are destroyed in reverse, so users go before what they
    // use.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<EcuSimulator> sim_;
    std::unique_ptr<KestroSession> session_;
    std::unique_ptr<TForm_KestroGAS> window_;
    QList<QByteArray> frames_;

    void press(int key) {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : window_.get(), Qt::Key(key));
    }
    // Position i in the result is frames_[from + i], which lets a test go from a command back to
    // its whole frame. The byte is read as unsigned so that codes above 127 don't turn negative.
    QList<int> commands(qsizetype from = 0) const {
        QList<int> codes;
        for (const QByteArray &f : frames_.mid(from))
            codes << quint8(f.at(1));
        return codes;
    }
    // Two live commands at the end mean polling has resumed: 35, 60, 49, 49 passes, while 35, 60,
    // 49 doesn't yet.
    bool pollingAfter(qsizetype from) const {
        const QList<int> codes = commands(from);
        return codes.size() >= 2 && codes.last() == LiveCommand &&
               codes.at(codes.size() - 2) == LiveCommand;
    }
    CalibrationChannel &calibration() const { return session_->calibration(); }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        EcuIdentity identity = EcuIdentity::forModel(8);
        identity.firmwareVersion = QStringLiteral("6.27");
        sim_ = std::make_unique<EcuSimulator>(identity);
        sim_->setMap(MapFrame::payload(ecuMap()));
        session_ = std::make_unique<KestroSession>(AppState(dir_->path(), "Demo"));
        session_->load();
        session_->settings().Full_Screen = false;
        session_->settings().Save_Load_Data = false;
        window_ = std::make_unique<TForm_KestroGAS>(*session_);
        new ConfigFileCommands(*session_, *window_);
        connect(&session_->ecu(), &EcuChannel::ecuControlsRequested, window_.get(),
                &TForm_KestroGAS::EnableEcuControls);
        frames_.clear();
        // Attached before start(), so the frames of the connection itself are recorded too.
        SimChannelRig::attach(session_->ecu(), *sim_,
                              [this](const QByteArray &frame) { frames_.append(frame); });
        window_->showFromSettings();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        session_->ecu().start();
        // An enabled Transmit button plus three live requests means connecting is over and polling
        // is steady. Keys pressed earlier could meet a disabled button.
        QVERIFY(QTest::qWaitFor(
            [this] {
                return window_->findChild<QPushButton *>("Button_CLB_Transmitt")->isEnabled() &&
                       commands().count(LiveCommand) >= 3;
            },
            10000));
        window_->setFocus();
        press(Qt::Key_F3);
    }
    // The window holds a reference to the session and must go first; the simulator goes last
    // because the session is attached to it.
    void cleanup() {
        window_.reset();
        session_.reset();
        sim_.reset();
    }

    void transmitThenReceiveWithTheKeys() {
        QCOMPARE(calibration().map().map(), ecuMap());
        // Point 7 up by 0.05 with the keys, then T.
        press(Qt::Key_7);
        // Each Up adds 100 units, so point 7 goes from 9400 to 9900, shown as 0.94 to 0.99.
        for (int i = 0; i < 5; ++i)
            press(Qt::Key_Up);
        CalibrationMap edited = ecuMap();
        edited.Factor_Point[7] = 9900;
        QCOMPARE(calibration().map().map(), edited);
        qsizetype from = frames_.size();
        press(Qt::Key_T);
        QVERIFY(calibration().busy());
        QVERIFY(QTest::qWaitFor([&] { return commands(from).contains(WriteMapCommand); }, 5000));
        QVERIFY(QTest::qWaitFor([&] { return pollingAfter(from); }, 5000));
        const int write = int(commands(from).indexOf(WriteMapCommand));
        // The frame just before the write has to announce it, with nothing in between.
        const QByteArray announce = frames_.at(from + write - 1);
        QCOMPARE(int(quint8(announce.at(1))), AnnounceCommand);
        // The length is sent high byte first: 0 * 256 + 57, the size of the map frame that
        // follows.
        QCOMPARE((quint8(announce.at(2)) << 8) | quint8(announce.at(3)), 57);
        QCOMPARE(frames_.at(from + write).size(), 57);
        QCOMPARE(sim_->map(), MapFrame::payload(edited));
        QTRY_VERIFY(!calibration().busy());

        // R reads it back equal (the program's copy first put to the default).
        calibration().map().CLB_Set_Default();
        from = frames_.size();
        press(Qt::Key_R);
        QVERIFY(QTest::qWaitFor([&] { return commands(from).contains(ReadMapCommand); }, 5000));
        QVERIFY(QTest::qWaitFor([&] { return pollingAfter(from); }, 5000));
        // The default was put in before R, so equality can only come from the map read back.
        QCOMPARE(calibration().map().map(), edited);
    }

    // The live panels show the working point of every reply; the map picture is not redrawn
    // for it.
    void livePanelsFollowTheEngine() {
        LiveDataDecoder &decoder = session_->ecu().connection().liveData();
        auto *picture = window_->findChild<MapPicture *>("Image_CLB");
        QTest::qWait(20);
        // Counted after a short wait, so that a repaint still pending from init isn't blamed on
        // the live data.
        const int renders = picture->cacheRenders();
        QSignalSpy decoded(&decoder, &LiveDataDecoder::decoded);
        QVERIFY(decoded.wait(3000));
        // No event loop runs from here to the last comparison, so the panels and d belong to the
        // same reply.
        const LiveData &d = decoder.data();
        QVERIFY(d.rpm > 0);
        const auto shown = [this](const char *name) {
            auto *panel = window_->findChild<ValuePanel *>(QLatin1String(name));
            return panel ? panel->text() : QString();
        };
        QCOMPARE(shown("Panel_CLB_RPM"), QString::number(d.rpm));
        // The integer division cuts before the text is rounded: 4567 gives 456 and shows 4.56, not
        // 4.57.
        QCOMPARE(shown("Panel_CLB_Petrol"), QString::number((d.petrolAvg / 10) / 100.0, 'f', 2));
        QCOMPARE(shown("Panel_CLB_Power"), QString::number(d.supplyVolt / 100.0, 'f', 2));
        QCOMPARE(shown("Panel_CLB_Pressure"), QString::number(d.pressure / 100.0, 'f', 2));
        // 128 stands for a factor of 1.00. For example, 141 * 100 / 128 is cut to 110 and shows
        // 1.10.
        QCOMPARE(shown("Panel_CLB_Factor"),
                 QString::number((d.gasFactor * 100 / 128) / 100.0, 'f', 2));
        QVERIFY(window_->findChild<ValuePanel *>("Panel_CLB_Pump_Status"));
        QCOMPARE(picture->cacheRenders(), renders);
    }

    // Saves the Calibration tab and one correction table as docs pictures when
    // KESTRO_SCREENSHOT_DIR is set.
    void screenshot() {
        const QString dir = qEnvironmentVariable("KESTRO_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("KESTRO_SCREENSHOT_DIR not set");
        window_->resize(1100, 640);
        calibration().map().setKnee(4, true);
        // The coordinates are those of point 5 in ecuMap(), so the picture shows the map with the
        // mouse over a point.
        QTest::mouseMove(window_->findChild<MapPicture *>("Image_CLB"),
                         window_->findChild<MapPicture *>("Image_CLB")->widgetPointOf(11000, 9800));
        QTest::qWait(300);
        QVERIFY(window_->grab().save(dir + "/calibration-tab.png"));
        press(Qt::Key_F2);
        window_->findChild<CorrectionTablesPanel *>("Panel_CFG_Correction")
            ->showSection(CorrectionTablesPanel::FirstSection);
        QTest::qWait(300);
        QVERIFY(window_->grab().save(dir + "/correction-table.png"));
    }
};

QTEST_MAIN(TestCalibrationWithSim)
#include "tst_calibration_with_sim.moc"
