/*
 * Joins the finished main window to the session: it creates the helper views and side windows, and
 * connects signals so that user actions reach the session's channels and their changes reach the
 * widgets. The constructor runs the steps once, in a fixed order, since later steps look up or use
 * objects made by earlier ones. Afterwards the work is done by the connected handlers, mostly
 * small lambdas that read settings, language or connection state at the moment they run. Widgets
 * looked up by name are optional, and their wiring is skipped when they are not found.
 */
#include "MainWindowWiring.h"

#include "EcuSimulator.h"
#include "SimulatedPort.h"
#include "SimulatorPortSource.h"
#include "calibration/CalibrationLivePanels.h"
#include "calibration/CorrectionTablesPanel.h"
#include "clients/ClientCardView.h"
#include "clients/ClientsWindow.h"
#include "clients/TForm_DTB.h"
#include "config/ChangedFileQuestion.h"
#include "config/ConfigFileCommands.h"
#include "config/OverwriteQuestionView.h"
#include "config/PrimingBandsView.h"
#include "config/ServiceTimeGroup.h"
#include "config/UnsentCloseQuestion.h"
#include "dashboard/AveragingGroup.h"
#include "dashboard/DashboardBindings.h"
#include "dashboard/GeneralDashboard.h"
#include "dashboard/IndicatorWindowsView.h"
#include "link/ConnectionView.h"
#include "link/EcuConnection.h"
#include "link/FirmwareLoader.h"
#include "link/LinkStatusPanels.h"
#include "link/PortSetupDialog.h"
#include "link/TForm_Port.h"
#include "loader/TForm_Loader.h"
#include "password/PasswordLockView.h"
#include "session/AutoCalibrationChannel.h"
#include "session/ConfigChannel.h"
#include "session/DashboardChannel.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "session/SessionPorts.h"
#include "session/SetupChannel.h"
#include "settings/FontApplier.h"
#include "settings/FontChoices.h"
#include "settings/Language.h"
#include "settings/MainWindowTexts.h"
#include "settings/MessagePoster.h"
#include "settings/Settings_Class.h"
#include "settings/TForm_Font.h"
#include "settings/TextApplier.h"
#include "setup/SetupWindows.h"
#include "setup/StepByStep.h"
#include "setup/StepByStepView.h"
#include "shell/MainCaption.h"
#include "shell/StatusPanel.h"
#include "shell/TForm_KestroGAS.h"
#include "shell/TabPage.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QVBoxLayout>

// The window is the QObject parent, so this object is deleted along with it.
MainWindowWiring::MainWindowWiring(KestroSession &session, TForm_KestroGAS &window)
    : QObject(&window)
    , m_session(session)
    , m_window(window) {
    wirePorts();
    wireConnection();
    wireDashboard();
    wireConfiguration();
    auto *setupWindows = new SetupWindows(session, window);
    new StepByStepView(session, window, *setupWindows);
    // Finds the view that wireConnection() made, so that step has to come first. The hold is a
    // question and not a stored state: whoever calls it learns whether the wizard is open at that
    // moment.
    if (auto *connectionView = window.findChild<ConnectionView *>()) {
        StepByStep &wizard = session.setup().wizard();
        connectionView->setHold([&wizard] { return wizard.isOpen(); });
    }
    wireLifeCycle();
    // wireLoader(), wireFonts(), wirePortSetup() and wireClients() register their windows with
    // this object's applier, so it has to exist before they run.
    m_texts = new MainWindowTexts(session, session.settings(), &window);
    wireLoader();
    wirePassword();
    wireAutoCalibration();
    wireFonts();
    wirePortSetup();
    wireClients();
}

// The program font on the main window and every side window, and the font window.
void MainWindowWiring::wireFonts() {
    m_fonts = new FontApplier(m_session.settings(), m_window, this);
    m_fontWindow = new TForm_Font(m_session.fonts(), &m_window);
    // Registered as a side window so that the text applier covers it along with the main window.
    m_texts->applier().addSideWindow(m_fontWindow);
    if (auto *button = m_window.findChild<QAbstractButton *>(QStringLiteral("Button_Setup_Font")))
        connect(button, &QAbstractButton::clicked, m_fontWindow, &TForm_Font::open);
    // The choice holds for this run; the message says why the file did not take it.
    MessagePoster &messages = m_session.messages();
    connect(&m_session.fonts(), &FontChoices::writeFailed, &messages,
            [&messages](const QString &error) { messages.post(4, error, 0xFF0000); });
}

// Button_Setup_Port: the port chosen takes effect at once.
void MainWindowWiring::wirePortSetup() {
    // The dialog and its handler are made even when the button is missing; only the way to open it
    // is then left out.
    m_portSetup = new PortSetupDialog(&m_window);
    m_texts->applier().addSideWindow(m_portSetup);
    connect(m_portSetup, &PortSetupDialog::portChosen, this,
            [this](const QString &name) { m_session.ecu().choosePort(name); });
    auto *button = m_window.findChild<QAbstractButton *>(QStringLiteral("Button_Setup_Port"));
    if (!button)
        return;
    connect(button, &QAbstractButton::clicked, this, [this] {
        // The port list and the current name are read at the click, so the dialog shows the state
        // of that moment and not of start-up. It is filled before it opens.
        m_portSetup->showPorts(m_session.ports().ports(), m_session.settings().Port_Name);
        m_portSetup->open();
    });
}

void MainWindowWiring::wireClients() {
    ClientsWindow &state = m_session.clientsWindow();
    m_clientsWindow = std::make_unique<TForm_DTB>(state, &m_window);
    m_texts->applier().addSideWindow(m_clientsWindow.get());
    // The list model is told of a language change directly, since its texts come from the model
    // and not from widget captions.
    connect(&m_session.language(), &Language::changed, &state.model(),
            &ClientListModel::textsChanged);
    new ClientCardView(m_session, m_window, *m_clientsWindow);
    new ChangedFileQuestion(m_session, m_window);
}

// The run locks what could change the map or the mode under it, and shows the Calibration tab
// while the map goes out when the installer wants to watch it.
void MainWindowWiring::wireAutoCalibration() {
    // These numbers are positions in the window's tab order and have to change with it.
    constexpr int ConfigurationPage = 1;
    constexpr int CalibrationPage = 2;
    constexpr int AutoCalibrationPage = 4;
    AutoCalibrationChannel &acb = m_session.autoCalibration();
    TForm_KestroGAS &w = m_window;
    // One timeout means one return to the auto-calibration page; a repeating timer would keep
    // pulling the user back there.
    w.Timer_ACB_View.setSingleShot(true);
    connect(&w.Timer_ACB_View, &QTimer::timeout, &w, [&w] { w.selectPage(AutoCalibrationPage); });
    // A pending return is cancelled first, otherwise the timer could leave the Calibration page
    // again just after it was shown.
    connect(&acb, &AutoCalibrationChannel::calibrationPageWanted, &w, [&w] {
        w.Timer_ACB_View.stop();
        w.selectPage(CalibrationPage);
    });
    // The return is delayed by the timer's interval, so the Calibration page stays in view for a
    // while. A new request during the wait starts the interval afresh.
    connect(&acb, &AutoCalibrationChannel::autoCalibrationPageWanted, &w,
            [&w] { w.Timer_ACB_View.start(); });
    // Both pages and the wizard button are switched off when a run begins and on again when it
    // ends. The work mode button is only switched off here; the end of a run does not touch it.
    // Stopping the timer at the end keeps a late timeout from changing the page after the run.
    connect(&acb.run(), &AutoCalibration::runningChanged, &w, [&w](bool running) {
        w.page(ConfigurationPage)->setEnabled(!running);
        w.page(CalibrationPage)->setEnabled(!running);
        if (w.Button_Step_by_Step)
            w.Button_Step_by_Step->setEnabled(!running);
        if (running && w.Button_WorkMode)
            w.Button_WorkMode->setEnabled(false);
        if (!running)
            w.Timer_ACB_View.stop();
    });
}

// Defined here and not in the header, because the unique_ptr members need the complete types that
// the header only declares forward.
MainWindowWiring::~MainWindowWiring() = default;

void MainWindowWiring::wirePassword() {
    auto *lock = new PasswordLockView(m_session, m_window, this);
    m_caption = new MainCaption(m_session, m_window, this);
    // The caption is built again once the password window closes, so that it reflects the state
    // the lock was left in.
    connect(lock, &PasswordLockView::windowClosed, m_caption, &MainCaption::rebuild);
}

void MainWindowWiring::wirePorts() {
    EcuChannel &ecu = m_session.ecu();
    m_simulator = std::make_unique<SimulatorPortSource>();
    // The session's ports keep callbacks holding this raw pointer. m_simulator owns the object, so
    // it must not be replaced while those callbacks can still be called.
    SimulatorPortSource *simulator = m_simulator.get();
    m_session.ports().setSimulator({[simulator] { return simulator->makePort(); },
                                    [simulator] { return simulator->isPlugged(); }});
    new LinkStatusPanels(ecu.link(), m_window.Panel_PortStatus, m_window.Panel_ProtokolStatus,
                         this);
    // The channel starts on the window's start-up signal and not here, so the rest of the wiring
    // is in place before data flows. This connection has to exist before the window emits it.
    connect(&m_window, &TForm_KestroGAS::startUpStep, this, [&ecu] { ecu.start(); });
}

void MainWindowWiring::wireConnection() {
    EcuConnection &connection = m_session.ecu().connection();
    new ConnectionView(m_window, connection, this);
    m_portWindow = std::make_unique<TForm_Port>(connection.portSearch());
    connect(&m_session.ecu(), &EcuChannel::ecuControlsRequested, &m_window,
            &TForm_KestroGAS::EnableEcuControls);
    connect(m_window.Button_Select_ComPort, &QAbstractButton::clicked, this,
            [&connection] { connection.portSearch().start(); });
    // Once a second: how well the line carries the conversation.
    LinkQuality &quality = m_session.ecu().linkQuality();
    StatusPanel *panel = m_window.Panel_Link_Quality;
    // Text and tooltip are made from the language in force at each call, so a changed language
    // shows with the next quality change. The call after the connection fills the panel before the
    // first change arrives.
    const auto show = [this, &quality, panel] {
        const auto tr = [this](const QString &key) { return m_session.language().text(key); };
        panel->setText(quality.text(tr));
        panel->setToolTip(quality.hint(tr));
    };
    connect(&quality, &LinkQuality::changed, panel, show);
    show();
}

// The General tab's averaging switches edit the same settings as the Settings tab.
void MainWindowWiring::bindAveraging(AveragingGroup &group) {
    // The settings hold the values and the group only mirrors them: a switch writes its setting,
    // and a change made elsewhere comes back through show().
    Settings_Class &s = m_session.settings();
    const auto show = [&group, &s] {
        group.setValues(s.GEN_Averaging, s.GEN_Averaging_Num, s.PRESS_Averaging);
    };
    show();
    connect(&s, &Settings_Class::changed, &group, show);
    connect(&group, &AveragingGroup::averagingChanged, this,
            [&s](bool on) { s.set(&Settings_Class::GEN_Averaging, on); });
    connect(&group, &AveragingGroup::samplesChanged, this,
            [&s](int n) { s.set(&Settings_Class::GEN_Averaging_Num, n); });
    connect(&group, &AveragingGroup::pressureAveragingChanged, this,
            [&s](bool on) { s.set(&Settings_Class::PRESS_Averaging, on); });
}

void MainWindowWiring::wireDashboard() {
    DashboardChannel &channel = m_session.dashboard();
    auto *indicators = new IndicatorWindowsView(m_session, &m_window);
    indicators->setObjectName(QStringLiteral("IndicatorWindowsView"));
    // The General tab's part is skipped when the page is absent; the indicator windows, force-gas
    // buttons, status panels and timers below are wired either way.
    if (auto *page = m_window.findChild<QWidget *>(QStringLiteral("TabSheet_General"))) {
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *general = new GeneralDashboard(page);
        layout->addWidget(general);
        general->attach(channel);
        connect(general, &GeneralDashboard::indicatorRequested, &channel.indicators(),
                &IndicatorWindows::open);
        bindAveraging(*general->averaging());
        // The "A" marks beside the columns and the pressure show the switches and flip them.
        Settings_Class &s = m_session.settings();
        // The marks are drawn from the settings and not from the group, so a change made in
        // another place updates them too.
        const auto marks = [general, &s] {
            general->setAveragingMarks(s.GEN_Averaging, s.PRESS_Averaging);
        };
        marks();
        connect(&s, &Settings_Class::changed, general, marks);
        connect(general, &GeneralDashboard::pressAveragingToggleRequested, general->averaging(),
                &AveragingGroup::togglePressureAveraging);
        // Goes through every check box of this name in the window, since the same switch may stand
        // on more than one tab. The search runs at each change, so boxes added later are covered
        // as well.
        const auto allowAveraging = [this](bool allowed) {
            for (auto *box :
                 m_window.findChildren<QCheckBox *>(QStringLiteral("CheckBox_GEN_Averaging")))
                box->setEnabled(allowed);
        };
        connect(&channel, &DashboardChannel::averagingAllowedChanged, this, allowAveraging);
        // The signal reports changes only, so the present state is applied once by hand.
        allowAveraging(channel.averagingAllowed());
        connect(&m_window, &TForm_KestroGAS::rescaled, general,
                &GeneralDashboard::relayoutInjectors);
    }

    // The Calibration tab's values and the correction grids open their windows by double click.
    IndicatorWindows &windows = channel.indicators();
    // Only panels that exist now are connected; one created later would not open indicator
    // windows. The same holds for the correction tables.
    for (auto *values : m_window.findChildren<CalibrationLivePanels *>())
        connect(values, &CalibrationLivePanels::indicatorRequested, &windows,
                &IndicatorWindows::open);
    for (auto *tables : m_window.findChildren<CorrectionTablesPanel *>())
        connect(tables, &CorrectionTablesPanel::indicatorRequested, &windows,
                &IndicatorWindows::open);

    QList<QAbstractButton *> forceGas;
    for (QPushButton *button : m_window.Button_Gas_Fors)
        forceGas.append(button);
    Dashboard &dashboard = channel.dashboard();
    DashboardBindings::bindForceGas(dashboard.forceGas(), forceGas, m_window.Button_Gas_Fors_All);
    DashboardBindings::bindWorkMode(
        dashboard, m_window.Panel_WorkMode, m_window.Button_WorkMode,
        [this](const QString &key) { return m_session.language().text(key); });
    DashboardBindings::bindErrorStatus(channel.statusMessages(), m_window.Panel_ErrorStatus);
    // The two timers belong to the window and are lent to the status messages and the lamps, which
    // therefore need the window alive while they use them.
    channel.statusMessages().attachTimer(&m_window.Timer_Error);
    dashboard.lamps().attachTimer(&m_window.Timer_Led_Automat);
}

void MainWindowWiring::wireConfiguration() {
    TForm_KestroGAS *window = &m_window;
    // Passed as questions, so the configuration channel gets the window's present state each time
    // it asks.
    m_session.config().setWindowState([window] { return window->windowActivated(); },
                                      [window] { return window->isEnabled(); });
    // The dual injection and remote-control buttons need their firmware feature levels.
    EcuConnection &connection = m_session.ecu().connection();
    // The level is looked up at each check, because the identification depends on the ECU that is
    // connected at the time.
    m_window.setFeatureLevelCheck(
        [&connection](int level) { return connection.identification().hasFeatureLevel(level); });
    auto *files = new ConfigFileCommands(m_session, m_window);
    // The Errors tab's own Load reads only the error records; its Save is the whole file.
    if (auto *load = m_window.findChild<QPushButton *>(QStringLiteral("Button_OBD_Load")))
        connect(load, &QPushButton::clicked, files, &ConfigFileCommands::showErrorRecordLoadDialog);
    if (auto *save = m_window.findChild<QPushButton *>(QStringLiteral("Button_OBD_Save")))
        connect(save, &QPushButton::clicked, files, &ConfigFileCommands::showSaveDialog);
    new PrimingBandsView(m_session, m_window, this);
    ServiceTimeGroup::addTo(m_session, m_window);
    new UnsentCloseQuestion(m_session, m_window);
    new OverwriteQuestionView(m_session, m_window);
}

void MainWindowWiring::wireLoader() {
    FirmwareLoader &loader = m_session.loader();
    m_loaderWindow =
        std::make_unique<TForm_Loader>(loader, m_session.ecu().connection().stability());
    m_loaderWindow->setCentreOn(&m_window);
    // The folder is copied into the callback, which so does not depend on this function's local. A
    // start folder of /opt/app gives /opt/app/HEX.
    const QString startDir = m_session.app().startDir();
    m_loaderWindow->setHexFolder(
        [startDir] { return QDir(startDir).filePath(QStringLiteral("HEX")); });
    m_texts->applier().addSideWindow(m_loaderWindow.get());
    connect(m_window.Panel_ConnectStatus, &StatusPanel::pressed, &loader, &FirmwareLoader::open);
    // The main window does not stay on top of the loader; Exit restores the chosen style.
    connect(&loader, &FirmwareLoader::loaderModeChanged, this, [this](bool on) {
        // Form_Style is read when the loader mode ends, so a style changed in the meantime is the
        // one applied.
        m_window.applyFormStyle(on ? false : m_session.settings().Form_Style);
    });
}

void MainWindowWiring::wireLifeCycle() {
    EcuChannel &ecu = m_session.ecu();
    LiveDataDecoder &liveData = ecu.connection().liveData();
    // Every display starts from its idle value; while no ECU answers, a new page shows the
    // last values at once instead of waiting for a reply.
    liveData.refresh();
    connect(&m_window, &TForm_KestroGAS::tabChanged, this, [&ecu, &liveData] {
        if (!ecu.connection().EcuConnected())
            liveData.refresh();
    });
    connect(&m_window, &TForm_KestroGAS::shuttingDown, this, [&ecu] {
        // Sending and the watchdog stop before the port closes, so that neither acts on a port
        // that is already gone.
        ecu.link().stopSendingAndWatchdog();
        if (ecu.port().isOpen())
            ecu.port().close();
    });
}
