/*
 * Feeds the oscilloscope tab with made-up samples and checks that its widgets, picture, files and
 * settings agree. Each test gets a new folder, session and tab from init(), and cleanup() takes
 * them down in reverse order. Data goes straight into the model owned by the session, and the tab
 * has to follow; user actions are played as clicks and keys on widgets found by name. Where a
 * dialog or a later event is involved, the tests poll with a time limit.
 */
#include "EngineModel.h"
#include "link/LiveData.h"
#include "scope/Form_TG_Drive.h"
#include "scope/OscFileWriter.h"
#include "scope/OscilloscopeTab.h"
#include "scope/TracePicture.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "session/ScopeChannel.h"
#include "settings/Settings_Class.h"
#include "shell/TForm_KestroGAS.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Only the rpm depends on k, rising by 40 a sample, so the number on screen tells which sample is
// shown: k = 10 gives 2400. The other values stay constant and give flat curves.
LiveData live(int k) {
    LiveData d;
    d.rpm = 2000 + 40 * k;
    d.gasAvg10 = 900;
    d.petrolAvg10 = 800;
    d.aux1Temp = 700;
    d.pressure = 120;
    d.supplyVolt = 1380;
    d.lambdaVolt = 45;
    return d;
}

// Built through fromLiveData(), so the files written by the tests hold the same values that live
// data would give.
QList<TraceSample> samples(int count) {
    QList<TraceSample> out;
    for (int k = 0; k < count; ++k)
        out.append(TraceSample::fromLiveData(live(k)));
    return out;
}

// A minute of the simulated engine's demonstration drive, one sample every 100 ms.
QList<TraceSample> simulatedDrive(quint32 seed, int gasFactor) {
    EngineModel engine(seed);
    engine.setAutoDrive(true);
    engine.setGas(0x0F, gasFactor);
    QList<TraceSample> out;
    for (int k = 0; k < 600; ++k) {
        engine.step(100);
        int petrol = 0, gas = 0;
        // The four cylinders are summed in int and divided by 40 below, which is the mean divided
        // by ten. Four times 9000 is 36000 and gives 900; the sum would not fit a qint16, but the
        // result does.
        for (int c = 1; c <= 4; ++c) {
            petrol += engine.petrolTime(c);
            gas += engine.gasTime(c);
        }
        TraceSample s;
        // The values are placed by position, so their order has to match the channel numbers of
        // TraceSample; swapping two would put data on the wrong curve. The fifth channel stays at
        // 0.
        s.values = {qint16(engine.rpm()),
                    qint16(gas / 40),
                    qint16(petrol / 40),
                    qint16(engine.reducerTemp()),
                    0,
                    qint16(engine.pressure()),
                    qint16(engine.batteryCentivolts()),
                    qint16(engine.lambdaCentivolts())};
        out.append(s);
    }
    return out;
}

// The lookup is repeated on each poll, since the dialog may be created only after the click has
// been handled. The result is null when no child of that name and type was found by the end of the
// wait.
template <typename D> D *waitForDialog(QWidget *root, const char *name) {
    D *found = nullptr;
    (void)QTest::qWaitFor([&] {
        found = root->findChild<D *>(QLatin1String(name));
        return found && found->isVisible();
    });
    return found;
}

} // namespace

class TestOscilloscopeTab : public QObject {
    Q_OBJECT
private:
    // Each of these three depends on the one before it: the session works in the folder, and the
    // tab refers to the session.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<KestroSession> session_;
    std::unique_ptr<OscilloscopeTab> tab_;

    // A missing widget is named in the log before null is returned, so a failure that follows can
    // be traced to the object name.
    template <typename T> T *child(const char *name) const {
        T *found = tab_->findChild<T *>(QLatin1String(name));
        if (!found)
            qWarning("no %s", name);
        return found;
    }
    // Reaches the model through the session and not through the tab, so it also works after the
    // tab has been dropped.
    OscilloscopeModel &model() { return session_->scope().model(); }

private slots:
    void init();
    void cleanup();
    void startShowsTheLiveTrace();
    void recordAsksAboutAnExistingFile();
    void fromFileFillsTheActiveSlot();
    void cursorAndCsvExport();
    void viewControlsChangeTheSettings();
    void testDriveWindowStaysOnTop();
    void hotKeysOnTheMainWindow();
    void screenshot();
};

void TestOscilloscopeTab::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    session_ = std::make_unique<KestroSession>(AppState(dir_->path(), "Demo"));
    tab_ = std::make_unique<OscilloscopeTab>(*session_);
    tab_->resize(OscilloscopeTab::DesignSize);
    tab_->show();
    // Mouse input and painting need a window that is really on screen. When a check in init()
    // fails, Qt Test skips the test function.
    QVERIFY(QTest::qWaitForWindowExposed(tab_.get()));
    // Start needs a connected ECU.
    QVERIFY(!child<QPushButton>("Button_OSC_StartStop")->isEnabled());
    // This request alone enables the button; no link has to be opened for it.
    session_->ecu().requestEcuControls(true);
    QTRY_VERIFY(child<QPushButton>("Button_OSC_StartStop")->isEnabled());
}

// Resetting an empty pointer does nothing, which matters after hotKeysOnTheMainWindow(), where the
// tab is already gone.
void TestOscilloscopeTab::cleanup() {
    tab_.reset();
    session_.reset();
    dir_.reset();
}

void TestOscilloscopeTab::startShowsTheLiveTrace() {
    auto *start = child<QPushButton>("Button_OSC_StartStop");
    auto *record = child<QPushButton>("Button_OSC_Record");
    QCOMPARE(start->text(), QString("Start"));
    // Before Start the edits show the live values.
    model().onLiveData(live(0), true);
    // The fields scale their values differently: the rpm is shown as it is, a gas value of 900
    // becomes 9.00 and a temperature of 700 becomes 70.0.
    QCOMPARE(child<QLineEdit>("Edit_OSC_RPM")->text(), QString("2000"));
    QCOMPARE(child<QLineEdit>("Edit_OSC_Gas")->text(), QString("9.00"));
    QCOMPARE(child<QLineEdit>("Edit_OSC_TempAUX1")->text(), QString("70.0"));
    QTest::mouseClick(start, Qt::LeftButton);
    QVERIFY(start->isChecked());
    QCOMPARE(start->text(), QString("Stop"));
    // Without a chosen record file the button is off while the trace runs. Once a file is chosen
    // it stays on, as recordAsksAboutAnExistingFile() checks.
    QVERIFY(!record->isEnabled());

    TracePicture *picture = tab_->picture();
    // The first frame has to be drawn before the counter is saved; otherwise that drawing would be
    // taken for an effect of the samples.
    QTRY_VERIFY(picture->frameRenders() > 0);
    const int frames = picture->frameRenders();
    for (int k = 0; k < 60; ++k)
        model().onLiveData(live(k), true);
    // Live samples draw the curves only; the frame stays cached.
    QImage image = picture->grab().toImage();
    // grab() has just painted the picture with all sixty samples, so an unchanged counter shows
    // that the frame was not drawn again.
    QCOMPARE(picture->frameRenders(), frames);
    // The gas curve (green) runs at 9 ms of 32: y = 270 - 75 = 195 + plot top 20.
    const double sx = double(picture->width()) / TraceScale::DesignSize.width();
    const double sy = double(picture->height()) / model().scale().pictureHeight();
    const QColor gas = image.pixelColor(int((55 + 100) * sx), int((20 + 195) * sy));
    // Limits are used instead of an exact colour, since smoothing and scaling can blend the line
    // with its surroundings. On failure the message names the colour found.
    QVERIFY2(gas.green() > 100 && gas.red() < 100 && gas.blue() < 100, qPrintable(gas.name()));

    QTest::mouseClick(start, Qt::LeftButton);
    QVERIFY(!start->isChecked());
    QVERIFY(record->isEnabled());
    // The window counts one sample fewer than the sixty fed since Start.
    QCOMPARE(model().window().count(), 59);
}

void TestOscilloscopeTab::recordAsksAboutAnExistingFile() {
    // The file already holds three samples, which is what makes the tab ask and what the size
    // check at the end counts on.
    const QString path = dir_->filePath("drive.osc");
    QCOMPARE(OscFileWriter::write(path, samples(3), OscFileWriter::Mode::Replace).status,
             OscFileWriter::Status::Written);
    QTest::mouseClick(child<QPushButton>("Button_OSC_Record"), Qt::LeftButton);
    auto *dialog = waitForDialog<QFileDialog>(tab_.get(), "SaveDialog_OSC");
    QVERIFY(dialog);
    // A native dialog could not be operated through selectFile() and accept() as done below.
    QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
    dialog->selectFile(path);
    // accept() is protected in QFileDialog, so it is invoked by name. The result tells whether the
    // call could be made.
    QVERIFY(QMetaObject::invokeMethod(dialog, "accept"));
    auto *question = waitForDialog<QMessageBox>(tab_.get(), "MessageBox_OSC_File_Exists");
    QVERIFY(question);
    QCOMPARE(question->text(),
             QString("File Exist. (Yes - create new file, No - save in old file)"));
    // No keeps the old samples and adds the new ones behind them. The file name then appears
    // without its extension in the field but with it in the settings.
    QTest::mouseClick(question->button(QMessageBox::No), Qt::LeftButton);
    QTRY_COMPARE(model().recordPath(), path);
    QCOMPARE(child<QLineEdit>("Edit_OSC_FileName_1")->text(), QString("drive"));
    QCOMPARE(session_->settings().OSC_File_Name, QString("drive.osc"));

    auto *start = child<QPushButton>("Button_OSC_StartStop");
    QTest::mouseClick(start, Qt::LeftButton);
    auto *rec = child<QLabel>("Label_OSC_Record");
    QVERIFY(rec->isVisible());
    for (int k = 0; k < 100; ++k)
        model().onLiveData(live(k), true);
    QVERIFY(rec->styleSheet().contains("#00ff00"));
    QVERIFY(child<QPushButton>("Button_OSC_Record")->isEnabled());
    QTest::mouseClick(start, Qt::LeftButton);
    // The three old samples and the hundred new ones make 103, each with eight values of two
    // bytes: 103 * 16 = 1648. The check also requires that Stop has written out everything.
    QCOMPARE(QFileInfo(path).size(), 103 * 16);
}

void TestOscilloscopeTab::fromFileFillsTheActiveSlot() {
    const QString path = dir_->filePath("before.osc");
    QCOMPARE(OscFileWriter::write(path, samples(400), OscFileWriter::Mode::Replace).status,
             OscFileWriter::Status::Written);
    QTest::mouseClick(child<QPushButton>("Button_OSC_FromFile"), Qt::LeftButton);
    auto *dialog = waitForDialog<QFileDialog>(tab_.get(), "OpenDialog_OSC");
    QVERIFY(dialog);
    dialog->selectFile(path);
    QVERIFY(QMetaObject::invokeMethod(dialog, "accept"));
    auto *name1 = child<QLineEdit>("Edit_OSC_FileName_1");
    // The file lands in slot 1 although no slot was clicked, so that is the active one at the
    // start.
    QTRY_COMPARE(name1->text(), QString("before"));
    QVERIFY(name1->styleSheet().contains("#00ff00"));
    auto *track = child<QSlider>("TrackBar_OSC_1");
    QVERIFY(track->isEnabled());
    QCOMPARE(track->maximum(), 400);
    QVERIFY(!child<QSlider>("TrackBar_OSC_2")->isEnabled());
    // A loaded file blocks Start until Clear has emptied the slots, which is checked at the end.
    QVERIFY(!child<QPushButton>("Button_OSC_StartStop")->isEnabled());
    QCOMPARE(child<QLineEdit>("Edit_OSC_RPM")->text(), QString("2000"));
    // Moving the track bar shows the sample at that position: at 10 the rpm is 2000 + 10 * 40 =
    // 2400. The spin box and the bar share this position, so one step up moves the bar to 11.
    track->setValue(10);
    QCOMPARE(model().slot(1).position, 10);
    QCOMPARE(child<QLineEdit>("Edit_OSC_RPM")->text(), QString("2400"));
    child<QSpinBox>("UpDown_OSC_FromFile_1")->stepUp();
    QCOMPARE(track->value(), 11);

    // Slot 2: click its name, load the same file; "Both" becomes available.
    QTest::mouseClick(child<QLineEdit>("Edit_OSC_FileName_2"), Qt::LeftButton);
    QCOMPARE(model().activeSlot(), 2);
    // The dialog was covered above, so the path is given to the model directly; it goes to the
    // slot made active by the click.
    model().fileChosen(path);
    QVERIFY(child<QCheckBox>("CheckBox_OSC_File_Both")->isEnabled());
    QTest::mouseClick(child<QLabel>("Label_OSC_File_Both"), Qt::LeftButton);
    QVERIFY(model().both());
    // The labels act for their check boxes, and the change has to reach the settings at once.
    QTest::mouseClick(child<QLabel>("Label_OSC_Lambda"), Qt::LeftButton);
    QVERIFY(!child<QCheckBox>("CheckBox_OSC_Lambda")->isChecked());
    QVERIFY(!session_->settings().OSC_View_Lambda);

    QTest::mouseClick(child<QPushButton>("Button_OSC_Clear"), Qt::LeftButton);
    QVERIFY(name1->text().isEmpty());
    QVERIFY(!track->isEnabled());
    QVERIFY(child<QPushButton>("Button_OSC_StartStop")->isEnabled());
    QVERIFY(!child<QCheckBox>("CheckBox_OSC_File_Both")->isEnabled());
}

// The mouse over the picture reads the samples under it; Export CSV writes the loaded file.
void TestOscilloscopeTab::cursorAndCsvExport() {
    auto *exportButton = child<QPushButton>("Button_OSC_Export_CSV");
    QVERIFY(!exportButton->isEnabled());
    const QString path = dir_->filePath("drive.osc");
    QCOMPARE(OscFileWriter::write(path, samples(300), OscFileWriter::Mode::Replace).status,
             OscFileWriter::Status::Written);
    model().fileChosen(path);
    QTRY_VERIFY(exportButton->isEnabled());

    TracePicture *picture = tab_->picture();
    const TraceScale &scale = model().scale();
    const qreal sx = qreal(picture->width()) / TraceScale::DesignSize.width();
    // xOf() counts from the left edge of the plot in design units, so the edge is added before
    // scaling. Rounding picks the nearest pixel, which has to map back to sample 10.
    const int x = qRound((TraceScale::PlotLeft + scale.xOf(10)) * sx);
    QTest::mouseMove(picture, QPoint(x, picture->height() / 2));
    QTRY_COMPARE(model().cursor().sample, 10);
    const TraceCursor::Reading reading = model().cursor().readings.first();
    // With the track bar at 0 the window begins at sample 1 of the file, so entry 10 of the window
    // is sample 11. At 100 ms a sample that is 1.1 seconds.
    QCOMPARE(reading.seconds, 1.1); // the window starts after the track bar's sample
    QCOMPARE(reading.values[TraceSample::ChGas], QString("9.00"));

    QTest::mouseClick(exportButton, Qt::LeftButton);
    auto *dialog = waitForDialog<QFileDialog>(tab_.get(), "SaveDialog_OSC_CSV");
    QVERIFY(dialog);
    const QString csv = dir_->filePath("drive.csv");
    // The signal stands for the user's choice. The table is opened right afterwards, so the export
    // has to be finished when the call returns.
    emit dialog->fileSelected(csv);
    QFile table(csv);
    QVERIFY(table.open(QIODevice::ReadOnly));
    // One heading line and 300 samples, each ended by a line break, give 301.
    QCOMPARE(table.readAll().count('\n'), 1 + 300);
}

void TestOscilloscopeTab::viewControlsChangeTheSettings() {
    Settings_Class &settings = session_->settings();
    TracePicture *picture = tab_->picture();
    // Painting once gives a starting count. Unlike live samples, the view changes below have to
    // make the frame be drawn again.
    picture->grab();
    const int frames = picture->frameRenders();
    child<QSpinBox>("UpDown_OSC_Scale_RPM")->setValue(4000);
    QCOMPARE(settings.OSC_Max_RPM, 4000);
    // The field shows hundredths, and the odd last digit proves that none is lost.
    child<QSpinBox>("UpDown_OSC_Scale_Bar")->setValue(1601);
    QCOMPARE(child<QLineEdit>("Edit_OSC_Scale_Bar")->text(), QString("16.01"));
    child<QSlider>("TrackBar_OSC_Step_Grid")->setValue(1);
    QCOMPARE(settings.OSC_Step_Grid, 1);
    QCOMPARE(child<QLineEdit>("Edit_OSC_One_Pixel")->text(), QString("0.1"));
    auto *degreeVolt = child<QSlider>("TrackBar_OSC_Degree_Volt");
    QCOMPARE(degreeVolt->maximum(), 17);
    // The setting is not the raw slider position: 2 on a bar that ends at 17 is stored as 16.
    degreeVolt->setValue(2);
    QCOMPARE(settings.OSC_Degree_Volt_Pos, 16);
    child<QCheckBox>("CheckBox_OSC_View_Grid")->click();
    QVERIFY(!settings.OSC_View_Grid);
    // Several fields at once reach the settings whole.
    TraceViewSettings view = model().view();
    view.stepGrid = 6;
    view.maxMls = 16;
    view.visible.fill(true);
    model().setView(view);
    QCOMPARE(model().view(), view);
    // The view is rebuilt from the settings alone, which shows that no field stayed behind in the
    // model.
    QCOMPARE(TraceViewSettings::fromSettings(settings, model().scale().rows()), view);
    picture->grab();
    QVERIFY(picture->frameRenders() > frames);
}

void TestOscilloscopeTab::testDriveWindowStaysOnTop() {
    QTest::mouseClick(child<QPushButton>("Button_OSC_Test_Drive"), Qt::LeftButton);
    // The window is looked up below the top level window and may appear late, so the lookup is
    // part of the polled condition.
    Form_TG_Drive *drive = nullptr;
    QTRY_VERIFY((drive = tab_->window()->findChild<Form_TG_Drive *>("Form_TG_Drive")) &&
                drive->isVisible());
    QVERIFY(drive->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(drive->windowTitle(), QString("Test drive"));
    auto *rpmFrom = drive->findChild<QSpinBox *>("SpinEdit_Drive_RPM_From");
    auto *rpmTo = drive->findChild<QSpinBox *>("SpinEdit_Drive_RPM_To");
    // The upper limit has to stay above the lower one: with From at 3900, To stands at 4100.
    rpmFrom->setValue(3900);
    QCOMPARE(rpmTo->value(), 4100);
    // Set stays off until one of the modes is chosen, and the speed field stays off until Set has
    // been pressed.
    QVERIFY(!drive->findChild<QPushButton *>("Button_Drive_Set")->isEnabled());
    drive->findChild<QRadioButton *>("RadioButton_Drive_Speed")->click();
    QVERIFY(drive->findChild<QPushButton *>("Button_Drive_Set")->isEnabled());
    QVERIFY(!drive->findChild<QSpinBox *>("SpinEdit_Drive_Speed_To")->isEnabled());
    drive->model().onRpm(2400);
    QCOMPARE(drive->findChild<QLabel *>("Label_Drive_RPM_Current")->text(), QString("2400"));
    // Set takes the current rpm, 2400, as the new lower limit and replaces the 4100 in the upper
    // one by 4000.
    QTest::mouseClick(drive->findChild<QPushButton *>("Button_Drive_Set"), Qt::LeftButton);
    QVERIFY(drive->findChild<QSpinBox *>("SpinEdit_Drive_Speed_To")->isEnabled());
    QCOMPARE(rpmFrom->value(), 2400);
    QCOMPARE(rpmTo->value(), 4000);
    drive->close();
}

void TestOscilloscopeTab::hotKeysOnTheMainWindow() {
    // The main window brings its own oscilloscope page on the same session, so the separate tab is
    // removed first.
    tab_.reset();
    session_->settings().Full_Screen = false;
    // As a local, the window is gone before cleanup() resets the session it refers to.
    TForm_KestroGAS window(*session_);
    window.showFromSettings();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The focus is asked for at each press, since changing the page can move it. Keys go to the
    // window itself when no widget has the focus.
    const auto press = [&window](Qt::Key key) {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &window, key);
    };
    // Pages count from 0, so F4 leads to the fourth one.
    press(Qt::Key_F4);
    QCOMPARE(window.currentPage(), 3);
    auto *start = window.findChild<QPushButton *>("Button_OSC_StartStop");
    session_->ecu().requestEcuControls(true);
    window.EnableEcuControls(true); // as the window wiring does
    QTRY_VERIFY(start->isEnabled());
    // The same key starts and stops. Button and model are both checked, so a key that only changed
    // the look of the button would fail.
    press(Qt::Key_S);
    QVERIFY(start->isChecked());
    QVERIFY(model().startDown());
    press(Qt::Key_S);
    QVERIFY(!model().startDown());
}

void TestOscilloscopeTab::screenshot() {
    // Runs only when the variable names a folder. It makes a picture to look at and compares no
    // pixels.
    const QString dir = qEnvironmentVariable("KESTRO_SCREENSHOT_DIR");
    if (dir.isEmpty())
        QSKIP("KESTRO_SCREENSHOT_DIR not set");
    const QString before = dir_->filePath("before.osc");
    const QString after = dir_->filePath("after.osc");
    // The two files use different seeds and gas factors, so their curves can be told apart in the
    // picture.
    QCOMPARE(
        OscFileWriter::write(before, simulatedDrive(1, 12000), OscFileWriter::Mode::Replace).status,
        OscFileWriter::Status::Written);
    QCOMPARE(
        OscFileWriter::write(after, simulatedDrive(2, 13000), OscFileWriter::Mode::Replace).status,
        OscFileWriter::Status::Written);
    TraceViewSettings view = model().view();
    view.stepGrid = 6;
    view.visible[TraceSample::ChRpm] = true;
    model().applyView(view, true);
    model().fileChosen(before);
    // A chosen file goes to the active slot, so slot 2 is selected before the second file. Going
    // back to slot 1 makes it the active one in the picture.
    model().selectSlot(2);
    model().fileChosen(after);
    model().selectSlot(1);
    // The size is multiplied by 5 before it is divided by 4, which gives 1.25 times the design
    // size; 5 / 4 worked out first in integers would be 1.
    tab_->resize(OscilloscopeTab::DesignSize * 5 / 4);
    // Gives the event loop time for layout and painting at the new size before the tab is
    // captured.
    QTest::qWait(50);
    // save() returns false when the picture cannot be written, for example when the folder does
    // not exist.
    QVERIFY(tab_->grab().save(dir + "/oscilloscope-tab.png"));
}

QTEST_MAIN(TestOscilloscopeTab)
#include "tst_oscilloscopetab.moc"
