#include "AssembledProgram.h"
#include "EcuSimulator.h"
#include "autocal/AutoCalibration.h"
#include "config/ConfigModel.h"
#include "config/ConfigTransfer.h"
#include "config/EcuPassword.h"
#include "link/EcuConnection.h"
#include "link/EcuLink.h"
#include "session/AutoCalibrationChannel.h"
#include "session/ConfigChannel.h"
#include "session/ConfigFileService.h"
#include "session/ConfigTransferStatus.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "session/OverwriteQuestion.h"
#include "session/PasswordChannel.h"
#include "settings/Settings_Class.h"
#include "shell/TForm_KestroGAS.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace {

constexpr int ConfigurationPage = 1;
constexpr int AutoCalibrationPage = 4;
const QByteArray OtherCar = "Car_Model                    Other car {}\r\n"
                            "RPM_Sensitiv                 77 {}\r\n";

// The real session and main window against a simulated 6-cylinder ECU with firmware 6.30;
// the configuration folder already holds the file of another car, OTHER.cfg.
struct Program : AssembledProgram {
    explicit Program(const QByteArray &settings = {}) {
        EcuIdentity identity = EcuIdentity::forModel(6);
        identity.firmwareVersion = QStringLiteral("6.30");
        identity.firmwareDate = QStringLiteral("2022.03.14");
        ecu().setIdentity(identity);
        start(settings);
        QDir().mkpath(cfgDir());
        QFile other(otherPath());
        if (other.open(QIODevice::WriteOnly))
            other.write(OtherCar);
    }

    QString cfgDir() const { return session->settings().CFG_File_Path; }
    QString otherPath() const { return QDir(cfgDir()).filePath(QStringLiteral("OTHER.cfg")); }
    QByteArray file(const QString &path) const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The installer types a car number into the Configuration tab.
    void typeCarNumber(const QString &text) {
        window->selectPage(ConfigurationPage);
        auto *edit = child<QLineEdit>("Edit_CFG_Car_Num");
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    QMessageBox *question() const { return child<QMessageBox>("MessageBox_CFG_OverWrite"); }
    bool questionShown() const {
        return QTest::qWaitFor([this] { return question() && question()->isVisible(); }, 10000);
    }
    void answer(bool yes) {
        question()
            ->findChild<QPushButton *>(yes ? QStringLiteral("Button_OverWrite_Yes")
                                           : QStringLiteral("Button_OverWrite_No"))
            ->click();
    }
    // After No: the Save dialog, then a file name or none.
    bool chooseOtherName(const QString &name) {
        QFileDialog *dialog = nullptr;
        if (!QTest::qWaitFor(
                [&] { return (dialog = child<QFileDialog>("SaveDialog_Configuration")); }, 5000))
            return false;
        if (name.isEmpty()) {
            dialog->reject();
            return true;
        }
        dialog->selectFile(QDir(cfgDir()).filePath(name));
        QMetaObject::invokeMethod(dialog, "accept");
        return true;
    }
    AutoCalibration &run() { return session->autoCalibration().run(); }
};

} // namespace

// Nothing lost, nothing stale: the other car's file, the settings followers and the file name
// a lost connection forgets.
class TestFileSafetyAssembled : public QObject {
    Q_OBJECT
private slots:
    // The car number edited to another car's: the auto-save after Transmit asks first.
    void saveOverAnotherCarsFileAsks_data() {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("otherName");
        QTest::newRow("yes") << true << QString();
        QTest::newRow("no, no other name") << false << QString();
        QTest::newRow("no, another name") << false << "NEWCAR.cfg";
    }
    void saveOverAnotherCarsFileAsks() {
        QFETCH(bool, yes);
        QFETCH(QString, otherName);
        Program p;
        QVERIFY(p.connectedAndRead());
        p.typeCarNumber(QStringLiteral("OTHER"));
        p.child<QPushButton>("Button_CFG_Transmitt")->click();
        QVERIFY(p.questionShown());
        QVERIFY(p.question()->text().contains(QDir::toNativeSeparators(p.otherPath())));
        QCOMPARE(p.file(p.otherPath()), OtherCar);
        p.answer(yes);
        if (!yes)
            QVERIFY(p.chooseOtherName(otherName));
        OverwriteQuestion &question = p.session->configFiles().overwrite();
        QTRY_COMPARE(question.state(), OverwriteQuestion::State::Idle);
        if (yes) {
            QVERIFY(p.file(p.otherPath()).contains("Date_Save"));
            QVERIFY(p.file(p.otherPath()).contains("Inject_Num                   6 {}"));
        } else {
            QCOMPARE(p.file(p.otherPath()), OtherCar);
        }
        const QString newPath = QDir(p.cfgDir()).filePath(QStringLiteral("NEWCAR.cfg"));
        QCOMPARE(QFile::exists(newPath), !otherName.isEmpty());
        if (!otherName.isEmpty()) {
            QCOMPARE(p.session->settings().CFG_File_Name, otherName);
            QCOMPARE(p.child<QLineEdit>("Edit_CFG_Car_Num")->text(), QStringLiteral("NEWCAR"));
        }
    }

    // Start with the car number edited to another car's file waits for the answer.
    void autoCalibrationStartAsksFirst_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes: the run starts") << true;
        QTest::newRow("no, no other name: no run") << false;
    }
    void autoCalibrationStartAsksFirst() {
        QFETCH(bool, yes);
        Program p;
        QVERIFY(p.connectedAndRead());
        p.typeCarNumber(QStringLiteral("OTHER"));
        p.window->selectPage(AutoCalibrationPage);
        auto *startStop = p.child<QPushButton>("Button_ACB_StartStop");
        startStop->click();
        QVERIFY(p.questionShown());
        QVERIFY(!p.run().running());
        QVERIFY(!startStop->isChecked());
        p.answer(yes);
        if (!yes)
            QVERIFY(p.chooseOtherName(QString()));
        QTRY_COMPARE(p.session->configFiles().overwrite().state(), OverwriteQuestion::State::Idle);
        QCOMPARE(p.run().running(), yes);
        QCOMPARE(startStop->isChecked(), yes);
        if (yes) {
            startStop->click(); // Stop asks nothing more: the answer was given
            QVERIFY(!p.question() || !p.question()->isVisible());
            QTRY_VERIFY_WITH_TIMEOUT(!p.run().running(), 20000);
        } else {
            QCOMPARE(p.file(p.otherPath()), OtherCar);
        }
    }

    // Settings Default shows on the AutoCalibration tab at once.
    void settingsDefaultRefreshesTheAutoCalibrationTab() {
        Program p("ACB_Animate False\r\nACB_Default_CLB False\r\n");
        p.window->selectPage(AutoCalibrationPage);
        auto *animate = p.child<QCheckBox>("CheckBox_ACB_Animate");
        auto *defaultMap = p.child<QCheckBox>("CheckBox_ACB_Default_CLB");
        QVERIFY(animate && defaultMap);
        QVERIFY(!animate->isChecked());
        QVERIFY(!defaultMap->isChecked());
        p.child<QPushButton>("Button_INI_Default")->click();
        QVERIFY(animate->isChecked());
        QVERIFY(defaultMap->isChecked());
        // And Load takes the file's values back.
        p.child<QPushButton>("Button_INI_Load")->click();
        QVERIFY(!animate->isChecked());
        QVERIFY(!defaultMap->isChecked());
    }

    // A dropped connection forgets the file name: the next car's data cannot be auto-saved
    // under this car's name.
    void connectionDropClearsFileNameKnown() {
        Program p;
        QVERIFY(p.connectedAndRead());
        p.typeCarNumber(QStringLiteral("DROP1"));
        ConfigTransfer &transfer = p.session->config().transfer();
        QVERIFY(transfer.File_Name_Known());
        p.ecu().setPlugged(false);
        QTRY_VERIFY_WITH_TIMEOUT(!p.session->ecu().connection().EcuConnected(), 15000);
        QVERIFY(!transfer.File_Name_Known());
        QVERIFY(!transfer.autoSaveDue());
    }

    // Found by bench_fault_campaign --seed 1 --until-op 47: Transmit pressed while the write of
    // a file load was still going out was dropped by that write's auto-save, and the earlier
    // write's end was shown as this one's: the edit never reached the ECU, yet showed as sent.
    void transmitDuringAWriteIsNotLost() {
        Program p("Transmit_Now True\r\n");
        p.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.window.get()) || p.window->windowActivated());
        QVERIFY(p.connectedAndRead());
        constexpr int InjectRangeParam = 82;
        const auto word = [](int ms) {
            QByteArray bytes;
            return bytes.append(char((ms * 1000) >> 8)).append(char((ms * 1000) & 0xFF));
        };
        // A file whose injector range the ECU does not hold yet.
        ConfigChannel &config = p.session->config();
        ConfigFileService &files = p.session->configFiles();
        const QString saved = QDir(p.cfgDir()).filePath(QStringLiteral("CAMP1.cfg"));
        config.model().edit([](Configuration_Class &c) { c.Inject_Range = 7; });
        files.saveChosen(saved);
        QTRY_VERIFY(QFile::exists(saved));
        QVERIFY(p.ecu().parameter(InjectRangeParam) != word(7));

        // Once the load's parameters have gone out, the installer edits and presses Transmit
        // while the rest of that write (tables, map) still runs.
        EcuLink &link = p.session->ecu().link();
        bool pressed = false;
        QObject::connect(&link, &EcuLink::receiveEventHandled, p.window.get(), [&] {
            if (pressed || p.ecu().parameter(InjectRangeParam) != word(7))
                return;
            pressed = true;
            config.model().edit([](Configuration_Class &c) { c.Inject_Range = 25; });
            auto *transmit = p.child<QPushButton>("Button_CFG_Transmitt");
            QVERIFY(transmit->isEnabled());
            transmit->click();
        });
        p.window->selectPage(ConfigurationPage);
        files.loadChosen(saved);
        QTRY_VERIFY(pressed);
        using State = ConfigTransferStatus::State;
        QTRY_COMPARE_WITH_TIMEOUT(config.transferStatus().state(), State::Transmitted, 10000);
        QCOMPARE(p.ecu().parameter(InjectRangeParam), word(25));
    }

    // Establishing a password switches the password check on.
    void establishingAPasswordTicksTheCheck() {
        Program p;
        QVERIFY(p.connectedAndRead());
        auto *check = p.child<QCheckBox>("CheckBox_checkPassword");
        QVERIFY(check && !check->isChecked());
        PasswordBlock block;
        block.password = QStringLiteral("4711");
        block.date = PasswordBlock::today();
        QVERIFY(p.session->password().password().establish(block));
        QVERIFY(p.session->settings().CheckPassword);
        QVERIFY(check->isChecked());
    }
};

QTEST_MAIN(TestFileSafetyAssembled)
#include "tst_file_safety_assembled.moc"
