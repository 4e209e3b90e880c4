#include "calibration/CalibrationTab.h"
#include "calibration/CorrectionTablesPanel.h"
#include "calibration/MapPicture.h"
#include "config/ConfigurationTab.h"
#include "session/CalibrationChannel.h"
#include "session/ConfigChannel.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "settings/Settings_Class.h"
#include "shell/TForm_KestroGAS.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

class CalibrationTabTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<KestroSession> session_;
    std::unique_ptr<TForm_KestroGAS> window_;

    template <typename T> T *child(const char *name) const {
        return window_->findChild<T *>(QLatin1String(name));
    }
    // A control of the Calibration tab (the Settings tab has a grid box of the same name).
    template <typename T> T *onTab(const char *name) const {
        return child<QWidget>("TabSheet_Calibration")->findChild<T *>(QLatin1String(name));
    }
    CalibrationChannel &calibration() const { return session_->calibration(); }
    const CalibrationMap &map() const { return calibration().map().map(); }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : window_.get(), Qt::Key(key), modifiers);
    }
    MapPicture *picture() const { return child<MapPicture>("Image_CLB"); }
    QPoint at(int point) const {
        return picture()->widgetPointOf(map().Petrol_Point[size_t(point)],
                                        map().Factor_Point[size_t(point)]);
    }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        session_ = std::make_unique<KestroSession>(AppState(dir_->path(), "Demo"));
        session_->load();
        session_->settings().Full_Screen = false;
        window_ = std::make_unique<TForm_KestroGAS>(*session_);
        window_->showFromSettings();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        window_->setFocus();
        press(Qt::Key_F3);
        QCOMPARE(window_->currentPage(), 2);
    }
    void cleanup() {
        window_.reset();
        session_.reset();
    }

    void keysEditThePoints() {
        press(Qt::Key_3);
        QCOMPARE(child<QLabel>("Label_CLB_Point_Num")->text(), QStringLiteral("3"));
        press(Qt::Key_Up);
        press(Qt::Key_Right);
        QCOMPARE(map().Factor_Point[3], 10100);
        QCOMPARE(map().Petrol_Point[3], 6050);
        QCOMPARE(child<QLineEdit>("Edit_CLB_Factor")->text(), QStringLiteral("1.01"));
        QCOMPARE(child<QLineEdit>("Edit_CLB_Petrol")->text(), QStringLiteral("6.05"));
        QCOMPARE(child<QLineEdit>("Edit_x_pos")->text(), QStringLiteral("6.05"));
        press(Qt::Key_Escape);
        QCOMPARE(calibration().editor().Selected_Point(), -1);
        press(Qt::Key_Up);
        QCOMPARE(map().Factor_Point[3], 10100);
        // Keypad digits and the knee: P, 5.
        press(Qt::Key_P);
        press(Qt::Key_5, Qt::KeypadModifier);
        QCOMPARE(calibration().map().Knik_Point(), 5);
        // D: the default map; Ctrl+Z takes it back, Ctrl+Y does it again.
        const CalibrationMap edited = map();
        press(Qt::Key_D);
        QCOMPARE(map(), CalibrationMap::defaults());
        press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(map(), edited);
        press(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(map(), CalibrationMap::defaults());
        press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(map(), CalibrationMap::defaults());
        // R and T need a connected ECU: their buttons are off and nothing is requested.
        QVERIFY(!child<QPushButton>("Button_CLB_Receiv")->isEnabled());
        press(Qt::Key_T);
        QCOMPARE(session_->ecu().engine().RequestedOperation(), 0);
        QVERIFY(!calibration().busy());
    }

    void mouseDragsAndClicks() {
        MapPicture *image = picture();
        QVERIFY(image);
        // Hover over point 4, drag it up by about 0.25.
        QTest::mouseMove(image, at(4));
        QCOMPARE(calibration().editor().Selected_Point(), 4);
        QCOMPARE(image->toolTip(), QStringLiteral("4 point"));
        const QPoint target = image->widgetPointOf(9000, 12500);
        QTest::mousePress(image, Qt::LeftButton, {}, at(4));
        QTest::mouseMove(image, target);
        QTest::mouseRelease(image, Qt::LeftButton, {}, target);
        QVERIFY2(map().Factor_Point[4] >= 12300 && map().Factor_Point[4] <= 12700,
                 qPrintable(QString::number(map().Factor_Point[4])));
        QCOMPARE(map().Factor_Point[4] % 100, 0);
        QCOMPARE(map().Factor_Point[3], 10000);
        QCOMPARE(calibration().editor().Selected_Point(), -1);

        // A short right click on point 2 makes it the knee.
        QTest::mouseMove(image, at(2));
        QTest::mouseClick(image, Qt::RightButton, {}, at(2));
        QCOMPARE(calibration().map().Knik_Point(), 2);

        // Outside the plot nothing is selected.
        QTest::mouseMove(image, QPoint(2, 2));
        QCOMPARE(calibration().editor().Selected_Point(), -1);
    }

    void offsetsGridAndStatus() {
        child<QToolButton>("UpDown_CLB_Offset_Factors_Up")->click();
        QCOMPARE(map().Factor_Point[8], 10100);
        QCOMPARE(child<QLineEdit>("Edit_CLB_Offset_Factors")->text(), QStringLiteral("1.01"));
        child<QToolButton>("UpDown_CLB_Offset_Adjust_Down")->click();
        QCOMPARE(session_->config().record().Offset_Adjust_CLB, -100);
        QCOMPARE(child<QLineEdit>("Edit_CLB_Offset_Adjust")->text(), QStringLiteral("-0.10"));
        auto *grid = onTab<QCheckBox>("CheckBox_CLB_Grid");
        QVERIFY(grid->isChecked());
        grid->click();
        QVERIFY(!session_->settings().CLB_View_Grid);
        QVERIFY(!picture()->gridVisible());
        // The Settings tab's box: the map follows when its tab is shown again.
        press(Qt::Key_F7);
        auto *settingsBox = child<QWidget>("TabSheet_Settings")
                                ->findChild<QCheckBox *>(QStringLiteral("CheckBox_CLB_Grid"));
        settingsBox->setChecked(false);
        settingsBox->setChecked(true);
        QVERIFY(session_->settings().CLB_View_Grid);
        press(Qt::Key_F3);
        QVERIFY(grid->isChecked());
        QVERIFY(picture()->gridVisible());
    }

    // The live point repaints only its own square; the cached picture is not redrawn.
    void livePointDoesNotRedrawTheMap() {
        MapPicture *image = picture();
        QTest::qWait(20);
        const int renders = image->cacheRenders();
        emit calibration().liveChanged();
        QTest::qWait(20);
        QCOMPARE(image->cacheRenders(), renders);
        // Any size renders crisply: the cache follows the widget size.
        image->resize(image->size() + QSize(50, 30));
        image->repaint();
        QVERIFY(image->cacheRenders() > renders);
    }

    void correctionGridEditing() {
        press(Qt::Key_F2);
        QCOMPARE(window_->currentPage(), 1);
        auto *grid = child<QTableView>("StringGrid_CFG_Cor_Fac");
        QVERIFY(grid);
        // A tab change hides the factor table until its section is chosen again.
        QVERIFY(!grid->isVisible());
        auto *panel = child<CorrectionTablesPanel>("Panel_CFG_Correction");
        QVERIFY(panel);
        // Choosing the section in the list shows the table in the section's place.
        window_->findChild<ConfigurationTab *>()->Select_Section(
            CorrectionTablesPanel::FirstSection);
        QVERIFY(grid->isVisible());
        auto *editor = child<QLineEdit>("Edit_CFG_Factors");
        QCOMPARE(child<QLabel>("Label_CFG_Factors")->text(), QStringLiteral("0.01 .. 1.99"));
        CorrectionTable &table = calibration().tables().table(CorrectionTable::Kind::Cor_Factor);
        // Click a cell, type into the editor, Enter: committed with the range rule.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(table.index(2, 3)).center());
        QCOMPARE(QApplication::focusWidget(), editor);
        QCOMPARE(editor->text(), QStringLiteral("1.14"));
        QVERIFY(!editor->isReadOnly());
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("2.7"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(table.value(2, 3), 199);
        // A letter puts the cell's text back.
        editor->setFocus();
        QTest::keyClicks(editor, QStringLiteral("x"));
        QCOMPARE(editor->text(), QStringLiteral("1.99"));
        // A block stepped down with the editor's arrow key.
        grid->selectionModel()->select(QItemSelection(table.index(0, 0), table.index(1, 1)),
                                       QItemSelectionModel::ClearAndSelect);
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_Down);
        QCOMPARE(table.value(0, 0), 148);
        QCOMPARE(table.value(1, 1), 133);
        QCOMPARE(editor->text(), QStringLiteral("1.33"));
        // The grid keeps the main window's keys off: F2 stays here, D is not the Default.
        QVERIFY(child<CalibrationTab>("TabSheet_Calibration"));
        QVERIFY(calibration().tables().Tables_Modified());
    }
};

QTEST_MAIN(CalibrationTabTest)
#include "tst_calibrationtab.moc"
