#include "AssembledProgram.h"
#include "EcuSimulator.h"
#include "SimEncoding.h"
#include "calibration/CalibrationLivePanels.h"
#include "calibration/CorrectionFactory.h"
#include "calibration/CorrectionTablesPanel.h"
#include "calibration/MapFrame.h"
#include "calibration/MapPicture.h"
#include "config/ConfigFileCommands.h"
#include "config/ConfigModel.h"
#include "config/ConfigurationTab.h"
#include "config/Key_Store.h"
#include "dashboard/GeneralDashboard.h"
#include "dashboard/IndicatorWindowsView.h"
#include "dashboard/InjectorRowsPanel.h"
#include "dashboard/TForm_ICO.h"
#include "dashboard/ValuePanel.h"
#include "scope/TraceSample.h"
#include "session/CalibrationChannel.h"
#include "session/ConfigChannel.h"
#include "session/ConfigFileService.h"
#include "session/DashboardChannel.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "session/ScopeChannel.h"
#include "session/SessionPorts.h"
#include "settings/Language.h"
#include "settings/Settings_Class.h"
#include "shell/TForm_KestroGAS.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include <cmath>

namespace {

constexpr int PressureC1 = 5000; // another pressure sensor than the factory one
constexpr int TemperatureParam = 110;
constexpr int SensitivityParam = 70;
constexpr int ReadMapCommand = 54;
constexpr int LiveCommand = 49;

// The real session and main window, connected to a simulated 6-cylinder ECU with its own
// pressure sensor, in a start folder that holds the simulator's temperature table.
struct Program : AssembledProgram {
    // moreSettings: lines appended to the settings file (what an earlier run left there).
    explicit Program(bool withTemperatureTable, const QByteArray &moreSettings = {},
                     quint16 sensorFaults = 0) {
        if (withTemperatureTable)
            write(QStringLiteral("Demo.dat"), SimEncoding::temperatureTable());
        EcuIdentity identity = EcuIdentity::forModel(6);
        identity.firmwareVersion = QStringLiteral("6.30");
        identity.firmwareDate = QStringLiteral("2022.03.14");
        ecu().setIdentity(identity);
        ecu().setParameter(67, PressureC1 >> 8, PressureC1 & 0xFF);
        // Error monitoring on in the ECU (general flags, bit 2), and the faults it sees.
        ecu().setParameter(66, 0x04, 0x00);
        ecu().setSensorFaults(sensorFaults);
        start(moreSettings);
    }

    TForm_ICO *indicator(int n) const {
        return window->findChild<IndicatorWindowsView *>()->window(n);
    }
    QString indicatorText(int n) const {
        TForm_ICO *w = indicator(n);
        return w ? w->findChild<IndicatorText *>(QStringLiteral("Panel_ICO_Dig"))->text()
                 : QString();
    }
    // Returns once the next decoded reply has reached every display.
    bool nextReplyShown() {
        QSignalSpy shown(&session->dashboard(), &DashboardChannel::liveDataShown);
        return shown.wait(5000);
    }
    GeneralDashboard *general() const { return window->findChild<GeneralDashboard *>(); }
    QString shown(const char *name) const {
        return general()->findChild<ValuePanel *>(QLatin1String(name))->text();
    }
};

// Press, release, double click and release straight to the widget: the test's own mouse
// history stays as it was, so a later press is never taken for a second click.
void doubleClickOn(QWidget *widget, const QPoint &at) {
    const QPointF local(at);
    const QPointF global(widget->mapToGlobal(at));
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                    QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        const bool down = type != QEvent::MouseButtonRelease;
        QMouseEvent event(type, local, global, Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }
}

double number(const QString &text) {
    return QString(text).remove(QStringLiteral("ECU")).remove(QStringLiteral("\u00B0C")).toDouble();
}

} // namespace

// What the user sees and what the ECU receives, through the whole program.
class TestAssembledProgram : public QObject {
    Q_OBJECT
private slots:
    void generalTabFollowsTheEcusConfiguration() {
        Program p(true);
        QVERIFY(p.connectedAndRead());
        QCOMPARE(p.session->config().record().Inject_Num, 6);
        QCOMPARE(p.session->config().record().MAP_Sensor_C1, PressureC1);
        QTRY_COMPARE(p.general()->petrolRows()->cylinderCount(), 6);
        QCOMPARE(p.general()->gasRows()->cylinderCount(), 6);

        // Pressure and temperatures as the engine has them, read with this sensor and table.
        QSignalSpy shown(&p.session->dashboard(), &DashboardChannel::liveDataShown);
        QVERIFY(shown.wait(5000));
        // One step of the converter is 0.025 bar with this sensor; read with the factory
        // sensor's coefficients the same voltage would show about 0.4 bar more.
        QVERIFY(qAbs(number(p.shown("Panel_GEN_PressInject")) -
                     p.ecu().engine().pressure() / 100.0) <= 0.06);
        QVERIFY(qAbs(number(p.shown("Label_GEN_TempInside")) - p.ecu().engine().ecuTemp() / 10.0) <=
                0.5);
        QVERIFY(qAbs(number(p.shown("Panel_GEN_TempAUX1")) -
                     p.ecu().engine().reducerTemp() / 10.0) <= 0.5);
    }

    void temperatureParameterGoesOutThroughTheTable() {
        Program p(true);
        QVERIFY(p.connectedAndRead());
        p.session->config().model().set(&Configuration_Class::GPG_2Fuel_Temp, 71);
        p.session->config().requestFullWrite();
        const quint16 raw = SimEncoding::temperatureRaw(710);
        QTRY_COMPARE_WITH_TIMEOUT(p.ecu().parameter(TemperatureParam),
                                  QByteArray().append(char(raw >> 8)).append(char(raw & 0xFF)),
                                  10000);
    }

    // Without the table no temperature is made up: shown as unknown, and the ECU keeps its own.
    void withoutATableTemperaturesAreUnknownAndKept() {
        Program p(false);
        const QByteArray before = p.ecu().parameter(TemperatureParam);
        QVERIFY(p.connectedAndRead());
        QSignalSpy shown(&p.session->dashboard(), &DashboardChannel::liveDataShown);
        QVERIFY(shown.wait(5000));
        QCOMPARE(p.shown("Panel_GEN_TempAUX1"), QStringLiteral("\u2014"));
        const QByteArray sensitivity = p.ecu().parameter(SensitivityParam);
        p.session->config().model().edit([](Configuration_Class &c) {
            c.GPG_2Fuel_Temp = 71;
            c.RPM_Sensitiv += 100;
        });
        p.session->config().requestFullWrite();
        QTRY_VERIFY_WITH_TIMEOUT(p.ecu().parameter(SensitivityParam) != sensitivity, 10000);
        QCOMPARE(p.ecu().parameter(TemperatureParam), before);
    }

    // Settings tab changes take effect at once.
    void settingsTabChangesApplyAtOnce() {
        Program p(true);
        QVERIFY(p.connectedAndRead());
        auto *delay = p.window->findChild<QSpinBox *>(QStringLiteral("UpDown_Reply_Delay"));
        delay->setValue(150);
        QCOMPARE(p.session->ecu().link().replyDelay(), 150);

        auto *simulatorOn =
            p.window->findChild<QCheckBox *>(QStringLiteral("CheckBox_Simulator_ON"));
        QVERIFY(simulatorOn->isChecked());
        simulatorOn->setChecked(false);
        QVERIFY(!p.session->ports().ports().contains(QStringLiteral("SIM")));
        QTRY_VERIFY_WITH_TIMEOUT(!p.session->ecu().connection().EcuConnected(), 5000);
    }

    // A 6.30 ECU with a pressure fault: red row, stored fault once the sensor mends, and the
    // record Clear empties the ECU's memory.
    void errorsTabShowsAndClearsTheEcusFaults() {
        constexpr quint16 PressureTooLow = 0x0040;
        Program p(true, {}, PressureTooLow);
        QVERIFY(p.connectedAndRead());
        auto *message = p.child<QLabel>("Label_OBD_Pressure_Low_Msg");
        QTRY_COMPARE_WITH_TIMEOUT(message->text(), QStringLiteral("Error"), 5000);
        QVERIFY(!p.child<QWidget>("Panel_OBD_Data")->isHidden());
        // Red once the ECU's monitoring flags are in and the next reply reports the fault.
        QTRY_COMPARE_WITH_TIMEOUT(
            p.child<QWidget>("Panel_OBD_Press_Low")->palette().color(QPalette::Window),
            QColor(255, 0, 0), 5000);

        p.ecu().setSensorFaults(0);
        QTRY_COMPARE_WITH_TIMEOUT(message->text(), QStringLiteral("Fault"), 5000);
        QCOMPARE(p.ecu().storedFaults(), PressureTooLow);
        QApplication::setActiveWindow(p.window.get());
        QTRY_VERIFY(p.session->config().windowActivated());
        p.child<QPushButton>("Button_OBD_Clear")->click();
        QTRY_COMPARE_WITH_TIMEOUT(p.ecu().storedFaults(), quint16(0), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(message->isHidden(), 5000);
        QCOMPARE(p.child<QWidget>("Panel_OBD_Press_Low")->palette().color(QPalette::Window),
                 QColor(0, 0, 255));
        QVERIFY(p.child<QLabel>("Label_OBD_Cleared")
                    ->text()
                    .endsWith(p.session->config().record().OBD_Clear_Date));
    }

    // The Errors tab's hidden Save writes the whole file, and with it the current error and the
    // values measured at that moment.
    void errorsTabSaveKeepsTheCurrentError() {
        constexpr quint16 PressureTooLow = 0x0040;
        Program p(true, {}, PressureTooLow);
        QVERIFY(p.connectedAndRead());
        QTRY_COMPARE_WITH_TIMEOUT(p.child<QLabel>("Label_OBD_Pressure_Low_Msg")->text(),
                                  QStringLiteral("Error"), 5000);
        QVERIFY(QDir(p.dir.path()).mkpath(QStringLiteral("Config")));
        p.child<QPushButton>("Button_OBD_Save")->click();
        const auto dialogs =
            p.window->findChildren<QFileDialog *>(QStringLiteral("SaveDialog_Configuration"));
        QCOMPARE(dialogs.size(), 1);
        const QString path = p.dir.filePath(QStringLiteral("Config/Fault.cfg"));
        dialogs.first()->selectFile(path);
        static_cast<QDialog *>(dialogs.first())->accept();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 5000);
        const auto value = [&path](const char *key) {
            return Key_Store::Store_Get_One(path, QLatin1String(key)).value_or(QString());
        };
        QCOMPARE(value("OBD_Error_Mode"), QString::number(PressureTooLow));
        for (const char *key : {"RPM_Total", "RPM_Sensitiv", "Petrol_Point_1", "OBD_Gas_Pulse"})
            QVERIFY2(!value(key).isEmpty(), key);
    }

    // The Errors tab's hidden Load: only the error records and the snapshot of the chosen file
    // are taken, between two exchanges; the tab shows the file's error and values until the
    // next reply, and the ECU gets the second parameter block.
    void errorsTabLoadTakesTheFilesErrorRecords() {
        constexpr int GasPulseParam = 130;
        Program p(true);
        QVERIFY(p.connectedAndRead());
        QVERIFY(p.nextReplyShown());
        const int sensitivity = p.session->config().record().RPM_Sensitiv;
        const bool obdOn = p.session->config().record().OBD_ON;
        QVERIFY(QDir(p.dir.path()).mkpath(QStringLiteral("Config")));
        p.write(QStringLiteral("Config/Other.cfg"),
                "RPM_Sensitiv 12\r\nOBD_ON False\r\nOBD_Gas_Pulse 25\r\n"
                "OBD_Pressure_Low 520\r\nRPM_Total 1234\r\n"
                "OBD_Error_Mode 64\r\nOBD_Error_Injectors 0\r\n");
        // What the tab shows right after the load, before a reply replaces it.
        QString message;
        QString rpm;
        connect(&p.session->configFiles(), &ConfigFileService::errorRecordsLoaded, this, [&] {
            auto *label = p.child<QLabel>("Label_OBD_Pressure_Low_Msg");
            message = label->isHidden() ? QString() : label->text();
            rpm = p.child<QLabel>("Label_OBD_RPM_Data")->text();
        });
        auto *load = p.child<QPushButton>("Button_OBD_Load");
        QVERIFY(load && p.child<QPushButton>("Button_OBD_Save"));
        QVERIFY(load->isHidden() && p.child<QPushButton>("Button_OBD_Save")->isHidden());
        load->click();
        const auto dialogs =
            p.window->findChildren<QFileDialog *>(QStringLiteral("OpenDialog_Configuration"));
        QCOMPARE(dialogs.size(), 1);
        dialogs.first()->selectFile(p.dir.filePath(QStringLiteral("Config/Other.cfg")));
        static_cast<QDialog *>(dialogs.first())->accept(); // QFileDialog's own accept runs

        const Configuration_Class &record = p.session->config().record();
        QTRY_COMPARE_WITH_TIMEOUT(record.OBD_Gas_Pulse, 25, 5000);
        QCOMPARE(record.OBD_Pressure_Low, 520);
        QCOMPARE(record.RPM_Sensitiv, sensitivity);
        QCOMPARE(record.OBD_ON, obdOn);
        QCOMPARE(message, QStringLiteral("Error"));
        QCOMPARE(rpm, QStringLiteral("1234"));
        QTRY_COMPARE_WITH_TIMEOUT(p.ecu().parameter(GasPulseParam), QByteArray::fromHex("61a8"),
                                  10000); // 25 ms in µs
        // The ECU's next reply replaces the file's error.
        QTRY_VERIFY_WITH_TIMEOUT(p.child<QLabel>("Label_OBD_Pressure_Low_Msg")->isHidden(), 5000);
    }

    // Two windows opened, moved and resized, the program closed: the next run's connection
    // brings both back where they were.
    void indicatorWindowsComeBackAfterARestart() {
        QByteArray stored;
        {
            Program p(true);
            QVERIFY(p.connectedAndRead());
            QTest::mouseClick(p.general()->findChild<ValuePanel *>(QStringLiteral("Panel_GEN_RPM")),
                              Qt::LeftButton);
            QTRY_VERIFY(p.indicator(IndicatorWindows::Rpm));
            TForm_ICO *rpm = p.indicator(IndicatorWindows::Rpm);
            QVERIFY(rpm->isVisible());
            QVERIFY(rpm->windowFlags() & Qt::WindowStaysOnTopHint);
            QCOMPARE(rpm->windowTitle(), p.session->language().text(QStringLiteral("RPM")));
            QSignalSpy shown(&p.session->dashboard(), &DashboardChannel::liveDataShown);
            QVERIFY(shown.wait(5000));
            QCOMPARE(rpm->findChild<IndicatorText *>(QStringLiteral("Panel_ICO_Dig"))->text(),
                     QString::number(p.session->ecu().connection().liveData().data().rpm));
            p.session->dashboard().indicators().open(IndicatorWindows::Battery);
            TForm_ICO *battery = p.indicator(IndicatorWindows::Battery);
            QVERIFY(battery);
            rpm->setGeometry(40, 60, 320, 200);
            battery->setGeometry(400, 120, 180, 110);
            // A larger window draws larger digits.
            rpm->layOut();
            battery->layOut();
            QVERIFY(
                rpm->findChild<IndicatorText *>(QStringLiteral("Panel_ICO_Dig"))->pointSize() >
                battery->findChild<IndicatorText *>(QStringLiteral("Panel_ICO_Dig"))->pointSize());
            p.window->close(); // the settings write of F10
            stored = p.settingsLines("Form_ICO_");
        }
        // Window 1's keys first, then window 7's.
        QVERIFY(stored.indexOf("form_ico_flag_1 ") >= 0);
        QVERIFY(stored.indexOf("form_ico_flag_1 ") < stored.indexOf("form_ico_flag_7 "));

        Program next(true, stored);
        QVERIFY(!next.indicator(IndicatorWindows::Rpm)); // only after connecting
        QVERIFY(next.connectedAndRead());
        QTRY_VERIFY(next.indicator(IndicatorWindows::Rpm) &&
                    next.indicator(IndicatorWindows::Battery));
        QCOMPARE(next.indicator(IndicatorWindows::Rpm)->geometry(), QRect(40, 60, 320, 200));
        QCOMPARE(next.indicator(IndicatorWindows::Battery)->geometry(), QRect(400, 120, 180, 110));
        QVERIFY(!next.indicator(IndicatorWindows::Petrol));

        // Closing one takes its keys out of the file at once.
        next.indicator(IndicatorWindows::Battery)->close();
        QVERIFY(!next.settingsLines("Form_ICO_").contains("_7 "));
        QVERIFY(next.settingsLines("Form_ICO_").contains("form_ico_flag_1 "));
    }

    // A double click on a Calibration tab value opens its window (the speed panel opens the
    // petrol one); a double click on a correction grid opens the window of its live cell.
    void calibrationTabAndGridsOpenIndicatorWindows() {
        Program p(true);
        QVERIFY(p.connectedAndRead());
        p.window->selectPage(ConfigFileCommands::CalibrationPage);
        auto *values = p.window->findChild<CalibrationLivePanels *>();
        QVERIFY(values);
        const auto doubleClick = [&](const char *name) {
            auto *control = values->findChild<QWidget *>(QLatin1String(name));
            QVERIFY2(control, name);
            doubleClickOn(control, control->rect().center());
        };
        doubleClick("Label_CLB_RPM");
        doubleClick("Panel_CLB_Factor");
        doubleClick("Panel_CLB_Power");
        QCOMPARE(p.session->dashboard().indicators().openWindows(), (QList<int>{1, 7, 9}));
        doubleClick("Panel_CLB_RPM");
        QCOMPARE(p.session->dashboard().indicators().openWindows(), (QList<int>{1, 2, 7, 9}));
        QVERIFY(p.nextReplyShown());
        const LiveData &live = p.session->ecu().connection().liveData().data();
        QCOMPARE(p.indicatorText(1), QString::number(live.rpm));
        QCOMPARE(p.indicatorText(9),
                 QString::number(std::floor(live.gasFactor / 1.28) / 100.0, 'f', 2));

        p.window->selectPage(ConfigFileCommands::ConfigurationPage);
        p.window->findChild<ConfigurationTab *>()->Select_Section(
            CorrectionTablesPanel::FirstSection);
        auto *panel = p.window->findChild<CorrectionTablesPanel *>();
        QTableView *grid = panel->grid(CorrectionTable::Kind::Cor_Factor);
        QTRY_VERIFY(grid->isVisible() && grid->visualRect(grid->model()->index(2, 3)).isValid());
        doubleClickOn(grid->viewport(), grid->visualRect(grid->model()->index(2, 3)).center());
        QVERIFY(p.indicator(IndicatorWindows::FactorPressPetrol));
        QVERIFY(p.nextReplyShown());
        const CorrectionTable &factors =
            p.session->calibration().tables().table(CorrectionTable::Kind::Cor_Factor);
        QVERIFY(factors.liveRow() >= 0 && factors.liveColumn() >= 0);
        QCOMPARE(p.indicatorText(IndicatorWindows::FactorPressPetrol),
                 CorrectionTable::text(factors.value(factors.liveRow(), factors.liveColumn())));
        QCOMPARE(p.indicator(IndicatorWindows::FactorPressPetrol)->windowTitle(),
                 p.session->language().text(QStringLiteral("CFG_Option_Factor_Press_Petrol")));
    }

    // While the trace view shows a recorded trace, the windows follow its values (the second
    // temperature stays, the factor stays live); Clear All gives them back to the ECU.
    void indicatorWindowsFollowARecordedTrace() {
        Program p(true);
        QVERIFY(p.connectedAndRead());
        const QString trace = p.dir.filePath(QStringLiteral("drive.osc"));
        {
            QFile file(trace);
            QVERIFY(file.open(QIODevice::WriteOnly));
            for (int k = 0; k < 100; ++k) {
                TraceSample sample;
                sample.values[TraceSample::Rpm] = qint16(2000 + k);
                sample.values[TraceSample::Petrol] = qint16(700 + k);
                sample.values[TraceSample::Lambda] = 80;
                char bytes[TraceSample::Bytes];
                sample.writeTo(bytes);
                file.write(bytes, TraceSample::Bytes);
            }
        }
        IndicatorWindows &windows = p.session->dashboard().indicators();
        for (int n : {IndicatorWindows::Rpm, IndicatorWindows::Petrol, IndicatorWindows::TempAux2,
                      IndicatorWindows::Lambda, IndicatorWindows::GasFactor})
            windows.open(n);
        QVERIFY(p.nextReplyShown());
        const QString aux2 = p.indicatorText(IndicatorWindows::TempAux2);
        QVERIFY(!aux2.isEmpty());

        OscilloscopeModel &scope = p.session->scope().model();
        scope.fileChosen(trace);
        QVERIFY(!p.child<QPushButton>("Button_OSC_StartStop")->isEnabled());
        QCOMPARE(p.indicatorText(IndicatorWindows::Rpm), QStringLiteral("2000"));
        QCOMPARE(p.indicatorText(IndicatorWindows::Petrol), QStringLiteral("7.00"));
        QCOMPARE(p.indicatorText(IndicatorWindows::Lambda), QStringLiteral("0.80"));
        // The ECU goes on answering: the trace values stay, the factor follows the ECU.
        p.ecu().engine().setThrottle(60);
        QVERIFY(p.nextReplyShown());
        QVERIFY(p.nextReplyShown());
        QCOMPARE(p.indicatorText(IndicatorWindows::Petrol), QStringLiteral("7.00"));
        QCOMPARE(p.indicatorText(IndicatorWindows::TempAux2), aux2);
        const LiveData &live = p.session->ecu().connection().liveData().data();
        QCOMPARE(p.indicatorText(IndicatorWindows::GasFactor),
                 QString::number(std::floor(live.gasFactor / 1.28) / 100.0, 'f', 2));
        // Moving through the trace moves the windows with it.
        scope.setPosition(OscilloscopeModel::Slot1, 50);
        QCOMPARE(p.indicatorText(IndicatorWindows::Petrol), QStringLiteral("7.50"));
        QCOMPARE(p.indicatorText(IndicatorWindows::Rpm), QStringLiteral("2050"));

        scope.clearAll();
        QVERIFY(p.nextReplyShown());
        QCOMPARE(p.indicatorText(IndicatorWindows::Rpm), QString::number(live.rpm));
    }

    // The Calibration tab and the correction tables in the assembled window: a mouse drag and
    // a block step are one undo step each, the enrichment switch reshapes the map, and the
    // Calibration tab's Transmit puts map and tables into the ECU.
    void calibrationEditsUndoAndTransmit() {
        Program p(true);
        // Edits start once the connection's reads are done and the polling runs.
        QList<int> commands;
        EcuLink &link = p.session->ecu().link();
        connect(&link, &EcuLink::goodReply, p.window.get(),
                [&] { commands << quint8(link.ActiveRequest().at(1)); });
        QVERIFY(p.connectedAndRead());
        QVERIFY(QTest::qWaitFor(
            [&] {
                return commands.contains(ReadMapCommand) && commands.size() >= 2 &&
                       commands.last() == LiveCommand &&
                       commands.at(commands.size() - 2) == LiveCommand;
            },
            10000));
        CalibrationChannel &calibration = p.session->calibration();
        const CalibrationMap read = calibration.map().map();
        QCOMPARE(MapFrame::payload(read), p.ecu().map());

        p.window->setFocus();
        QTest::keyClick(p.window.get(), Qt::Key_F3);
        auto *image = p.window->findChild<MapPicture *>(QStringLiteral("Image_CLB"));
        const auto at = [&](int t, int f) { return image->widgetPointOf(t, f); };
        const int t5 = read.Petrol_Point[5];
        const int f5 = read.Factor_Point[5];
        QTest::mouseMove(image, at(t5, f5));
        QTest::mousePress(image, Qt::LeftButton, {}, at(t5, f5));
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(image, at(t5, f5 + step * 500));
        QTest::mouseRelease(image, Qt::LeftButton, {}, at(t5, f5 + 2000));
        const CalibrationMap dragged = calibration.map().map();
        QVERIFY(dragged.Factor_Point[5] > f5 + 1500);

        QTest::keyClick(p.window.get(), Qt::Key_F2);
        auto *panel = p.window->findChild<CorrectionTablesPanel *>();
        panel->showSection(CorrectionTablesPanel::FirstSection);
        CorrectionTable &factors = calibration.tables().table(CorrectionTable::Kind::Cor_Factor);
        const QVector<int> tablesRead = factors.values();
        QTableView *grid = panel->grid(CorrectionTable::Kind::Cor_Factor);
        grid->selectionModel()->select(QItemSelection(factors.index(0, 0), factors.index(2, 3)),
                                       QItemSelectionModel::ClearAndSelect);
        auto *editor = p.window->findChild<QLineEdit *>(QStringLiteral("Edit_CFG_Factors"));
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_Up);
        const QVector<int> stepped = factors.values();
        QCOMPARE(stepped.at(0), tablesRead.at(0) + 1);

        const auto undo = [&] { QTest::keyClick(p.window.get(), Qt::Key_Z, Qt::ControlModifier); };
        const auto redo = [&] { QTest::keyClick(p.window.get(), Qt::Key_Y, Qt::ControlModifier); };
        p.window->setFocus();
        undo();
        QCOMPARE(factors.values(), tablesRead);
        QCOMPARE(calibration.map().map(), dragged);
        undo();
        QCOMPARE(calibration.map().map(), read);
        redo();
        redo();
        QCOMPARE(calibration.map().map(), dragged);
        QCOMPARE(factors.values(), stepped);

        // The enrichment switch of the Configuration tab reshapes the map about the knee.
        p.session->config().model().set(&Configuration_Class::PI_Enrichment_MS, 12);
        QCOMPARE(calibration.map().map(), dragged); // the shape is off: a new time changes nothing
        auto *enrichment =
            p.window->findChild<QCheckBox *>(QStringLiteral("CheckBox_CFG_Enrichment_ON"));
        QVERIFY(enrichment);
        enrichment->click();
        QVERIFY(p.session->config().record().PI_Enrichment_ON);
        QVERIFY(calibration.map().Knik_Point() > 0);
        QVERIFY(calibration.map().map().Factor_Point[8] < CalibrationMap::Last); // about 0
        enrichment->click();
        QCOMPARE(calibration.map().map(), dragged);

        QTest::keyClick(p.window.get(), Qt::Key_F3);
        p.window->findChild<QPushButton *>(QStringLiteral("Button_CLB_Transmitt"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(p.ecu().map(), MapFrame::payload(dragged), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(p.ecu().correctionTables(), calibration.tables().payload(),
                                  10000);

        // The configuration's Default takes the map (it goes with the configuration) and the
        // tables back to their factory values.
        p.window->findChild<QPushButton *>(QStringLiteral("Button_CFG_Default"))->click();
        QCOMPARE(calibration.map().map(), CalibrationMap::defaults());
        QCOMPARE(factors.value(0, 0), CorrectionFactory::corFactor(0, 0));
        QVERIFY(calibration.tables().Tables_Modified());
    }

    void everyScriptCodeHasAHandler() {
        Program p(true);
        QCOMPARE(p.session->ecu().engine().unhandledCodes(), QList<int>());
        // Every part of the conversation is served: none is excused.
        QCOMPARE(p.session->ecu().engine().unservedCodes(), QList<int>());
    }
};

QTEST_MAIN(TestAssembledProgram)
#include "tst_assembled_program.moc"
