#include "AssembledProgram.h"
#include "EcuSimulator.h"
#include "SimConsole.h"
#include "TrueFactorCurve.h"
#include "autocal/AutoCalibration.h"
#include "compare/CompareWindow.h"
#include "config/Catalogues.h"
#include "config/ConfigHistory.h"
#include "config/ConfigModel.h"
#include "config/ParamCodec.h"
#include "link/EcuConnection.h"
#include "link/EcuLink.h"
#include "session/AutoCalibrationChannel.h"
#include "session/CalibrationChannel.h"
#include "session/CompareChannel.h"
#include "session/ConfigChannel.h"
#include "session/ConfigFileService.h"
#include "session/ConfigTransferStatus.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "settings/Settings_Class.h"
#include "shell/TForm_KestroGAS.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int ConfigurationPage = 1;
// Three values another workshop changed, each carried by a parameter of its own.
const QList<std::pair<QString, int>> Changed{
    {QStringLiteral("RPM_Sensitiv"), 70},
    {QStringLiteral("PG_RPM"), 73},
    {QStringLiteral("PG_PressInject"), 72},
};

// The real session and main window against a simulated 4-cylinder ECU with firmware 4.30,
// whose car number names the client file CAR1.cfg the program saved.
struct Program : AssembledProgram {
    Program() {
        EcuIdentity identity = EcuIdentity::forModel(4);
        identity.firmwareVersion = QStringLiteral("4.30");
        identity.firmwareDate = QStringLiteral("2022.03.14");
        ecu().setIdentity(identity);
        ecu().setCylinders(4);
        start();
    }
    // The connect conversation's read of the whole configuration has ended.
    bool connectionReadEnded() {
        return QTest::qWaitFor([this] { return session->compare().ecu().has_value(); }, 20000);
    }
    QString clientFile() const {
        return QDir(session->settings().CFG_File_Path).filePath(QStringLiteral("CAR1.cfg"));
    }
    // The installer names the car and transmits: the ECU holds the car number, the folder
    // the client file.
    bool carSaved() {
        window->selectPage(ConfigurationPage);
        auto *edit = child<QLineEdit>("Edit_CFG_Car_Num");
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("CAR1"));
        child<QPushButton>("Button_CFG_Transmitt")->click();
        return QTest::qWaitFor(
            [this] {
                return QFile::exists(clientFile()) && ecu().carNumber().startsWith("CAR1") &&
                       !session->config().transferStatus().busy();
            },
            20000);
    }
    // Another workshop's edits on the ECU, through its console.
    void changeOnEcu() {
        Configuration_Class c = session->config().record();
        c.RPM_Sensitiv += 100;
        c.PG_RPM += 500;
        c.PG_PressInject += 100;
        Catalogues catalogues = session->config().catalogues();
        ParamCodec codec(c, catalogues);
        SimConsole console(ecu());
        for (const auto &[key, code] : Changed) {
            const ParamEntry e = codec.Build_Param(code);
            QCOMPARE(console.execute(QStringLiteral("param %1 %2 %3").arg(code).arg(e.a).arg(e.b)),
                     QStringLiteral("ok"));
        }
    }
    CompareWindow *compareWindow() const { return child<CompareWindow>("Form_Compare"); }
    QStringList differingKeys() const {
        QStringList keys;
        for (const ConfigDifference &d : compareWindow()->rows()) {
            if (d.state == ConfigDifference::State::Differs)
                keys << d.key;
        }
        keys.sort();
        return keys;
    }
    static QStringList changedKeys() {
        QStringList keys;
        for (const auto &[key, code] : Changed)
            keys << key;
        keys.sort();
        return keys;
    }
};

// A car whose map the auto-calibration moves: the simulator's clock advances one cycle per
// exchange, so the run sees real pace while the test takes seconds.
struct CalibratedCar : AssembledProgram {
    static constexpr int CycleMs = 160; // Reply_Delay 1 + Delay_Compensation 159
    CalibratedCar() {
        ecu().setIdentity(EcuIdentity::forModel(4));
        TrueFactorCurve::sloped(13000, 11000).applyTo(ecu().engine());
        simulator.setClockRunning(false);
        start("Reply_Delay 1\r\nDelay_Compensation 159\r\n");
        QObject::connect(&session->ecu().link(), &EcuLink::receiveEventHandled, window.get(),
                         [this] { ecu().advance(CycleMs); });
    }
    // The file saved as at when, with its history copy.
    bool savedAt(const QDateTime &when) {
        ConfigFileService &files = session->configFiles();
        files.file().setClock([when] { return when; });
        const QString path =
            QDir(session->settings().CFG_File_Path).filePath(QStringLiteral("CAR2.cfg"));
        files.saveChosen(path);
        return QTest::qWaitFor(
            [&] {
                return QFile::exists(ConfigHistory::copyPath(session->settings().CFG_File_Path,
                                                             QStringLiteral("CAR2.cfg"), when));
            },
            10000);
    }
    bool calibrated() {
        AutoCalibration &run = session->autoCalibration().run();
        window->selectPage(4);
        window->findChild<QPushButton *>(QStringLiteral("Button_ACB_StartStop"))->click();
        if (!run.running())
            return false;
        QElapsedTimer clock;
        clock.start();
        while (run.running()) {
            QSignalSpy exchange(&session->ecu().link(), &EcuLink::receiveEventHandled);
            if (clock.elapsed() > 90000 || !exchange.wait(5000))
                return false;
        }
        return true;
    }
};

} // namespace

// The ECU against the program and against its client file, through the running program.
class TestCompareAssembled : public QObject {
    Q_OBJECT
private slots:
    void ecuChangesAreListedAndTakenOneByOne() {
        Program p;
        QVERIFY(p.connectedAndRead());
        QVERIFY(p.connectionReadEnded());
        QVERIFY(p.carSaved());
        p.changeOnEcu();

        // A fresh read lists exactly the three, and the program's data stays as it was.
        const Configuration_Class before = p.session->config().record();
        p.child<QPushButton>("Button_CFG_Compare")->click();
        CompareWindow *window = p.compareWindow();
        QVERIFY(window && window->isVisible());
        QSignalSpy read(&p.session->compare(), &CompareChannel::ecuReadFinished);
        window->findChild<QPushButton *>(QStringLiteral("Button_CMP_Read_Ecu"))->click();
        QVERIFY(read.wait(20000));
        QCOMPARE(read.first().first().toString(), QString());
        QVERIFY(p.session->config().record() == before);
        QCOMPARE(p.differingKeys(), Program::changedKeys());
        QCOMPARE(
            window->findChild<QTableWidget *>(QStringLiteral("TableWidget_CMP_Rows"))->rowCount(),
            3);

        // The list for the job card.
        QTemporaryDir out;
        const QString csv = out.filePath(QStringLiteral("diff.csv"));
        QVERIFY(window->exportTo(csv));
        QFile exported(csv);
        QVERIFY(exported.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = exported.readAll().trimmed().split('\n');
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines.first().startsWith("Section,Field,Unit,Program,ECU"));

        // Take from the ECU for one: only that field changes in the program.
        const ConfigSnapshot program = p.session->compare().program();
        int pgRpm = -1;
        for (int i = 0; i < window->rows().size(); ++i) {
            if (window->rows().at(i).key == QLatin1String("PG_RPM"))
                pgRpm = i;
        }
        window->take({pgRpm}, false);
        const QList<ConfigDifference> changed =
            p.session->compare().compare(program, p.session->compare().program());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().key, QStringLiteral("PG_RPM"));
        QCOMPARE(p.session->config().record().PG_RPM, p.session->compare().ecu()->record.PG_RPM);
        QCOMPARE(window->rows().size(), 2);

        // Connecting again: the status line says the ECU differs from the client file.
        EcuConnection &connection = p.session->ecu().connection();
        QSignalSpy connected(&connection, &EcuConnection::connectedChanged);
        SimConsole console(p.ecu());
        console.execute(QStringLiteral("unplug"));
        QVERIFY(connected.wait(15000));
        auto *offer = p.child<QWidget>("Panel_Compare_Offer");
        QVERIFY(!offer->isVisible());
        console.execute(QStringLiteral("replug"));
        QTRY_VERIFY_WITH_TIMEOUT(offer->isVisible(), 20000);
        QVERIFY(
            p.child<QLabel>("Label_Compare_Offer")->text().contains(QStringLiteral("CAR1.cfg")));
        window->hide();
        p.child<QPushButton>("Button_Compare")->click();
        QVERIFY(window->isVisible());
        QCOMPARE(window->findChild<QComboBox *>(QStringLiteral("ComboBox_CMP_Left"))->currentText(),
                 QStringLiteral("CAR1.cfg"));
        QCOMPARE(p.differingKeys(), Program::changedKeys());
    }

    // A read cut by a pulled cable shows why in the window and leaves the program's data.
    void cutReadLeavesTheProgram() {
        Program p;
        QVERIFY(p.connectedAndRead());
        QVERIFY(p.connectionReadEnded());
        p.changeOnEcu();
        const Configuration_Class before = p.session->config().record();
        p.session->compare().openWindow(false);
        CompareWindow *window = p.compareWindow();
        QVERIFY(window);
        QSignalSpy read(&p.session->compare(), &CompareChannel::ecuReadFinished);
        QVERIFY(p.session->compare().readEcu());
        // Out with the cable as soon as the read is under way.
        QTRY_VERIFY(p.session->config().transferStatus().busy());
        p.ecu().setPlugged(false);
        QVERIFY(read.wait(20000));
        QVERIFY(!read.first().first().toString().isEmpty());
        QVERIFY(p.session->config().record() == before);
        QVERIFY(window->findChild<QLabel *>(QStringLiteral("Label_CMP_State"))
                    ->text()
                    .startsWith(QStringLiteral("The ECU could not be read")));
    }

    // The history copy from before an auto-calibration against the file saved after it: the
    // map points the run moved, and only those.
    void historyCopyListsTheMovedMapPoints() {
        CalibratedCar p;
        QVERIFY(p.connectedAndRead());
        p.ecu().advance(10 * 60 * 1000); // a warm engine
        const QDateTime morning(QDate(2026, 12, 1), QTime(9, 30));
        QVERIFY(p.savedAt(morning));
        const CalibrationMap before = p.session->calibration().map().map();
        QVERIFY(p.calibrated());
        const CalibrationMap after = p.session->calibration().map().map();
        QVERIFY(after != before);
        QVERIFY(p.savedAt(morning.addSecs(3600)));

        const QList<ConfigHistory::Copy> copies = p.session->compare().historyCopies();
        QCOMPARE(copies.size(), 2);
        QCOMPARE(copies.last().when, morning);
        p.session->compare().openWindow(true);
        auto *window = p.window->findChild<CompareWindow *>(QStringLiteral("Form_Compare"));
        QVERIFY(window);
        window->showSides(QStringLiteral("history:") + copies.last().path,
                          CompareWindow::fileSide(p.session->configFiles().currentFilePath()));
        QList<int> listed;
        for (const ConfigDifference &d : window->rows()) {
            if (d.kind == ConfigDifference::Kind::MapPoint)
                listed << d.row;
        }
        QList<int> moved;
        for (int i = 0; i < CalibrationMap::Points; ++i) {
            if (before.Petrol_Point[size_t(i)] != after.Petrol_Point[size_t(i)] ||
                before.Factor_Point[size_t(i)] != after.Factor_Point[size_t(i)])
                moved << i;
        }
        QVERIFY(!moved.isEmpty());
        QCOMPARE(listed, moved);
    }

    // A file that is no configuration is refused with the usual message and compared with
    // nothing.
    void badFileIsRefused() {
        Program p;
        QVERIFY(p.connectedAndRead());
        const QString bad = QDir(p.session->settings().CFG_File_Path).filePath("BAD.cfg");
        QDir().mkpath(p.session->settings().CFG_File_Path);
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("no configuration here\r\n");
        f.close();
        p.session->compare().openWindow(false);
        CompareWindow *window = p.compareWindow();
        window->showSides(CompareWindow::fileSide(bad), CompareWindow::programSide());
        QVERIFY(window->rows().isEmpty());
        QVERIFY(window->findChild<QLabel *>(QStringLiteral("Label_CMP_State"))
                    ->text()
                    .startsWith(QStringLiteral("The configuration data is damaged")));
    }
};

QTEST_MAIN(TestCompareAssembled)
#include "tst_compare_assembled.moc"
