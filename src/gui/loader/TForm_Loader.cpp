/*
 * Puts a window on the firmware loader and leaves the decisions to it. Button clicks and the
 * version check box go to the loader, and its stateChanged brings back a full refresh() of
 * captions, colours, gauge and enabled buttons. The loader also says when the window opens and
 * closes, and follow() carries that out. The connection percentage has a source of its own, so it
 * can be repainted alone. A file is chosen in a dialog that does not block, and a refused one is
 * explained in a message box.
 */
#include "loader/TForm_Loader.h"

#include "link/ConnectionStability.h"
#include "link/FirmwareLoader.h"
#include "settings/TextApplier.h"
#include "shell/TabOrder.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Height the refusal box is reckoned with when it is placed over the window.
constexpr int RefusalBoxHeight = 115;
// Pixels reckoned for each character and for the box's borders: a first line of 40 characters
// counts as 6 * 40 + 20 = 260 pixels wide. This is an estimate for placing the box and does not
// set its size.
constexpr int RefusalCharWidth = 6;
constexpr int RefusalMargin = 20;

// A label does not fill its background by itself, so the Window colour would not show without
// autoFillBackground. fromRgb() ignores the alpha bits, which makes a plain 0xRRGGBB value opaque.
void paint(QWidget *panel, std::uint32_t background, std::uint32_t text) {
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(background));
    palette.setColor(QPalette::WindowText, QColor::fromRgb(text));
    panel->setAutoFillBackground(true);
    panel->setPalette(palette);
}

QLabel *panel(const QString &name, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setAlignment(Qt::AlignCenter);
    // Its caption comes from the loader's state, not from the text table.
    label->setProperty(TextApplier::TextKeyProperty, QString());
    return label;
}

QLineEdit *readOnlyEdit(const QString &name, QWidget *parent) {
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
}

QLabel *label(const QString &name, const QString &caption, QWidget *parent) {
    auto *l = new QLabel(caption, parent);
    l->setObjectName(name);
    return l;
}

} // namespace

// The window hints leave a title bar without the usual close button. A close can still arrive by
// other ways, which closeEvent() deals with.
TForm_Loader::TForm_Loader(FirmwareLoader &loader, ConnectionStability &stability, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_loader(loader)
    , m_stability(stability) {
    setObjectName(QStringLiteral("Form_Loader"));
    TabOrder::follow(this);
    setWindowTitle(QStringLiteral("Loader"));
    // Comes first because the slots connected below, and refresh() itself, use the controls
    // without null checks.
    buildControls();
    connect(&m_loader, &FirmwareLoader::stateChanged, this, &TForm_Loader::refresh);
    connect(&m_loader, &FirmwareLoader::windowRequested, this, &TForm_Loader::follow);
    connect(&m_loader, &FirmwareLoader::fileRefused, this, &TForm_Loader::showRefusal);
    // A new percentage repaints one panel and spares the rest of the window a full refresh.
    connect(&m_stability, &ConnectionStability::percentChanged, this,
            &TForm_Loader::refreshPercent);
    refresh();
}

void TForm_Loader::buildControls() {
    auto *layout = new QVBoxLayout(this);
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("Panel_TG_Loader"));
    layout->addWidget(page);
    auto *grid = new QGridLayout(page);

    m_connectLabel =
        label(QStringLiteral("Label_Connect_Loader"), QStringLiteral("Connect with loader"), page);
    m_connect = panel(QStringLiteral("Panel_Connect_Loader"), page);
    m_connect->setMinimumWidth(200);
    m_percent = panel(QStringLiteral("Panel_Connect_Loader_PerCent"), page);
    m_percent->setMinimumWidth(50);
    grid->addWidget(m_connectLabel, 0, 0);
    grid->addWidget(m_connect, 0, 1);
    grid->addWidget(m_percent, 0, 2);

    m_gauge = new QProgressBar(page);
    m_gauge->setObjectName(QStringLiteral("Gauge_Loader_Transmit"));
    grid->addWidget(m_gauge, 1, 0, 1, 3);

    m_prompt = new QLabel(page);
    m_prompt->setObjectName(QStringLiteral("Label_Loader_Prompt"));
    m_prompt->setProperty(TextApplier::TextKeyProperty, QString());
    m_prompt->setAlignment(Qt::AlignCenter);
    m_prompt->setWordWrap(true);
    grid->addWidget(m_prompt, 2, 0, 1, 3);

    m_file = readOnlyEdit(QStringLiteral("Edit_Loader_File"), page);
    grid->addWidget(m_file, 3, 0, 1, 3);

    m_fileBox = new QGroupBox(QStringLiteral("Loaded file information"), page);
    m_fileBox->setObjectName(QStringLiteral("GroupBox_Loader"));
    auto *info = new QGridLayout(m_fileBox);
    m_fileName = readOnlyEdit(QStringLiteral("Edit_Loader_File_Name"), m_fileBox);
    m_fileDate = readOnlyEdit(QStringLiteral("Edit_Loader_File_Data"), m_fileBox);
    m_fileVersion = readOnlyEdit(QStringLiteral("Edit_Loader_File_Ver"), m_fileBox);
    info->addWidget(
        label(QStringLiteral("Label_Loader_File_Name"), QStringLiteral("Name"), m_fileBox), 0, 0);
    info->addWidget(m_fileName, 0, 1);
    info->addWidget(
        label(QStringLiteral("Label_Loader_File_Data"), QStringLiteral("Data"), m_fileBox), 1, 0);
    info->addWidget(m_fileDate, 1, 1);
    info->addWidget(
        label(QStringLiteral("Label_Loader_File_Ver"), QStringLiteral("Version"), m_fileBox), 2, 0);
    info->addWidget(m_fileVersion, 2, 1);
    grid->addWidget(m_fileBox, 4, 0, 1, 3);

    auto *check = new QHBoxLayout;
    m_checkVersion = new QCheckBox(page);
    m_checkVersion->setObjectName(QStringLiteral("CheckBox_Loader_Check_Version"));
    // Set before toggled is connected, so this starting value does not reach the loader. The
    // refresh() at the end of the constructor then takes over the loader's own setting.
    m_checkVersion->setChecked(true);
    m_checkVersionLabel = label(QStringLiteral("Label_Loader_Check_Version"),
                                QStringLiteral("auto checking version"), page);
    m_checkVersionLabel->setBuddy(m_checkVersion);
    // A buddy serves only the keyboard shortcut of a label; clicks on the text are caught by
    // eventFilter().
    m_checkVersionLabel->installEventFilter(this);
    check->addWidget(m_checkVersion);
    check->addWidget(m_checkVersionLabel);
    check->addStretch();
    grid->addLayout(check, 5, 0, 1, 3);
    // The other direction, from loader to box, is handled in refresh() and follow().
    connect(m_checkVersion, &QCheckBox::toggled, &m_loader, &FirmwareLoader::setCheckVersion);

    auto *buttons = new QHBoxLayout;
    m_browse = new QPushButton(QStringLiteral("Browse"), page);
    m_browse->setObjectName(QStringLiteral("Button_Loader_Browse"));
    m_load = new QPushButton(QStringLiteral("Load"), page);
    m_load->setObjectName(QStringLiteral("Button_Loader_Load"));
    m_exit = new QPushButton(QStringLiteral("Exit"), page);
    m_exit->setObjectName(QStringLiteral("Button_Loader_Exit"));
    buttons->addWidget(m_browse);
    buttons->addWidget(m_load);
    buttons->addWidget(m_exit);
    grid->addLayout(buttons, 6, 0, 1, 3);
    connect(m_browse, &QPushButton::clicked, this, &TForm_Loader::openBrowseDialog);
    connect(m_load, &QPushButton::clicked, &m_loader, &FirmwareLoader::Button_Loader_LoadClick);
    connect(m_exit, &QPushButton::clicked, &m_loader, &FirmwareLoader::Button_Loader_ExitClick);

    // One box, owned by the window, serves every refusal; showRefusal() replaces its title and
    // text.
    m_refusal =
        new QMessageBox(QMessageBox::Information, QString(), QString(), QMessageBox::Ok, this);
    m_refusal->setObjectName(QStringLiteral("MessageBox_Loader_Refusal"));
}

void TForm_Loader::openBrowseDialog() {
    // Made when needed and gone when closed: a file dialog watches its folder, which would
    // cost time on every change there while the program polls.
    if (!m_dialog) {
        m_dialog = new QFileDialog(this, QStringLiteral("Open HEX file"));
        m_dialog->setObjectName(QStringLiteral("OpenDialog_Loader"));
        m_dialog->setAttribute(Qt::WA_DeleteOnClose);
        m_dialog->setDefaultSuffix(QStringLiteral("hex"));
        m_dialog->setFileMode(QFileDialog::ExistingFile);
        // The first filter is the one selected at the start, so names ending in _.hex are offered
        // until the user picks another.
        m_dialog->setNameFilters({QStringLiteral("Loader HEX files (*_.hex)"),
                                  QStringLiteral("All HEX files (*.hex)"),
                                  QStringLiteral("All files (*)")});
        // Only an accepted choice emits fileSelected; cancelling tells the loader nothing.
        connect(m_dialog, &QFileDialog::fileSelected, &m_loader,
                &FirmwareLoader::Button_Loader_BrowseChosen);
    }
    // Asked at each opening, so a folder changed in the meantime is picked up. With no function
    // set, the dialog chooses its own folder.
    if (m_hexFolder)
        m_dialog->setDirectory(m_hexFolder());
    // Not exec(): the exchange keeps running while the dialog is open.
    m_dialog->open();
}

void TForm_Loader::showRefusal(const QString &text) {
    m_refusal->setWindowTitle(windowTitle());
    m_refusal->setText(text);
    // Only the text up to the first line break counts for the width. With the window at x = 100,
    // 500 wide, and a first line of 40 characters, the box goes to 100 + (500 - 240 - 20) / 2 =
    // 220. A line too long for the window makes the offset negative, and the box then starts to
    // the left of it.
    const int firstLine = int(text.section(QLatin1Char('\n'), 0, 0).size());
    m_refusal->move(x() + (width() - RefusalCharWidth * firstLine - RefusalMargin) / 2,
                    y() + (height() - RefusalBoxHeight) / 2);
    m_refusal->open();
}

// Acts only when the request differs from what is on screen, so a repeated one neither moves the
// window nor closes its dialogs.
void TForm_Loader::follow(bool show) {
    if (show && !isVisible()) {
        // The size must be settled before the move, since centring uses the window's own rect().
        // Subtracting that rectangle's centre turns the wanted centre into a top left corner.
        adjustSize();
        if (m_centreOn)
            move(m_centreOn->geometry().center() - rect().center());
        m_checkVersion->setChecked(m_loader.checkVersion());
        this->show();
        raise();
    } else if (!show && isVisible()) {
        // The file dialog and the refusal box are closed first so that neither is left open for a
        // loader that has finished. hide() is used and not close(), which closeEvent() would turn
        // into another Exit while loader mode is on.
        if (m_dialog)
            m_dialog->close();
        m_refusal->close();
        hide();
    }
}

// Copies the loader's whole state to the controls. It can run at any time, also while the window
// is hidden.
void TForm_Loader::refresh() {
    const StatusPanelState panelState = m_loader.connectPanel();
    m_connect->setText(panelState.caption);
    // Good is the only role told apart here; all others look the same, white on red.
    if (panelState.role == ColourRole::Good)
        paint(m_connect, PanelColours::Lime, PanelColours::Blue);
    else
        paint(m_connect, PanelColours::Red, PanelColours::White);
    // The percentage also depends on whether the loader is connected, which percentChanged does
    // not report.
    refreshPercent();

    const FirmwareLoader::Gauge gauge = m_loader.gauge();
    m_gauge->setVisible(gauge.visible);
    // With nothing to send the maximum may be 0, and a range of 0 to 0 would show Qt's endless
    // busy bar; it becomes 0 to 1.
    m_gauge->setRange(0, qMax(1, gauge.maximum));
    // QProgressBar ignores values outside its range, so an overshoot is cut to the end: progress
    // 230 of 200 shows as 200, a full bar, and not as the last value accepted.
    m_gauge->setValue(qBound(0, gauge.progress, qMax(1, gauge.maximum)));
    QPalette gaugePalette = m_gauge->palette();
    gaugePalette.setColor(
        QPalette::Highlight,
        QColor::fromRgb(gauge.complete ? PanelColours::Lime : PanelColours::Blue));
    m_gauge->setPalette(gaugePalette);

    const FirmwareLoader::Prompt prompt = m_loader.prompt();
    m_prompt->setVisible(prompt.visible);
    m_prompt->setText(prompt.text);
    // Starts from the label's own font, so its family and size stay and only weight and underline
    // are set.
    QFont font = m_prompt->font();
    font.setBold(true);
    font.setUnderline(prompt.underline);
    m_prompt->setFont(font);
    QPalette promptPalette = m_prompt->palette();
    promptPalette.setColor(QPalette::WindowText, QColor::fromRgb(prompt.colour));
    m_prompt->setPalette(promptPalette);

    m_file->setVisible(m_loader.fileBoxVisible());
    m_fileBox->setVisible(m_loader.fileBoxVisible());
    // The separators are changed for display only; the loader keeps its path as it is.
    m_file->setText(QDir::toNativeSeparators(m_loader.chosenFile()));
    m_fileName->setText(m_loader.fileName());
    m_fileDate->setText(m_loader.fileDate());
    m_fileVersion->setText(m_loader.fileVersion());
    // A real change emits toggled, which hands the loader its own value back. The box already
    // holds the new state by then, so a refresh caused by that finds both equal and goes no
    // further.
    if (m_checkVersion->isChecked() != m_loader.checkVersion())
        m_checkVersion->setChecked(m_loader.checkVersion());

    m_browse->setEnabled(m_loader.browseEnabled());
    m_load->setEnabled(m_loader.loadEnabled());
}

void TForm_Loader::refreshPercent() {
    // Without a loader connection the stability figure is not consulted: the panel shows 0% in red
    // whatever was measured.
    if (!m_loader.LoaderConnected()) {
        m_percent->setText(QStringLiteral("0%"));
        paint(m_percent, PanelColours::Red, PanelColours::White);
        return;
    }
    const PanelColours colours = m_stability.colours();
    m_percent->setText(m_stability.text());
    paint(m_percent, colours.background, colours.text);
}

void TForm_Loader::closeEvent(QCloseEvent *event) {
    // Only Exit leaves the loader; the window closes when the loader says so.
    if (m_loader.LoaderMode()) {
        // The event is refused before the loader hears of Exit, so the window stays until
        // follow(false) hides it. Outside loader mode the close goes through as usual.
        event->ignore();
        m_loader.Button_Loader_ExitClick();
        return;
    }
    QWidget::closeEvent(event);
}

// Makes the caption work like the box itself: toggle() emits toggled, so the loader hears of it
// just as with a click on the box. The event is then passed on, so the label still gets it.
bool TForm_Loader::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_checkVersionLabel && event->type() == QEvent::MouseButtonRelease)
        m_checkVersion->toggle();
    return QWidget::eventFilter(watched, event);
}
