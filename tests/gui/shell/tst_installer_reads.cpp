/*
 * Runs the assembled program against a simulated ECU and checks that the screen shows what that
 * ECU reports. Each table row is a Situation whose callbacks prepare the ECU and the start folder,
 * act as the installer, and read the screen back as one string. Program applies the first two
 * before it starts, since the connection reads the ECU straight away. The test body then waits for
 * the connection and one live reply, runs the row's action and polls the read-out until it
 * matches. Within a block one Situation is changed step by step and copied into the table at each
 * newRow, so a row keeps every field that was not reassigned since the row before.
 */
#include "AssembledProgram.h"
#include "EcuSimulator.h"
#include "SimEncoding.h"
#include "TestPaths.h"
#include "config/ConfigModel.h"
#include "config/ConfigurationTab.h"
#include "config/LampPicture.h"
#include "config/LevelPicture.h"
#include "dashboard/Dashboard.h"
#include "dashboard/GeneralDashboard.h"
#include "dashboard/KestroMSG_Class.h"
#include "dashboard/ValuePanel.h"
#include "link/EcuConnection.h"
#include "link/ScriptEngine.h"
#include "session/ConfigChannel.h"
#include "session/DashboardChannel.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "settings/LanguageSettings.h"
#include "settings/Settings_Class.h"
#include "shell/StatusPanel.h"
#include "shell/TForm_KestroGAS.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <functional>

namespace {

// Page indices as selectPage takes them, counted from 0. Index 3 is left out because no row here
// opens that page.
constexpr int GeneralPage = 0;
constexpr int ConfigurationPage = 1;
constexpr int CalibrationPage = 2;
constexpr int AutoCalibrationPage = 4;
constexpr int ErrorsPage = 5;

// Declared ahead because the callbacks of Situation take a Program, while the constructor of
// Program takes a Situation.
struct Program;

// One row: the ECU as the installer finds it, what the installer does, and what the screen
// then shows.
struct Situation {
    // Replaces the version that EcuIdentity::forModel gives, so a row can pair a model with
    // another firmware. Rows that change the family set both fields.
    QString firmware = QStringLiteral("6.30");
    int model = 6;
    // Runs in the constructor of Program before start(), so the first connection already reads
    // these values. Left empty, the simulator stays as the identity set it up.
    std::function<void(EcuSimulator &)> ecu;
    // Extra settings lines, each ending in \r\n, since they are appended as they stand to the
    // Reply_Delay line.
    QByteArray settings;
    // Files of the start folder, written before the program starts.
    std::function<void(Program &)> folder;
    // Runs once, after the connection and a first live reply. It may be empty.
    std::function<void(Program &)> act;
    // Has to be set in every row: calling an empty std::function throws. The test polls it many
    // times, so it must only read and never change the program.
    std::function<QString(Program &)> shown;
};

// The program under test with one row applied to it. The order in the constructor matters:
// identity, ECU values and files first, start() last.
struct Program : AssembledProgram {
    explicit Program(const Situation &s) {
        // The model supplies the whole identity first; version and date are then overwritten. The
        // row's own ECU callback comes after setIdentity, so it works on a simulator of the right
        // model.
        EcuIdentity identity = EcuIdentity::forModel(s.model);
        identity.firmwareVersion = s.firmware;
        identity.firmwareDate = QStringLiteral("2022.03.14");
        ecu().setIdentity(identity);
        if (s.ecu)
            s.ecu(ecu());
        // Written before the row's folder callback and before start(), so the file is there when
        // the program comes up.
        write(QStringLiteral("Demo.dat"), SimEncoding::temperatureTable());
        if (s.folder)
            s.folder(*this);
        // A short pause after each reply: the simulator answers at once.
        start("Reply_Delay 10\r\n" + s.settings);
    }

    // Looks a widget up by object name and type. The helpers below take a null result to mean that
    // no such widget exists.
    template <typename T = QWidget> T *find(const char *name) const { return child<T>(name); }
    // Read-outs are either ValuePanels or plain labels, so both types are tried under the same
    // name. A name that fits neither gives a text such as "(no Panel_X)", and the failed
    // comparison then names the widget instead of crashing.
    QString text(const char *name) const {
        if (auto *panel = find<ValuePanel>(name))
            return panel->text();
        if (auto *label = find<QLabel>(name))
            return label->text();
        return QStringLiteral("(no %1)").arg(QLatin1String(name));
    }
    // Waits for n live replies that reach the screen after this call; earlier ones do not count,
    // because the spy is created here. The limit of 5 s applies to each wait, so a silent ECU
    // gives false after 5 s, while n slow replies may take longer in total.
    bool nextRepliesShown(int n = 1) {
        QSignalSpy shown(&session->dashboard(), &DashboardChannel::liveDataShown);
        // Counts the collected signals rather than the waits, since one wait can return with
        // several of them recorded.
        while (shown.size() < n) {
            if (!shown.wait(5000))
                return false;
        }
        return true;
    }
    // Opens a page and lets one live reply arrive, so that its read-outs have been refreshed. A
    // failing QVERIFY leaves only this helper: the row is marked as failed, but the caller goes
    // on.
    void page(int n) {
        window->selectPage(n);
        QVERIFY(nextRepliesShown());
    }
    // Force-gas button k, once the ECU lets the installer press it.
    void pressForceGas(int k) {
        // k counts from 1 like the button captions, the array from 0, so k must be at least 1:
        // button 3 is element 2.
        QPushButton *button = window->Button_Gas_Fors[std::size_t(k - 1)];
        // The click must wait for this, as a disabled button ignores it and the row would then
        // time out waiting for gas.
        QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 5000);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Goes by the panel the installer sees, not by the simulator's own mode, so the reply that
    // reports gas has been shown by the time this returns.
    void waitForGas() {
        QTRY_COMPARE_WITH_TIMEOUT(text("Panel_WorkMode"), QStringLiteral("Gas"), 5000);
    }
    // Pulls the plug and waits until the program itself has noticed. That takes a while, hence the
    // longer limit of 15 s.
    void loseEcu() {
        ecu().setPlugged(false);
        QTRY_VERIFY_WITH_TIMEOUT(!session->ecu().connection().EcuConnected(), 15000);
    }
    // The seven switch lamps, red .. yellow: R, G, Y lit, - dark, * blinking.
    QString lamps() const {
        // The order fixes the position of each letter in the result: 0 is red, 1 to 5 are the
        // greens, 6 is yellow.
        static constexpr const char *Names[] = {
            "Image_CFG_Red",    "Image_CFG_Green1", "Image_CFG_Green2", "Image_CFG_Green3",
            "Image_CFG_Green4", "Image_CFG_Green5", "Image_CFG_Yellow"};
        // Blinking is taken from the lamp logic and not from the picture, whose colour at a given
        // moment depends on the blink phase.
        const bool blinking = session->dashboard().dashboard().lamps().blinking();
        QString out;
        for (const char *name : Names) {
            // The comparison is with pure colours, so a lamp in any other shade counts as dark.
            const QColor c = find<LampPicture>(name)->colour();
            // Only green 5 can turn into a star, and it does so whatever its present colour.
            // Automatic mode thus always reads "-----*Y", in both halves of the blink.
            if (blinking && QLatin1String(name) == QLatin1String("Image_CFG_Green5"))
                out += QLatin1Char('*');
            else
                out += c == QColor(255, 0, 0)     ? QLatin1Char('R')
                       : c == QColor(0, 255, 0)   ? QLatin1Char('G')
                       : c == QColor(255, 255, 0) ? QLatin1Char('Y')
                                                  : QLatin1Char('-');
        }
        return out;
    }
    // isVisible() is also false when a parent is hidden, so the widget's page, and its section if
    // it has one, must be open before "hidden" says anything about the widget itself.
    QString shownOrHidden(const char *name) const {
        QWidget *w = find(name);
        return !w               ? QStringLiteral("missing")
               : w->isVisible() ? QStringLiteral("shown")
                                : QStringLiteral("hidden");
    }
};

QString yesNo(bool on) {
    return on ? QStringLiteral("yes") : QStringLiteral("no");
}

// Writes a two-byte parameter with the high byte as A and the low byte as B: 1000 is 0x03E8 and
// becomes 3 and 232. Values must lie within 0 to 65535, as higher bits are cut off.
void setWord(EcuSimulator &ecu, int code, int value) {
    ecu.setParameter(code, quint8(value >> 8), quint8(value & 0xFF));
}

// Parameter 65: A bit 0 lambda on, bit 5 non-sequential; B bit 4 petrol filter, bit 5 pass.
constexpr int Flags65 = 65;
// Parameter codes, like 65 above. The rows write 84, 85 and 86 as words through setWord, and 101,
// 104 and 157 as two separate bytes.
constexpr int PetrolFilterTime = 86;
constexpr int InjectorType = 101;
constexpr int InjectorDuty = 84;
constexpr int InjectorPeriod = 85;
constexpr int RpmErrorFilter = 157;
constexpr int MapSensorAndLambda = 104;

// Gives the warning text only if the watch has raised it and the dashboard also lists it among its
// status messages. A warning that stops halfway therefore reads "none" and fails the row that
// expects it.
QString shortPulseWarning(Program &p) {
    const ShortPulseWatch &watch = p.session->ecu().connection().liveData().shortPulseWatch();
    return watch.warningShown() && p.session->dashboard().statusMessages().contains(watch.warning())
               ? watch.warning()
               : QStringLiteral("none");
}

// Picks an injection scheme the way the installer does: open the section, press the button, choose
// from the list that appears. The row must have the ECU connected, or the button never becomes
// enabled.
void chooseScheme(Program &p, int index) {
    QApplication::setActiveWindow(p.window.get());
    p.window->selectPage(ConfigurationPage);
    p.window->findChild<ConfigurationTab *>()->Select_Section(6);
    auto *dis = p.find<QPushButton>("Button_CFG_DIS");
    // click() does nothing on a disabled button, so the wait has to come first.
    QTRY_VERIFY(dis->isEnabled());
    dis->click();
    auto *schemes = p.find<QComboBox>("ComboBox_CFG_DIS");
    QTRY_VERIFY(schemes->isVisible());
    schemes->setCurrentIndex(index);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so it is sent by hand.
    emit schemes->activated(index);
}

} // namespace

// Lets QTest carry a Situation as a table column. The macro has to stand outside every namespace,
// which is why it follows the anonymous one.
Q_DECLARE_METATYPE(Situation)

// What the installer reads is what the ECU reports: each row sets up the simulated ECU (and
// what the installer does), then waits for the screen to show it.
class TestInstallerReads : public QObject {
    Q_OBJECT
private slots:
    // Runs after every row. One row makes German the default locale, and without this reset its
    // decimal comma would reach the rows after it.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // QTest calls this once and builds the whole table before the first row runs. The callbacks
    // therefore take everything from their arguments and capture nothing from the blocks here.
    void screenFollowsTheEcu_data() {
        QTest::addColumn<Situation>("situation");
        QTest::addColumn<QString>("expected");

        // 1. Short petrol pulses.
        {
            // The pulses are 900, shown as 0.9 ms, and the filter reaches up to 1000, so the first
            // row lies inside the filter. The second row has the same pulses with the filter bit
            // cleared.
            Situation s;
            s.ecu = [](EcuSimulator &e) {
                e.setPetrolPulse(900);
                e.setParameter(Flags65, 0x01, 0x10); // the ECU filters pulses ...
                setWord(e, PetrolFilterTime, 1000);  // ... up to 1.0 ms
            };
            // "none" is already true at the start, so the row would pass at once. Five more
            // replies give a warning the time to appear.
            s.act = [](Program &p) { QVERIFY(p.nextRepliesShown(5)); };
            s.shown = shortPulseWarning;
            QTest::newRow("short pulses the ECU filters: no warning") << s << "none";
            // A keeps 0x01, so only the filter bit in B (0x10) differs from the row before. The
            // wait and the read-out carry over.
            s.ecu = [](EcuSimulator &e) {
                e.setPetrolPulse(900);
                e.setParameter(Flags65, 0x01, 0x00);
            };
            QTest::newRow("short pulses, no filter: warning") << s << "Short impulse 0.9 ms";
        }
        // 2. Dual injection on an 8-cylinder 8.30, scheme 3: gas injectors 1, 2, 5, 6 on
        // petrol injectors 1, 3, 5, 7.
        {
            Situation s;
            s.firmware = QStringLiteral("8.30");
            s.model = 8;
            s.ecu = [](EcuSimulator &e) { QVERIFY(e.setDualInjection(3)); };
            // Button 3 stands for the third gas injector of the scheme, which is number 5 and sits
            // on petrol injector 5.
            s.act = [](Program &p) {
                p.pressForceGas(3);
                p.waitForGas();
            };
            s.shown = [](Program &p) {
                // The mask has one bit for each petrol injector, counted from bit 0: injector 5 is
                // 1 << 4, or 0x10.
                return QStringLiteral("0x%1").arg(p.ecu().gasMask(), 0, 16);
            };
            QTest::newRow("dual injection: button 3 is petrol injector 5") << s << "0x10";
            s.shown = [](Program &p) {
                // The number beside the row must be that of the gas injector, 5, and not the row
                // number 3.
                auto *number = p.find<QLabel>("Label_GEN_Gas_Inject3");
                const QString time = p.text("Panel_GEN_Gas_Inject3");
                // Only a time other than 0.00 is asked for, since the exact value is not the point
                // of this row. A hidden number gives "-" and fails.
                return QStringLiteral("%1 %2").arg(number->isVisible() ? number->text() : "-",
                                                   time == QLatin1String("0.00") ? "no time"
                                                                                 : "time");
            };
            QTest::newRow("dual injection: gas row 3 is gas injector 5") << s << "5 time";
            // chooseScheme presses no transmit button, so with this setting the new scheme has to
            // reach the ECU by itself.
            s.settings = "Transmit_Now True\r\n";
            // Gas comes first on purpose: mode 1 is petrol, so finding it afterwards shows that
            // the program left gas for the transfer.
            s.act = [](Program &p) {
                p.pressForceGas(1);
                p.waitForGas();
                chooseScheme(p, 1);
            };
            s.shown = [](Program &p) {
                // Reads both values from the simulator, not from the screen: what counts is what
                // arrived. "0102" is the two bytes of parameter 127 in hex.
                return QStringLiteral("mode %1, GI %2")
                    .arg(p.ecu().reportedWorkMode())
                    .arg(QString::fromLatin1(p.ecu().parameter(127).toHex()));
            };
            QTest::newRow("dual injection: a new scheme goes out on petrol")
                << s << "mode 1, GI 0102";
        }
        // 3. Mono injection.
        {
            Situation s;
            s.firmware = QStringLiteral("4.30");
            s.model = 4;
            s.ecu = [](EcuSimulator &e) {
                e.setPetrolInjection(EcuSimulator::InjectionType::Mono);
            };
            // Waits for two replies so that the button state follows the reported injection type
            // and is not just the state at connection.
            s.act = [](Program &p) { QVERIFY(p.nextRepliesShown(2)); };
            s.shown = [](Program &p) { return yesNo(p.window->Button_Gas_Fors[0]->isEnabled()); };
            QTest::newRow("mono injection: no force-gas button") << s << "no";
            // An empty callback leaves the simulator's own injection type; firmware 4.30 and model
            // 4 stay as set above.
            s.ecu = nullptr;
            QTest::newRow("sequential injection: force-gas buttons") << s << "yes";
        }
        // 4. Lambda sensor types and pictures.
        {
            Situation s;
            // Type 2 is the 0 - 5 V sensor of the first row. The second row drops this line and
            // gets the 0 - 1 V sensor.
            s.ecu = [](EcuSimulator &e) { e.setLambdaType(2); };
            s.act = [](Program &p) { QVERIFY(p.nextRepliesShown(2)); };
            s.shown = [](Program &p) {
                // The scale shrinks as the range grows: 0.600 for 1 V and a fifth of it, 0.600 / 5
                // = 0.120, for 5 V. Both histories then fill the same height.
                const LambdaHistory &h =
                    p.session->dashboard().dashboard().lambda(Dashboard::GeneralLambda);
                return QString::number(h.verticalScale(), 'f', 3);
            };
            QTest::newRow("0 - 5 V lambda: history on its scale") << s << "0.120";
            s.ecu = nullptr;
            QTest::newRow("0 - 1 V lambda: history on its scale") << s << "0.600";
            s.act = [](Program &p) { p.page(CalibrationPage); };
            s.shown = [](Program &p) {
                // Checks the picture and its data apart: a visible picture with no points gives
                // "shown empty" and fails.
                const int points =
                    p.session->dashboard().dashboard().lambda(Dashboard::CalibrationLambda).count();
                return QStringLiteral("%1 %2").arg(p.shownOrHidden("Image_CLB_Lambda"),
                                                   points > 0 ? "drawn" : "empty");
            };
            QTest::newRow("Calibration tab draws the lambda history") << s << "shown drawn";
            s.act = [](Program &p) { p.page(AutoCalibrationPage); };
            s.shown = [](Program &p) {
                return p.shownOrHidden("Panel_ACB_Lambda") + ' ' +
                       p.shownOrHidden("Image_ACB_Lambda");
            };
            QTest::newRow("AutoCalibration tab: lambda value and picture") << s << "shown shown";
            // Clears bit 0 of A, the lambda sensor. The page and the read-out carry over from the
            // row before, so only the sensor makes the difference.
            s.ecu = [](EcuSimulator &e) { e.setParameter(Flags65, 0x00, 0x00); };
            QTest::newRow("AutoCalibration tab without lambda sensor") << s << "hidden hidden";
        }
        // 5. The "A" marks of the General tab.
        {
            Situation s;
            // Averaging starts switched off, so that one click has to switch it on.
            s.settings = "GEN_Averaging False\r\n";
            s.act = [](Program &p) {
                QTest::mouseClick(p.find<ValuePanel>("Label_GEN_Petrol_A"), Qt::LeftButton);
            };
            s.shown = [](Program &p) {
                // The click goes to the petrol mark, but the colour is read from the gas mark:
                // both must follow the one setting.
                return QStringLiteral("%1 %2").arg(
                    yesNo(p.session->settings().GEN_Averaging),
                    p.find<ValuePanel>("Label_GEN_Gas_A")->textColour().name());
            };
            QTest::newRow("A mark switches averaging on, red") << s << "yes #ff0000";
            // The pressure mark has a setting of its own, PRESS_Averaging, so here the same mark
            // is clicked and read.
            s.act = [](Program &p) {
                QTest::mouseClick(p.find<ValuePanel>("Label_GEN_Press_A"), Qt::LeftButton);
            };
            s.shown = [](Program &p) {
                return QStringLiteral("%1 %2").arg(
                    yesNo(p.session->settings().PRESS_Averaging),
                    p.find<ValuePanel>("Label_GEN_Press_A")->textColour().name());
            };
            // Replaces the settings text and does not add to it, so the GEN_Averaging line is gone
            // from this row.
            s.settings = "PRESS_Averaging False\r\n";
            QTest::newRow("pressure A mark switches pressure averaging") << s << "yes #ff0000";
        }
        // 6. Errors tab.
        {
            Situation s;
            s.act = [](Program &p) {
                p.page(ErrorsPage);
                QTest::mouseClick(p.find<QPushButton>("Button_ERR_Change_Freq"), Qt::LeftButton);
            };
            s.shown = [](Program &p) { return p.text("Label_ERR_CPU_Freq_MHz"); };
            // 8 is the clock after the button was pressed. The reconnection row below expects 64,
            // so the changed value is told apart from the one read on connecting.
            QTest::newRow("CPU clock after Change") << s << "8";
            s.act = [](Program &p) {
                QVERIFY(p.nextRepliesShown());
                p.loseEcu();
                // Compared without waiting: the label must already be back at 0 when the
                // connection counts as lost. The 64 that follows then has to come from the new
                // connection.
                QCOMPARE(p.text("Label_ERR_CPU_Freq_MHz"), QStringLiteral("0"));
                p.ecu().setPlugged(true);
                QVERIFY(p.connectedAndRead());
            };
            QTest::newRow("CPU clock after a reconnection") << s << "64";
            // Byte A holds the filter time in tenths of a second: 15 shows as 1.5.
            s.ecu = [](EcuSimulator &e) { e.setParameter(RpmErrorFilter, 15, 0); };
            s.act = [](Program &p) { p.page(ErrorsPage); };
            s.shown = [](Program &p) {
                return p.find<QAbstractSpinBox>("UpDown_OBD_RPM_Filter")->text();
            };
            QTest::newRow("RPM error filter in seconds") << s << "1.5";
            // Volts keep the system's separator; bar and battery volts always a point.
            s.ecu = [](EcuSimulator &) { QLocale::setDefault(QLocale(QLocale::German)); };
            s.act = [](Program &p) {
                p.page(ErrorsPage);
                // The model holds hundredths: 1190 is 11.90 and shows as 11.9, while 405 is 4.05
                // and shows as 4.0, so the last digit is dropped rather than rounded up. 15 keeps
                // both decimals and, under the German locale set above, gets a comma: 0,15.
                p.session->config().model().edit([](Configuration_Class &c) {
                    c.OBD_Pressure_Low = 405;
                    c.OBD_Voltage_Low = 1190;
                    c.OBD_Inject_Volt_Min = 15;
                });
            };
            s.shown = [](Program &p) {
                return QStringList{p.find<QAbstractSpinBox>("UpDown_OBD_Pressure_Low")->text(),
                                   p.find<QAbstractSpinBox>("UpDown_OBD_Voltage_Low")->text(),
                                   p.find<QAbstractSpinBox>("UpDown_OBD_Inject_Volt_Min")->text()}
                    .join(QLatin1String(" | "));
            };
            QTest::newRow("thresholds: one decimal with a point") << s << "4.0 | 11.9 | 0,15";
            // Also drops the German locale, which the ECU callback had set because it runs before
            // start().
            s.ecu = nullptr;
            // The language file has to lie in the start folder before the program comes up, so it
            // is copied here and not in the action.
            s.folder = [](Program &p) {
                QVERIFY(QDir(p.startDir).mkpath(QStringLiteral("Language")));
                QVERIFY(QFile::copy(TestPaths::sourceDir() + "/Language/German.lng",
                                    QDir(p.startDir).filePath("Language/German.lng")));
            };
            // The page is opened before the language changes, so the row checks that lists already
            // filled get their new texts.
            s.act = [](Program &p) {
                p.page(ErrorsPage);
                LanguageSettings::chooseLanguage(p.session->settings(), p.session->language(),
                                                 QStringLiteral("German"));
            };
            // Item 0 is yes and item 1 is no; joining both also checks that their order survives
            // the change.
            s.shown = [](Program &p) {
                auto *box = p.find<QComboBox>("ComboBox_OBD_ON");
                return box->itemText(0) + '/' + box->itemText(1);
            };
            QTest::newRow("YES/NO lists follow the language") << s << "Ja/Nein";
        }
        // 7. The ECU is lost while on gas.
        {
            Situation s;
            // "Automatic" is also the text at the start. Reaching gas first makes sure that the
            // panel and the button really have something to go back from.
            s.act = [](Program &p) {
                p.pressForceGas(1);
                p.waitForGas();
                p.loseEcu();
            };
            s.shown = [](Program &p) {
                return QStringLiteral("%1, button 1 %2")
                    .arg(p.text("Panel_WorkMode"),
                         p.window->Button_Gas_Fors[0]->isChecked() ? "down" : "up");
            };
            QTest::newRow("work mode returns to its start after the ECU is lost")
                << s << "Automatic, button 1 up";
        }
        // 8. General-tab labels by firmware.
        {
            Situation s;
            s.firmware = QStringLiteral("6.05");
            // Two replies let the labels settle for the reported firmware before they are read.
            // All three rows of this block use the same wait.
            s.act = [](Program &p) { QVERIFY(p.nextRepliesShown(2)); };
            s.shown = [](Program &p) {
                // The order is temperature, period, load label, load picture, so each word of the
                // expected text belongs to one widget.
                return QStringList{
                    p.shownOrHidden("Label_GEN_TempInside"), p.shownOrHidden("Label_GEN_Period"),
                    p.shownOrHidden("Label_GEN_Load_INJ"), p.shownOrHidden("Image_GEN_Load_INJ")}
                    .join(QLatin1Char(' '));
            };
            QTest::newRow("6.05: no ECU temperature, period or load")
                << s << "hidden hidden hidden hidden";
            s.firmware = QStringLiteral("8.30");
            s.model = 8;
            QTest::newRow("8.30: ECU temperature, period and load")
                << s << "shown shown shown shown";
            // The 8.30 row above moved the model to 8, so it has to be set back to 6 along with
            // the firmware.
            s.firmware = QStringLiteral("6.22");
            s.model = 6;
            QTest::newRow("6.22: ECU temperature only") << s << "shown hidden hidden hidden";
        }
        // 9. A transfer restarts the cut-off watch.
        {
            Situation s;
            // Stops the watch by hand at the start of a write and notes whether it runs again when
            // the transfer ends. The result is kept for the read-out, as later live data could
            // change the watch.
            s.act = [](Program &p) {
                CutOffWatch &watch = p.session->ecu().connection().liveData().cutOffWatch();
                ScriptEngine &engine = p.session->ecu().engine();
                // Stopped as the write starts; no live data comes in until it ends.
                QObject::connect(&engine, &ScriptEngine::statusTextShown, &watch,
                                 [&watch](const QString &key) {
                                     // Calls the timeout slot directly instead of letting the time
                                     // pass. Other status texts are ignored, so the watch is
                                     // stopped only at this point of the transfer.
                                     if (key == QLatin1String("Error_Transmission"))
                                         watch.onTimeout();
                                 });
                // Shared because the connected lambda lives as long as the connection, well beyond
                // this callback; a reference to a local string would dangle. The first value
                // differs from both results, so the wait below can tell that the signal came.
                auto restarted = std::make_shared<QString>(QStringLiteral("no transfer"));
                // Slots run in the order in which they were connected, so this one sees the watch
                // as the slots connected earlier have left it.
                QObject::connect(&engine, &ScriptEngine::transferEnded, &watch,
                                 [&watch, restarted] {
                                     *restarted = watch.running() ? QStringLiteral("running")
                                                                  : QStringLiteral("stopped");
                                 });
                p.window->selectPage(ConfigurationPage);
                p.find<QPushButton>("Button_CFG_Transmitt")->click();
                QTRY_VERIFY_WITH_TIMEOUT(*restarted != QLatin1String("no transfer"), 10000);
                // The two callbacks share nothing but the Program, so a dynamic property of the
                // window carries the result over.
                p.window->setProperty("cutOff", *restarted);
            };
            s.shown = [](Program &p) { return p.window->property("cutOff").toString(); };
            QTest::newRow("writing the configuration restarts the cut-off watch") << s << "running";
        }
        // 10. The injector-number editor's maximum.
        {
            Situation s;
            s.firmware = QStringLiteral("4.30");
            s.model = 4;
            s.shown = [](Program &p) {
                // Reads the limit and not the value, so the number of injectors set in the ECU has
                // no part in it. The block has no action, as the connection alone sets the limit.
                return QString::number(p.find<QSpinBox>("UpDown_CFG_Inject_Num")->maximum());
            };
            QTest::newRow("4-cylinder family: at most 4 injectors") << s << "4";
            s.firmware = QStringLiteral("8.30");
            s.model = 8;
            QTest::newRow("8-cylinder family: up to 8 injectors") << s << "8";
        }
        // 11. The switch mimic.
        {
            Situation s;
            // The simulator's mode codes in this block are 1 for petrol, 2 for automatic and 4 for
            // gas. The wait for the panel comes last, so the lamps are read only after the mode
            // has been reported.
            s.act = [](Program &p) {
                p.ecu().selectWorkMode(1);
                p.page(ConfigurationPage);
                QTRY_COMPARE(p.text("Panel_WorkMode"), QStringLiteral("Petrol"));
            };
            s.shown = [](Program &p) { return p.lamps(); };
            QTest::newRow("switch on petrol: yellow") << s << "------Y";
            s.act = [](Program &p) {
                p.ecu().selectWorkMode(4);
                p.page(ConfigurationPage);
                p.waitForGas();
            };
            QTest::newRow("switch on gas: five greens") << s << "-GGGGG-";
            // Petrol is selected first because "Automatic" is also the panel's starting text.
            // Without the detour the last wait could succeed before the mode was ever reported.
            s.act = [](Program &p) {
                p.ecu().selectWorkMode(1);
                QTRY_COMPARE(p.text("Panel_WorkMode"), QStringLiteral("Petrol"));
                p.ecu().selectWorkMode(2);
                p.page(ConfigurationPage);
                QTRY_COMPARE(p.text("Panel_WorkMode"), QStringLiteral("Automatic"));
            };
            QTest::newRow("switch on automatic: yellow, green 5 blinking") << s << "-----*Y";
            // With this level type and mode the sensor is pausing. The ECU is on gas as in the row
            // with five greens, so the lone red shows that the pause takes over the lamps.
            s.ecu = [](EcuSimulator &e) {
                e.setLevelType(7);
                e.setLevelMode(64);
            };
            s.act = [](Program &p) {
                p.ecu().selectWorkMode(4);
                p.page(ConfigurationPage);
                p.waitForGas();
            };
            s.shown = [](Program &p) { return p.lamps() + ' ' + p.text("Label_CFG_Level_Mode"); };
            QTest::newRow("software level sensor pausing: red only")
                << s << "R------ Mode: wait of work mode";
        }
        // 12. Live read-outs of the Configuration tab.
        {
            Situation s;
            s.act = [](Program &p) { p.page(ConfigurationPage); };
            // Compares the fields with the live data held at that moment and not with fixed
            // numbers, which would tie the row to the simulator's values. Both are read in one
            // call, so no reply can come in between.
            s.shown = [](Program &p) {
                const LiveData &d = p.session->ecu().connection().liveData().data();
                // Gives "=" or "differs", so a failure shows by its position which field is wrong.
                // The text must match to the last decimal.
                const auto same = [&p](const char *edit, const QString &value) {
                    return p.find<QLineEdit>(edit)->text() == value ? "=" : "differs";
                };
                // Voltage and pressure are held in hundredths, so 250 reads "2.50". The level is a
                // raw value with 1023 for 5 V: 614 * 5.0 / 1023 gives "3.00". The last item is the
                // colour of the pump panel, not a comparison.
                return QStringList{
                    same("Edit_CFG_RPM_Source", QString::number(d.rpm)),
                    same("Edit_CFG_GPG_RPM_Current", QString::number(d.rpm)),
                    same("Edit_CFG_Press_Volt", QString::number(d.pressVolt / 100.0, 'f', 2)),
                    same("Edit_CFG_Press_Bar", QString::number(d.pressure / 100.0, 'f', 2)),
                    same("Edit_CFG_Level0", QString::number(d.levelRaw * 5.0 / 1023, 'f', 2)),
                    p.find<ValuePanel>("Panel_CFG_Pump_Status")->background().name()}
                    .join(QLatin1Char(' '));
            };
            QTest::newRow("Configuration tab reads the live values") << s << "= = = = = #ff0000";
            s.act = [](Program &p) {
                p.ecu().selectWorkMode(4);
                p.page(ConfigurationPage);
                p.waitForGas();
            };
            // 614 is the raw level value. levelShown() is asked for as well, since the value alone
            // does not tell whether the picture draws it.
            s.shown = [](Program &p) {
                const auto *level = p.find<LevelPicture>("Image_CFG_Level_Sensor_Current");
                return QStringLiteral("%1 %2").arg(yesNo(level->levelShown())).arg(level->value());
            };
            QTest::newRow("level picture on gas") << s << "yes 614";
            s.act = [](Program &p) {
                p.page(ConfigurationPage);
                // The limits are set far apart, 100 to 20000 for speed and 100 to 30000 for
                // petrol, so the cell in use does not hang on the exact live values.
                p.session->config().model().edit([](Configuration_Class &c) {
                    c.GPG_2Fuel_ON = true;
                    c.GPG_2Fuel_RPM_1 = 100;
                    c.GPG_2Fuel_RPM_2 = 20000;
                    c.GPG_2Fuel_Petrol_1 = 100;
                    c.GPG_2Fuel_Petrol_2 = 30000;
                });
            };
            s.shown = [](Program &p) {
                QStringList cells;
                // The mark is the base colour of the editor: cell 11 in use is yellow, its
                // neighbour 12 stays white. Reading both catches a mark in the wrong cell or in
                // too many.
                for (const char *name :
                     {"UpDown_CFG_GPG_2Fuel_Time_11", "UpDown_CFG_GPG_2Fuel_Time_12"})
                    cells << p.find(name)->palette().color(QPalette::Base).name();
                return cells.join(QLatin1Char(' '));
            };
            QTest::newRow("two-fuel cell in use, on petrol") << s << "#ffff00 #ffffff";
        }
        // 13. Emergency starts.
        {
            Situation s;
            // The counter is set before the start, so it is there when the ECU identifies itself.
            // The row needs no action, as no page has to be opened for the label to be filled.
            s.ecu = [](EcuSimulator &e) { e.setAccidentCounter(3); };
            s.shown = [](Program &p) { return p.text("Label_CFG_PG_GAS_Accident_Cnt"); };
            QTest::newRow("emergency starts from the identification") << s << "3";
        }
        // 14. Editors.
        {
            Situation s;
            s.ecu = [](EcuSimulator &e) {
                e.setParameter(InjectorType, 3, 6); // "ANOTHER"
                // Duty and period share one unit, so the percentage is their ratio: 240 * 100 /
                // 800 = 30.
                setWord(e, InjectorDuty, 240);
                setWord(e, InjectorPeriod, 800);
            };
            s.shown = [](Program &p) {
                // The last % stands for itself, since arg() replaces only a % followed by a
                // number.
                return QStringLiteral("%1 %2%")
                    .arg(yesNo(p.find<QSpinBox>("UpDown_CFG_Inject_Start")->isEnabled()))
                    .arg(p.find<QSpinBox>("UpDown_CFG_Inject_PWM_DutyCycle")->value());
            };
            QTest::newRow("ANOTHER injector: PWM editors") << s << "yes 30%";
            // Leaves the injector type as the simulator has it, a catalogue type. The percentage
            // must still read 30, but its editors are locked.
            s.ecu = [](EcuSimulator &e) {
                setWord(e, InjectorDuty, 240);
                setWord(e, InjectorPeriod, 800);
            };
            QTest::newRow("catalogue injector: PWM editors locked") << s << "no 30%";
            s.ecu = [](EcuSimulator &e) { e.setParameter(MapSensorAndLambda, 1, 1); };
            s.act = [](Program &p) {
                // The section is opened before the click, as the installer would do it. Nothing is
                // transmitted: the record in the program is what changes.
                p.window->selectPage(ConfigurationPage);
                p.window->findChild<ConfigurationTab *>()->Select_Section(9);
                p.find<QRadioButton>("RadioButton_CFG_Pressure_Sensor_C2_Absolute")->click();
            };
            s.shown = [](Program &p) {
                // Checks the flag in the record together with the editor's value, as the choice
                // has to switch both.
                return QStringLiteral("%1 %2")
                    .arg(yesNo(p.session->config().record().MAP_Sensor_C2_Absolute))
                    .arg(p.find<QSpinBox>("UpDown_CFG_Pressure_Sensor_C2")->value());
            };
            QTest::newRow("absolute pressure: the sensor's absolute C2") << s << "yes 307";
            // Averaging is asked for in the settings, but 0x21 sets bits 0 and 5 of A and 0x20
            // sets bit 5 of B. The box must end up unchecked and locked despite the setting.
            s.settings = "GEN_Averaging True\r\n";
            s.ecu = [](EcuSimulator &e) { e.setParameter(Flags65, 0x21, 0x20); };
            // Drops the pressure action of the row above, which would otherwise carry over.
            s.act = nullptr;
            s.shown = [](Program &p) {
                // Searches below the General dashboard only, so a box of the same name elsewhere
                // in the window cannot be picked up.
                auto *box = p.window->findChild<GeneralDashboard *>()->findChild<QCheckBox *>(
                    QStringLiteral("CheckBox_GEN_Averaging"));
                return QStringLiteral("%1 %2").arg(box->isChecked() ? "checked" : "unchecked",
                                                   box->isEnabled() ? "enabled" : "disabled");
            };
            QTest::newRow("petrol passes first: no averaging") << s << "unchecked disabled";
            // Settings and ECU values are both cleared, so the card describes the injectors that
            // the simulator has by itself.
            s.settings.clear();
            s.ecu = nullptr;
            s.shown = [](Program &p) { return p.text("Label_CFG_Car_Injectors"); };
            QTest::newRow("car card names the gas injectors")
                << s << "Injectors : Dorvex injector type \"V\" (old type)";
        }
        // 15. The hardware variant.
        {
            Situation s;
            s.firmware = QStringLiteral("8.30");
            s.model = 8;
            s.ecu = [](EcuSimulator &e) { e.setVariantCode(19); }; // 38 once doubled
            s.act = [](Program &p) {
                // Page and section must be open, or the button would read "hidden" with every
                // variant. Both rows use this action, which makes the second "hidden" meaningful.
                p.page(ConfigurationPage);
                p.window->findChild<ConfigurationTab *>()->Select_Section(8);
            };
            s.shown = [](Program &p) { return p.shownOrHidden("Button_CFG_RC"); };
            QTest::newRow("variant 38: remote-control table") << s << "shown";
            s.ecu = nullptr;
            QTest::newRow("other variant: no remote-control table") << s << "hidden";
        }
        // 16. Link quality.
        {
            Situation s;
            s.act = [](Program &p) {
                // The spy is made first, so the tick awaited is a new one. The panel text is then
                // at least one update old enough to hold a measured rate.
                QSignalSpy ticks(&p.session->ecu().linkQuality(), &LinkQuality::changed);
                QVERIFY(ticks.wait(3000));
            };
            s.shown = [](Program &p) {
                // The rate varies from run to run, so "8.3/s" becomes "N/s". The pattern wants a
                // first digit from 1 to 9: a rate of 0/s is left as it is and fails the row.
                return p.window->Panel_Link_Quality->text().replace(
                    QRegularExpression(QStringLiteral("^[1-9][0-9.]*/s")), QStringLiteral("N/s"));
            };
            QTest::newRow("link quality in the status bar") << s << "N/s  0.0% bad  0 reconn.";
            s.act = [](Program &p) {
                p.loseEcu();
                p.ecu().setPlugged(true);
                QVERIFY(p.connectedAndRead());
                QSignalSpy ticks(&p.session->ecu().linkQuality(), &LinkQuality::changed);
                QVERIFY(ticks.wait(3000));
            };
            s.shown = [](Program &p) {
                // The parts are separated by two spaces, and index 2 is the third, the
                // reconnections. Rate and share of bad replies are left out, as losing the ECU can
                // change both.
                return p.window->Panel_Link_Quality->text().section(QStringLiteral("  "), 2);
            };
            QTest::newRow("link quality counts reconnections") << s << "1 reconn.";
        }
    }

    // Runs once for each row. A QVERIFY that fails inside a callback leaves only that callback, so
    // the row goes on here but is already counted as failed.
    void screenFollowsTheEcu() {
        QFETCH(Situation, situation);
        QFETCH(QString, expected);
        // The constructor starts the program, so the ECU and the folder are ready by then. Program
        // is local and goes away at the end of the row, which gives each row a fresh one.
        Program p(situation);
        QVERIFY(p.connectedAndRead());
        // A first live reply must be on screen before the action, or a button state or text could
        // still be that of the unconnected program.
        QVERIFY(p.nextRepliesShown());
        if (situation.act)
            situation.act(p);
        // Polls up to 10 s and passes at the first match. A row whose expected text is true from
        // the start must therefore do its waiting in the action.
        QTRY_COMPARE_WITH_TIMEOUT(situation.shown(p), expected, 10000);
    }
};

// Supplies main() with a QApplication. The moc include below is needed because the Q_OBJECT class
// is defined in this source file.
QTEST_MAIN(TestInstallerReads)
#include "tst_installer_reads.moc"
