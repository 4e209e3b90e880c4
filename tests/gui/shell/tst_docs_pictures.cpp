/*
 * Produces PNG pictures of the program's windows by running it against the simulated ECU, and
 * skips every test unless an output folder is given. A test sets up the simulator, starts the
 * program, brings up a page or window, waits until fresh data has been displayed, then grabs the
 * widget and hands the pixmap to save(). The waiting matters most: a grab taken straight after a
 * page change could show old or empty values. Checks along the way mainly make sure that the
 * intended state was reached before the picture is taken.
 */
#include "AssembledProgram.h"
#include "EcuSimulator.h"
#include "SimConsole.h"
#include "SimEncoding.h"
#include "calibration/MapFrame.h"
#include "compare/CompareWindow.h"
#include "config/Catalogues.h"
#include "config/ConfigurationTab.h"
#include "config/ParamCodec.h"
#include "dashboard/Dashboard.h"
#include "dashboard/ErrorStatus.h"
#include "dashboard/IndicatorWindows.h"
#include "dashboard/IndicatorWindowsView.h"
#include "dashboard/TForm_ICO.h"
#include "session/CalibrationChannel.h"
#include "session/CompareChannel.h"
#include "session/ConfigChannel.h"
#include "session/ConfigTransferStatus.h"
#include "session/DashboardChannel.h"
#include "session/KestroSession.h"
#include "settings/TForm_Font.h"
#include "shell/TForm_KestroGAS.h"

#include <QDir>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace {

// A 6-cylinder 6.30 ECU with a configuration of the installer's, monitoring errors.
struct Program : AssembledProgram {
    // Everything is in place before start(): identity, faults, injection scheme and the data file.
    // The model number also forms the firmware version, so 6 gives "6.30" and 8 gives "8.30". A
    // dualScheme of 0 leaves the simulator's own setting alone.
    explicit Program(quint16 sensorFaults = 0, int model = 6, int dualScheme = 0) {
        EcuIdentity identity = EcuIdentity::forModel(model);
        identity.firmwareVersion = QStringLiteral("%1.30").arg(model);
        identity.firmwareDate = QStringLiteral("2022.03.14");
        ecu().setIdentity(identity);
        ecu().setParameter(66, 0x04, 0x00);
        ecu().setSensorFaults(sensorFaults);
        if (dualScheme)
            ecu().setDualInjection(dualScheme);
        write(QStringLiteral("Demo.dat"), SimEncoding::temperatureTable());
        start();
    }
    // The ECU on gas, all cylinders, as the driver's switch asks.
    bool onGas() {
        // The mode is changed in the simulator, but the wait is on the program's dashboard, so
        // true means that the change has travelled over the link.
        ecu().selectWorkMode(4);
        return QTest::qWaitFor(
            [this] { return session->dashboard().dashboard().workMode().mode() == 4; }, 5000);
    }
    // Connected and read, the window at the size of the pictures, on page n.
    bool readyOnPage(int page) {
        // Nothing is resized or selected until the ECU has been read; on failure the window is
        // left as it was and the caller's QVERIFY stops the test.
        if (!connectedAndRead())
            return false;
        window->resize(1100, 680);
        window->selectPage(page);
        return true;
    }
    // The spy is created on each call, so only a refresh after this moment counts, not one that
    // came before the last page or section change. Gives false after 5 seconds without one.
    bool liveDataShown() {
        QSignalSpy shown(&session->dashboard(), &DashboardChannel::liveDataShown);
        return shown.wait(5000);
    }
};

quint16 bitOf(ErrorKind::Id id) {
    // Indexes the table by the enum value, so the order of ErrorKind::all() has to match the order
    // of the ids.
    return ErrorKind::all()[size_t(id)].bit();
}

} // namespace

// The pictures of the README, taken from the assembled program against the simulator when
// KESTRO_SCREENSHOT_DIR names a folder.
class TestDocsPictures : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function, and a skip here skips that function, so m_dir is never empty
    // when save() is reached.
    void init() {
        m_dir = qEnvironmentVariable("KESTRO_SCREENSHOT_DIR");
        if (m_dir.isEmpty())
            QSKIP("KESTRO_SCREENSHOT_DIR not set");
    }

    void configurationSections() {
        Program p;
        QVERIFY(p.readyOnPage(1));
        auto *tab = p.window->findChild<ConfigurationTab *>();
        QVERIFY(tab);
        tab->Select_Section(5);
        // Called after the section is selected, so that the grab follows a refresh made with this
        // section showing.
        QVERIFY(p.liveDataShown());
        save(p.window->grab(), "configuration-injectors.png");
        tab->Select_Section(14);
        QVERIFY(p.liveDataShown());
        save(p.window->grab(), "configuration-car.png");
    }

    // The switch mimic and the level read-outs (section 8), the pressure sensor's (section 9).
    void configurationSwitchAndLiveValues() {
        Program p;
        QVERIFY(p.readyOnPage(1));
        QVERIFY(p.onGas());
        auto *tab = p.window->findChild<ConfigurationTab *>();
        tab->Select_Section(8);
        QVERIFY(p.liveDataShown());
        save(p.window->grab(), "configuration-switch.png");
        tab->Select_Section(9);
        QVERIFY(p.liveDataShown());
        save(p.window->grab(), "configuration-pressure-live.png");
    }

    // An 8-cylinder car with four gas injectors (scheme 3: 1, 2, 5, 6), on gas.
    void generalTabWithDualInjection() {
        // No sensor faults, model 8, scheme 3.
        Program p(0, 8, 3);
        QVERIFY(p.readyOnPage(0));
        QVERIFY(p.onGas());
        QVERIFY(p.liveDataShown());
        // Each call waits for a new refresh, so the picture is taken after two of them since the
        // mode change was seen.
        QVERIFY(p.liveDataShown());
        save(p.window->grab(), "general-dual-injection.png");
    }

    void errorsTabWithTwoFaults() {
        // The bits are combined with OR and given to the simulator before the program starts, so
        // both faults are present from the first reading.
        Program p(bitOf(ErrorKind::PressLow) | bitOf(ErrorKind::VoltageLow));
        QVERIFY(p.readyOnPage(5));
        // Polls the panel's background until it is pure red, which proves that the fault has
        // reached the display and not just the session.
        QTRY_COMPARE_WITH_TIMEOUT(
            p.child<QWidget>("Panel_OBD_Press_Low")->palette().color(QPalette::Window),
            QColor(255, 0, 0), 5000);
        QVERIFY(p.liveDataShown());
        save(p.window->grab(), "errors-tab.png");
    }

    // Two indicator windows to the right of the main window, drawn into one picture.
    void indicatorWindowsBesideTheMainWindow() {
        Program p;
        QVERIFY(p.readyOnPage(0));
        IndicatorWindows &indicators = p.session->dashboard().indicators();
        indicators.open(IndicatorWindows::Rpm);
        indicators.open(IndicatorWindows::Pressure);
        auto *view = p.window->findChild<IndicatorWindowsView *>();
        TForm_ICO *rpm = view->window(IndicatorWindows::Rpm);
        TForm_ICO *pressure = view->window(IndicatorWindows::Pressure);
        // Opening goes through the session while the widgets belong to the view, so this confirms
        // that the view has made both windows.
        QVERIFY(rpm && pressure);
        rpm->resize(300, 190);
        pressure->resize(300, 190);
        // Called after the resize so that the contents are arranged for 300 by 190.
        rpm->layOut();
        pressure->layOut();
        QVERIFY(p.liveDataShown());

        const QPixmap main = p.window->grab();
        // The extra 320 is a gap of 10, a window of 300 and a margin of 10. The first window spans
        // 10 to 200 in height and the second starts at 220, ending at 410, well within the main
        // window's 680.
        QPixmap picture(main.width() + 320, main.height());
        // A new pixmap has undefined contents, and the windows leave parts of the right-hand strip
        // uncovered.
        picture.fill(Qt::darkGray);
        QPainter painter(&picture);
        painter.drawPixmap(0, 0, main);
        painter.drawPixmap(main.width() + 10, 10, rpm->grab());
        painter.drawPixmap(main.width() + 10, 220, pressure->grab());
        // The painter has to be finished before the pixmap it draws on is used elsewhere.
        painter.end();
        save(picture, "indicator-windows.png");
    }

    // The About tab of a distributor's copy, connected to an 8-cylinder ECU.
    void aboutTabWithAFirmBox() {
        // Uses the base class directly because the picture needs its own settings text, which
        // Program does not accept.
        AssembledProgram p;
        EcuIdentity identity = EcuIdentity::forModel(8);
        identity.firmwareVersion = QStringLiteral("8.30");
        identity.firmwareDate = QStringLiteral("2023.05.06");
        p.ecu().setIdentity(identity);
        p.start("Title_Text Gasworks Service\r\nTech_Box_Show True\r\n"
                "Tech_Text_Data Questions about an installation? Call our workshop line.\r\n"
                "Tech_Mail_Data help@gasworks.example\r\nFirm_Box_Show True\r\n"
                "Firm_Box_Name Gasworks Service Ltd.\r\n"
                "Firm_Text_Data Autogas installation and service since 1998\r\n"
                "Firm_Address_Data 12 Harbour Road, Portsmouth\r\n"
                "Firm_Phone_Data +44 23 9000 0000\r\nFirm_Site_Data www.gasworks.example\r\n");
        QVERIFY(p.connectedAndRead());
        p.window->resize(1100, 680);
        p.window->selectPage(7);
        // No signal is awaited here; the short wait just lets the event loop handle the page
        // change before the grab.
        QTest::qWait(50);
        save(p.window->grab(), "about-tab.png");
    }

    void fontWindow() {
        Program p;
        QVERIFY(p.readyOnPage(6));
        auto *form = p.window->findChild<TForm_Font *>(QStringLiteral("Form_FONT"));
        QVERIFY(form);
        form->open();
        QTRY_VERIFY(form->isVisible());
        // Grabs the font window alone, without the main window behind it.
        save(form->grab(), "font-window.png");
    }

    void generalTabWithLargerValues() {
        AssembledProgram p;
        p.ecu().setIdentity(EcuIdentity::forModel(4));
        p.start("Graph_Data_Size 4\r\n");
        QVERIFY(p.connectedAndRead());
        p.window->resize(1100, 680);
        p.window->selectPage(0);
        // Does the work of Program's liveDataShown(), which the plain base class lacks. The spy
        // comes after the page selection so that only a later refresh counts.
        QSignalSpy shown(&p.session->dashboard(), &DashboardChannel::liveDataShown);
        QVERIFY(shown.wait(5000));
        save(p.window->grab(), "general-tab-data-size.png");
    }

    // The ECU changed by another workshop, against the program: the list and the grids.
    void compareWindow() {
        Program p;
        QVERIFY(p.readyOnPage(1));
        // The ECU as the program left it: a whole write, then another workshop's changes.
        QTRY_VERIFY_WITH_TIMEOUT(p.session->compare().ecu().has_value(), 20000);
        p.session->config().requestFullWrite();
        QTRY_COMPARE_WITH_TIMEOUT(p.session->config().transferStatus().state(),
                                  ConfigTransferStatus::State::Transmitted, 20000);
        // A copy, so the changes below stay out of the program's own record and make the simulator
        // differ from it.
        Configuration_Class c = p.session->config().record();
        c.RPM_Sensitiv += 100;
        c.PG_RPM += 500;
        Catalogues catalogues = p.session->config().catalogues();
        ParamCodec codec(c, catalogues);
        SimConsole console(p.ecu());
        // Only these two codes are sent. Another field changed above would need its code added
        // here to reach the simulator.
        for (const int code : {70, 73}) {
            const ParamEntry e = codec.Build_Param(code);
            // The codec turns the changed record into the two bytes of each parameter, and the
            // console stores them directly in the simulator, past the program. Any reply but "ok"
            // ends the test.
            QCOMPARE(console.execute(QStringLiteral("param %1 %2 %3").arg(code).arg(e.a).arg(e.b)),
                     QStringLiteral("ok"));
        }
        // Also a copy: three neighbouring points are raised by different amounts, then the whole
        // map is encoded and replaces the simulator's.
        CalibrationMap map = p.session->calibration().map().map();
        map.Factor_Point[3] += 800;
        map.Factor_Point[4] += 1500;
        map.Factor_Point[5] += 400;
        p.ecu().setMap(MapFrame::payload(map));
        p.session->compare().openWindow(false);
        auto *window = p.window->findChild<CompareWindow *>(QStringLiteral("Form_Compare"));
        QVERIFY(window);
        window->resize(900, 420);
        // Created before the read is started, so that its finish cannot be missed.
        QSignalSpy read(&p.session->compare(), &CompareChannel::ecuReadFinished);
        QVERIFY(p.session->compare().readEcu());
        QVERIFY(read.wait(20000));
        window->refresh();
        const QPixmap list = window->grab();
        // The same window switches from the list to the grids, so the first grab has to be taken
        // before this line.
        window->showCalibration(true);
        const QPixmap grids = window->grab();
        // Stacks the two grabs: at 900 by 420 each, the picture is 900 by 840. Both have the same
        // width and together cover it completely, so no fill is needed.
        QPixmap picture(list.width(), list.height() + grids.height());
        QPainter painter(&picture);
        painter.drawPixmap(0, 0, list);
        painter.drawPixmap(0, list.height(), grids);
        painter.end();
        save(picture, "compare.png");
    }

private:
    void save(const QPixmap &picture, const char *name) const {
        // The format follows from the file suffix, and the folder has to exist already, as saving
        // does not create it. A failure marks the test as failed but returns only from this
        // helper, so the caller carries on.
        QVERIFY(picture.save(QDir(m_dir).filePath(QLatin1String(name))));
    }
    QString m_dir;
};

// Creates the QApplication without which no widget could be built or grabbed.
QTEST_MAIN(TestDocsPictures)
#include "tst_docs_pictures.moc"
