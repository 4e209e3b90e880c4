/*
 * Presents the step-by-step wizard as eight pages stacked in one grid cell, of which refresh()
 * shows the current one. The core StepByStep object holds the page number and the enabled states:
 * buttons and keys call its back(), next() and close(), and its changed signal comes back to
 * refresh(). Changes of connection and live data take shorter paths that touch only their own
 * labels and buttons. Key presses go through an event filter before the focused widget sees them,
 * so that they can turn pages or move between fields. Widgets are found by object name in several
 * places, so the names are part of the logic.
 */
#include "setup/TForm_SBS.h"

#include "config/ConfigEditorBinder.h"
#include "config/Configuration_Class.h"
#include "link/EcuConnection.h"
#include "link/LiveDataDecoder.h"
#include "link/ScriptEngine.h"
#include "session/ConfigChannel.h"
#include "session/ConfigFileService.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "session/SetupChannel.h"
#include "settings/Language.h"
#include "settings/MessagePoster.h"
#include "settings/Settings_Class.h"
#include "setup/InjectionDetection.h"
#include "setup/SetupWindows.h"
#include "setup/StepByStep.h"
#include "setup/StepByStepClientFields.h"
#include "setup/StepByStepKeys.h"
#include "setup/TForm_Inject_Detect.h"
#include "shell/StatusPanel.h"
#include "shell/TabOrder.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <optional>
#include <utility>

namespace {

constexpr QSize WindowSize{520, 400};
constexpr int PrescalerParameter = 94; // its change script writes the prescaler's group
constexpr quint32 ErrorColour = 0xFF0000;

using Field = StepByStepKeys::Field;

// Read in both directions by handleKey(): from the focused widget's name to its field, and from
// the field to be focused next to its widget. A name that does not match its widget takes that
// field out of the keyboard handling.
const std::pair<Field, const char *> FieldNames[] = {
    {Field::CarNum, "Edit_SBS_Car_Num"},
    {Field::CarModel, "Edit_SBS_Car_Model"},
    {Field::CarEngine, "Edit_SBS_Car_Engine"},
    {Field::CarDate, "Edit_SBS_Car_Date_Mounting"},
    {Field::OwnerName, "Edit_SBS_Owner_Name"},
    {Field::OwnerPhone, "Edit_SBS_Owner_Phone"},
    {Field::OwnerAddress, "Edit_SBS_Owner_Address"},
    {Field::Other, "Memo_SBS_Comments"},
};

// The page-6 radio buttons and the labels that toggle them.
const char *const InjectionNames[] = {"SequentInjection", "NoSequentInjection", "MonoInjection"};
// Stands in where the language gives an empty text. Both lists are read with the same index, so
// their order must agree.
const char *const InjectionCaptions[] = {"Sequential", "Not sequential", "Mono"};

// Roles other than Good and Failed give no colours, and refreshConnectPage() passes that on to the
// panel as it is.
std::optional<PanelColours> coloursOf(ColourRole role) {
    switch (role) {
    case ColourRole::Good:
        return PanelColours::good();
    case ColourRole::Failed:
        return PanelColours::bad();
    default:
        return std::nullopt;
    }
}

QLabel *panel(QWidget *parent, const char *name) {
    auto *p = new QLabel(parent);
    p->setObjectName(QLatin1String(name));
    p->setAlignment(Qt::AlignCenter);
    p->setMinimumSize(240, 28);
    // A label does not paint its own background by default, so a background colour set in the
    // palette would not show without this.
    p->setAutoFillBackground(true);
    return p;
}

QPushButton *pushButton(QWidget *parent, const char *name) {
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

// The wizard is a reference into the session, so the session must outlive this window. centreOn is
// not the Qt parent: it gives the position and, on the last page, the contact line.
TForm_SBS::TForm_SBS(KestroSession &session, SetupWindows &setupWindows, QWidget *centreOn)
    : QWidget(nullptr, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_session(session)
    , m_wizard(session.setup().wizard())
    , m_setupWindows(setupWindows)
    , m_centreOn(centreOn) {
    setObjectName(QStringLiteral("Form_SBS"));
    TabOrder::follow(this);
    resize(WindowSize);
    auto *layout = new QVBoxLayout(this);
    auto *panelSbs = new QWidget(this);
    panelSbs->setObjectName(QStringLiteral("Panel_SBS"));
    auto *grid = new QGridLayout(panelSbs);
    layout->addWidget(panelSbs, 1);
    // Listed in page order, so page 5 takes names[4]. A further page needs an entry here and in
    // the captions of applyTexts().
    const char *const names[] = {"GroupBox_SBS_Connect",       "GroupBox_SBS_Car",
                                 "GroupBox_SBS_Information",   "GroupBox_SBS_Config",
                                 "GroupBox_SBS_RPM",           "GroupBox_SBS_Petrol_Injection",
                                 "GroupBox_SBS_Gas_Injectors", "GroupBox_SBS_ACB"};
    for (int page = 1; page <= StepByStep::LastPage; ++page) {
        QGroupBox *box = addPage(page, names[page - 1]);
        // All boxes share cell 0, 0, so the grid takes its size from the visible one and the page
        // stays centred.
        grid->addWidget(box, 0, 0, Qt::AlignCenter);
    }
    // The boxes must exist by now, since each of these steps fetches its own by page number.
    buildConnectPage();
    buildCarPages();
    buildConfigPage();
    buildRpmPage();
    buildPetrolPage();
    buildInjectorPage();
    buildAcbPage();
    buildButtons();
    layout->addWidget(m_back->parentWidget());

    // Made after the pages, so that the editors already exist when it is given the window. As a
    // child of the window it is deleted along with it.
    m_binder = new ConfigEditorBinder(
        session.config(), *this,
        [&session](const QString &key) { return session.language().text(key); },
        ConfigEditorBinder::Mirror{QStringLiteral("SBS"), false}, this);

    EcuConnection &connection = session.ecu().connection();
    connect(&m_wizard, &StepByStep::changed, this, &TForm_SBS::refresh);
    // A change of connection updates page 1 and the Back and Next buttons only; the page switching
    // and focus handling of refresh() are not needed for it.
    connect(&connection, &EcuConnection::stateChanged, this, &TForm_SBS::refreshConnectPage);
    connect(&connection.liveData(), &LiveDataDecoder::decoded, this, &TForm_SBS::showRpm);
    connect(&session.language(), &Language::changed, this, &TForm_SBS::applyTexts);
    // Brings the button up when the detection ends, but only if the wizard had started it.
    // Unchecking fires toggled(false), whose handler tests isOpen() before it closes anything.
    connect(&session.setup().detection(), &InjectionDetection::closed, this,
            [this](InjectionDetection::Owner owner) {
                if (owner == InjectionDetection::Owner::Wizard)
                    m_detect->setChecked(false);
            });
    // A file chosen on page 4 is in the record: its prescaler group goes to the ECU.
    connect(&session.configFiles(), &ConfigFileService::loaded, this, [this] {
        // Reads and clears the flag in one step, so it counts for a single load. Files loaded from
        // elsewhere find it down and send nothing.
        if (!std::exchange(m_waitingForLoad, false))
            return;
        // Asked once the load's own operation has ended, which clears the request slot.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Tested when the queued call runs, not when the file was loaded, because the link
                // may have gone in between.
                if (m_session.ecu().connection().EcuConnected())
                    m_session.ecu().engine().setRequestedOperation(PrescalerParameter);
            },
            Qt::QueuedConnection);
    });
    // Reaches just the widgets that exist at this moment, so it has to follow all the building
    // above.
    watchKeys();
    applyTexts();
    refresh();
}

TForm_SBS::~TForm_SBS() = default;

QString TForm_SBS::text(const char *key) const {
    return m_session.language().text(QString::fromLatin1(key));
}

QGroupBox *TForm_SBS::addPage(int page, const char *name) {
    auto *box = new QGroupBox(this);
    box->setObjectName(QLatin1String(name));
    box->setMinimumWidth(420);
    // Pages count from 1 and slots from 0: page 8 is kept in slot 7.
    m_pages.at(size_t(page - 1)) = box;
    return box;
}

void TForm_SBS::buildConnectPage() {
    QGroupBox *box = pageBox(1);
    auto *form = new QFormLayout(box);
    auto *connectPrompt = new QLabel(box);
    connectPrompt->setObjectName(QStringLiteral("Label_SBS_Prompt_Connect"));
    m_connectStatus = panel(box, "Panel_SBS_ConnectStatus");
    form->addRow(connectPrompt);
    form->addRow(m_connectStatus);
    auto *enginePrompt = new QLabel(box);
    enginePrompt->setObjectName(QStringLiteral("Label_SBS_Prompt_Engine"));
    m_engineStatus = panel(box, "Panel_SBS_EngineStatus");
    form->addRow(enginePrompt);
    form->addRow(m_engineStatus);
}

void TForm_SBS::buildCarPages() {
    // One helper fills both the car page and the information page; applyTexts() later asks it to
    // renew its own texts.
    m_client = new StepByStepClientFields(m_session, *pageBox(2), *pageBox(3));
}

void TForm_SBS::buildConfigPage() {
    QGroupBox *box = pageBox(4);
    auto *v = new QVBoxLayout(box);
    auto *label = new QLabel(box);
    label->setObjectName(QStringLiteral("Label_SBS_CFG"));
    v->addWidget(label);
    QPushButton *load = pushButton(box, "Button_SBS_Load_CFG");
    v->addWidget(load);
    connect(load, &QPushButton::clicked, this, &TForm_SBS::showFileList);
}

void TForm_SBS::buildRpmPage() {
    QGroupBox *box = pageBox(5);
    auto *form = new QFormLayout(box);
    auto *prompt = new QLabel(box);
    prompt->setObjectName(QStringLiteral("Label_SBS_RPM_Prompt"));
    form->addRow(prompt);
    // The box gets no items here, and the spin box below gets no range or handler: this step only
    // lays them out and names them.
    auto *divider = new QComboBox(box);
    divider->setObjectName(QStringLiteral("ComboBox_SBS_RPM_Divider"));
    auto *dividerLabel = new QLabel(box);
    dividerLabel->setObjectName(QStringLiteral("Label_SBS_RPM_Divider"));
    form->addRow(dividerLabel, divider);
    auto *row = new QWidget(box);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto *display = new QLineEdit(row);
    display->setObjectName(QStringLiteral("Edit_SBS_RPM_Sensitiv"));
    display->setReadOnly(true);
    // The field only displays a value. Without focus it is skipped by Tab, and the keyboard goes
    // to the spin box beside it.
    display->setFocusPolicy(Qt::NoFocus);
    display->setMaximumWidth(80);
    auto *upDown = new QSpinBox(row);
    upDown->setObjectName(QStringLiteral("UpDown_SBS_RPM_Sensitiv"));
    // The new value is reported when typing is finished, so entering 120 does not first pass on 1
    // and 12.
    upDown->setKeyboardTracking(false);
    upDown->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    upDown->setMaximumWidth(90);
    h->addWidget(display);
    h->addWidget(upDown);
    h->addStretch();
    auto *sensLabel = new QLabel(box);
    sensLabel->setObjectName(QStringLiteral("Label_SBS_RPM_Sensitiv"));
    form->addRow(sensLabel, row);
    m_rpmCurrent = new QLabel(box);
    m_rpmCurrent->setObjectName(QStringLiteral("Label_SBS_RPM_Current"));
    form->addRow(m_rpmCurrent);
    QPushButton *scaler = pushButton(box, "Button_SBS_RPM_Scaler");
    form->addRow(scaler);
    // The wizard passes itself, so the scaler window opens for it and not for the main window.
    connect(scaler, &QPushButton::clicked, this, [this] { m_setupWindows.openScaler(this); });
}

void TForm_SBS::buildPetrolPage() {
    QGroupBox *box = pageBox(6);
    auto *grid = new QGridLayout(box);
    for (int i = 0; i < 3; ++i) {
        auto *radio = new QRadioButton(box);
        radio->setObjectName(QStringLiteral("RadioButton_SBS_") + QLatin1String(InjectionNames[i]));
        auto *label = new QLabel(box);
        label->setObjectName(QStringLiteral("Label_SBS_") + QLatin1String(InjectionNames[i]));
        // Read back and cast in eventFilter(). Widgets without this property give null there and
        // are left alone.
        label->setProperty("radio", QVariant::fromValue<QObject *>(radio));
        // watchKeys() installs the same filter again later. Qt keeps one entry per filter object,
        // so a click is still seen once.
        label->installEventFilter(this);
        grid->addWidget(radio, i, 0);
        grid->addWidget(label, i, 1);
    }
    m_detect = pushButton(box, "Button_SBS_Inject_Detect");
    m_detect->setCheckable(true);
    grid->addWidget(m_detect, 3, 0, 1, 2);
    // toggled fires for setChecked() as well as for clicks, so the button can also come up after
    // the detection has ended. The three tests make sure that only an open detection started by
    // the wizard, with a window to close, is closed from here.
    connect(m_detect, &QPushButton::toggled, this, [this](bool down) {
        if (down)
            m_setupWindows.openDetection(this);
        else if (m_session.setup().detection().isOpen() &&
                 m_session.setup().detection().owner() == InjectionDetection::Owner::Wizard &&
                 m_setupWindows.detectionWindow())
            m_setupWindows.detectionWindow()->close();
    });
}

void TForm_SBS::buildInjectorPage() {
    QGroupBox *box = pageBox(7);
    auto *form = new QFormLayout(box);
    auto *type = new QComboBox(box);
    type->setObjectName(QStringLiteral("ComboBox_SBS_Inject_Type"));
    auto *typeLabel = new QLabel(box);
    typeLabel->setObjectName(QStringLiteral("Label_SBS_Inject_Type"));
    form->addRow(typeLabel, type);
    auto *row = new QWidget(box);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto *display = new QLineEdit(row);
    display->setObjectName(QStringLiteral("Edit_SBS_Inject_Num"));
    display->setReadOnly(true);
    display->setFocusPolicy(Qt::NoFocus);
    display->setMaximumWidth(60);
    auto *upDown = new QSpinBox(row);
    upDown->setObjectName(QStringLiteral("UpDown_SBS_Inject_Num"));
    // As on page 5, a number is passed on when its typing is finished, not digit by digit.
    upDown->setKeyboardTracking(false);
    upDown->setMaximumWidth(90);
    h->addWidget(display);
    h->addWidget(upDown);
    h->addStretch();
    auto *numLabel = new QLabel(box);
    numLabel->setObjectName(QStringLiteral("Label_SBS_Inject_Num"));
    form->addRow(numLabel, row);
}

void TForm_SBS::buildAcbPage() {
    QGroupBox *box = pageBox(8);
    auto *v = new QVBoxLayout(box);
    auto *label = new QLabel(box);
    label->setObjectName(QStringLiteral("Label_SBS_ACB"));
    v->addWidget(label);
    m_run = pushButton(box, "Button_SBS_Start_ACB");
    v->addWidget(m_run);
    m_aboutTechnic = new QLabel(box);
    m_aboutTechnic->setObjectName(QStringLiteral("Label_SBS_About_Technic"));
    m_aboutTechnic->setWordWrap(true);
    // The wait text and its count take two lines, the technician's contact up to three.
    m_aboutTechnic->setMinimumHeight(m_aboutTechnic->fontMetrics().lineSpacing() * 3);
    v->addWidget(m_aboutTechnic);
    // The click is only forwarded: starting the run needs the main window's page and button, which
    // StepByStepView reaches after closing the wizard.
    connect(m_run, &QPushButton::clicked, this, &TForm_SBS::runRequested);
}

void TForm_SBS::buildButtons() {
    auto *row = new QWidget(this);
    auto *h = new QHBoxLayout(row);
    m_back = pushButton(row, "Button_SBS_Back");
    m_next = pushButton(row, "Button_SBS_Next");
    m_cancel = pushButton(row, "Button_SBS_Cancel");
    h->addWidget(m_back);
    h->addWidget(m_next);
    h->addStretch();
    h->addWidget(m_cancel);
    connect(m_back, &QPushButton::clicked, &m_wizard, &StepByStep::back);
    connect(m_next, &QPushButton::clicked, &m_wizard, &StepByStep::next);
    // Acts on the core object alone. The window itself is hidden by StepByStepView when the
    // wizard's closed signal arrives.
    connect(m_cancel, &QPushButton::clicked, &m_wizard, &StepByStep::close);
}

void TForm_SBS::applyTexts() {
    setWindowTitle(text("Form_SBS"));
    // These are text keys in page order, not object names: page 2 is the box GroupBox_SBS_Car but
    // takes its title from GroupBox_CFG_Car.
    const char *const captions[] = {
        "GroupBox_SBS_Connect",       "GroupBox_CFG_Car",        "Information",
        "GroupBox_SBS_Config",        "GroupBox_CFG_RPM_Source", "GroupBox_CFG_Petrol_Injection",
        "GroupBox_CFG_Gas_Injectors", "GroupBox_SBS_ACB"};
    for (int page = 1; page <= StepByStep::LastPage; ++page)
        pageBox(page)->setTitle(text(captions[page - 1]));
    // Each pair holds the object name and then the text key, which differ where a text is shared
    // with another place. A label that is not found is passed over.
    const std::pair<const char *, const char *> labels[] = {
        {"Label_SBS_Prompt_Connect", "Label_SBS_Prompt_Connect"},
        {"Label_SBS_Prompt_Engine", "Label_SBS_Prompt_Engine"},
        {"Label_SBS_CFG", "Label_SBS_CFG"},
        {"Label_SBS_RPM_Prompt", "Label_SBS_RPM_Prompt"},
        {"Label_SBS_RPM_Divider", "Label_CFG_RPM_Prescaler"},
        {"Label_SBS_RPM_Sensitiv", "Label_CFG_RPM_Sensitiv"},
        {"Label_SBS_Inject_Type", "Label_CFG_Inject_Type"},
        {"Label_SBS_Inject_Num", "Label_CFG_Inject_Number"},
        {"Label_SBS_ACB", "Label_SBS_ACB"},
    };
    for (const auto &[name, key] : labels) {
        if (auto *l = findChild<QLabel *>(QLatin1String(name)))
            l->setText(text(key));
    }
    for (int i = 0; i < 3; ++i) {
        const QString key = QStringLiteral("Label_CFG_") + QLatin1String(InjectionNames[i]);
        const QString t = m_session.language().text(key);
        // The label is used without a test for null, so its name must stay in step with the one
        // given in buildPetrolPage().
        findChild<QLabel *>(QStringLiteral("Label_SBS_") + QLatin1String(InjectionNames[i]))
            ->setText(t.isEmpty() ? QLatin1String(InjectionCaptions[i]) : t);
    }
    const std::pair<const char *, const char *> buttons[] = {
        {"Button_SBS_Load_CFG", "Button_SBS_Load_CFG"},
        {"Button_SBS_RPM_Scaler", "Button_CFG_RPM_Scaler_Sensitiv"},
        {"Button_SBS_Inject_Detect", "Button_Inject_Detect"},
        {"Button_SBS_Start_ACB", "Button_SBS_Start_ACB"},
        {"Button_SBS_Cancel", "Cancel"},
    };
    // Not tested for null either: every name in the list must belong to a button that has been
    // built by now.
    for (const auto &[name, key] : buttons)
        findChild<QPushButton *>(QLatin1String(name))->setText(text(key));
    m_back->setText(QStringLiteral("< ") + text("Back"));
    m_next->setText(text("Next") + QStringLiteral(" >"));
    m_client->applyTexts();
    // The status panels and the wait text are also made from language texts, and those are written
    // in refresh().
    refresh();
}

void TForm_SBS::refresh() {
    const int current = m_wizard.page();
    // Shows one box and hides the rest. A page number outside 1 to LastPage would hide them all.
    for (int page = 1; page <= StepByStep::LastPage; ++page)
        pageBox(page)->setVisible(page == current);
    m_back->setEnabled(m_wizard.backEnabled());
    m_next->setEnabled(m_wizard.nextEnabled());
    m_cancel->setEnabled(m_wizard.cancelEnabled());
    m_run->setEnabled(m_wizard.runEnabled());
    refreshConnectPage();
    refreshAcbLabel();
    showRpm();
    // The keyboard goes on from the buttons when its field went with the page.
    QWidget *focused = focusWidget();
    // Applies when nothing has the focus, when the focused widget went away with its page, or when
    // it has just been disabled. Next is preferred, then Back, and failing both the window takes
    // the focus itself, so that key presses still reach the event filter.
    if (isVisible() && (!focused || !focused->isVisibleTo(this) || !focused->isEnabled())) {
        if (m_next->isEnabled())
            m_next->setFocus();
        else if (m_back->isEnabled())
            m_back->setFocus();
        else
            setFocus();
    }
}

void TForm_SBS::refreshConnectPage() {
    const EcuConnection &connection = m_session.ecu().connection();
    const StatusPanelState status = connection.connectStatus();
    const std::optional<PanelColours> colours = coloursOf(status.role);
    // A connection without a caption of its own is shown as not connected.
    m_connectStatus->setText(status.caption.isEmpty() ? text("Not_Connect") : status.caption);
    StatusPanel::colour(m_connectStatus, colours);
    const StepByStep::EnginePanel engine = m_wizard.enginePanel();
    // The temporary made by toLatin1() lives until the statement ends, so the pointer is valid
    // throughout the call.
    m_engineStatus->setText(text(engine.textKey.toLatin1().constData()));
    switch (engine.look) {
    case StepByStep::EngineLook::AsConnection:
        // The engine panel takes the same colours as the connection panel above it, including none
        // at all.
        StatusPanel::colour(m_engineStatus, colours);
        break;
    case StepByStep::EngineLook::Running:
        StatusPanel::colour(m_engineStatus, PanelColours::good());
        break;
    case StepByStep::EngineLook::Stopped:
        StatusPanel::colour(m_engineStatus, PanelColours::bad());
        break;
    }
    // Repeated here because a connection signal calls this method alone, and the wizard may then
    // answer differently about its buttons.
    m_next->setEnabled(m_wizard.nextEnabled());
    m_back->setEnabled(m_wizard.backEnabled());
}

void TForm_SBS::refreshAcbLabel() {
    // One label serves two purposes: the remaining seconds while the write page waits, and the
    // contact line the rest of the time. The countdown moves on only when a change of the wizard
    // brings a refresh.
    if (m_wizard.page() == StepByStep::WritePage && m_wizard.waiting()) {
        m_aboutTechnic->setText(text("Label_SBS_ACB_Wait") + QStringLiteral("\n\r") +
                                QString::number(m_wizard.countdown()) + QLatin1Char(' ') +
                                text("Dim_Sec_Long"));
        return;
    }
    // The main window's technical contact line.
    QWidget *main = m_centreOn;
    // Looked up at each refresh, so a contact line changed meanwhile is picked up. Without a main
    // window or such a label the text is left empty.
    const auto *about =
        main ? main->findChild<QLabel *>(QStringLiteral("Label_About_Technic")) : nullptr;
    m_aboutTechnic->setText(about ? about->text() : QString());
}

void TForm_SBS::showRpm() {
    // Live data can arrive while the wizard is closed; the label then keeps its last value until
    // the next refresh with the wizard open.
    if (m_wizard.isOpen())
        m_rpmCurrent->setText(QString::number(m_session.ecu().connection().liveData().data().rpm));
}

// Page 4: a file read as the Load button of the tab reads it.
void TForm_SBS::showFileList() {
    const Settings_Class &settings = m_session.settings();
    auto *d = new QFileDialog(this, QString(), settings.CFG_File_Path,
                              QStringLiteral("configuration files (*.cfg)"));
    d->setObjectName(QStringLiteral("OpenDialog_Configuration"));
    // open() returns at once and the choice arrives later by signal, so the dialog has to outlive
    // this method. It lives on the heap and deletes itself when closed.
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setOption(QFileDialog::DontUseNativeDialog);
    d->setAcceptMode(QFileDialog::AcceptOpen);
    d->setFileMode(QFileDialog::ExistingFile);
    if (!settings.CFG_File_Name.isEmpty())
        d->selectFile(settings.CFG_File_Name);
    // Shared by two cases: the dialog was cancelled, or the chosen file could not be opened.
    const auto notSelected = [this] {
        m_session.messages().post(MessagePoster::TextKey,
                                  QStringLiteral("Error_CFG_file_not_select"), ErrorColour);
    };
    connect(d, &QFileDialog::rejected, this, notSelected);
    connect(d, &QFileDialog::fileSelected, this, [this, notSelected](const QString &path) {
        QFile file(path);
        // Opened only to learn whether it can be read. It is closed again before the path is
        // handed on to the loading service.
        if (!file.open(QIODevice::ReadOnly)) {
            notSelected();
            return;
        }
        file.close();
        // Raised before the call, since loaded may be emitted before loadChosen() returns, and its
        // handler would otherwise take the file for one loaded elsewhere.
        m_waitingForLoad = true;
        m_session.configFiles().loadChosen(path);
    });
    d->open();
}

void TForm_SBS::watchKeys() {
    // The window itself is watched as well, because refresh() may leave the focus on it.
    installEventFilter(this);
    // A snapshot of the children: a widget added after this call is not watched and would need the
    // filter installed separately.
    const auto widgets = findChildren<QWidget *>();
    for (QWidget *w : widgets)
        w->installEventFilter(this);
}

bool TForm_SBS::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        // Seen once, at the widget with the focus; a key it passes on to its parents is its own.
        QWidget *focused = focusWidget() ? focusWidget() : this;
        // Without the comparison, a key that a field ignores would be handled again at its box and
        // at the window, and one press could turn more than one page. Returning true stops the
        // event before the field sees it.
        if (watched == focused && handleKey(focused, static_cast<QKeyEvent *>(event)->key()))
            return true;
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // A label of page 6 checks its radio button.
        if (auto *radio =
                qobject_cast<QRadioButton *>(watched->property("radio").value<QObject *>())) {
            if (radio->isEnabled())
                radio->click();
            // The release is used up even when the radio button is disabled, so the label does
            // nothing further with it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Gathers the page, the enabled buttons and the focused field, lets StepByStepKeys decide, and
// carries the decision out. True means the key is used up; false lets the focused widget have it
// as usual.
bool TForm_SBS::handleKey(QWidget *focused, int key) {
    StepByStepKeys::State state;
    state.page = m_wizard.page();
    state.backEnabled = m_wizard.backEnabled();
    state.nextEnabled = m_wizard.nextEnabled();
    // Worked out from the car number text, not read from the widgets' enabled state.
    state.fieldsEnabled = StepByStep::clientFieldsEnabled(m_session.configFiles().carNumberText());
    // If no name matches, as on a button, the focused field keeps its default. fieldEmpty is
    // likewise set only when the matching widget is a QLineEdit.
    for (const auto &[field, name] : FieldNames) {
        if (focused->objectName() != QLatin1String(name))
            continue;
        state.focused = field;
        if (auto *edit = qobject_cast<QLineEdit *>(focused))
            state.fieldEmpty = edit->text().isEmpty();
    }
    const StepByStepKeys::Outcome outcome = StepByStepKeys::onKey(state, key);
    switch (outcome.act) {
    case StepByStepKeys::Act::Back:
        m_wizard.back();
        return true;
    case StepByStepKeys::Act::Next:
        m_wizard.next();
        return true;
    case StepByStepKeys::Act::Focus:
        // A target that is not found or is disabled leaves the focus where it is, and the key is
        // used up all the same.
        for (const auto &[field, name] : FieldNames) {
            auto *target = findChild<QWidget *>(QLatin1String(name));
            if (field == outcome.focus && target && target->isEnabled())
                target->setFocus();
        }
        return true;
    case StepByStepKeys::Act::Swallow:
        return true;
    case StepByStepKeys::Act::Pass:
        return false;
    }
    return false;
}

void TForm_SBS::showEvent(QShowEvent *event) {
    // Worked out at every show, so the wizard follows a main window that was moved since the last
    // time.
    if (m_centreOn)
        move(m_centreOn->geometry().center() - rect().center());
    QWidget::showEvent(event);
}

// The close icon closes the wizard as Cancel does; not during page 8's wait.
void TForm_SBS::closeEvent(QCloseEvent *event) {
    // Cancel's state matters only while the wizard is open; once it is closed, the window may
    // close whatever that state is.
    if (m_wizard.isOpen() && !m_wizard.cancelEnabled()) {
        event->ignore();
        return;
    }
    // Also reached when the wizard is closed already, since the test above lets that case through.
    m_wizard.close();
    QWidget::closeEvent(event);
}
