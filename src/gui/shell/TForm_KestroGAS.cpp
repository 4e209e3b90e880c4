/*
 * Builds the main window and runs it from start-up to shutdown. The constructor creates pages,
 * status row and logo, then connects signals and installs an application-wide event filter. Key
 * events pass from that filter through the blocking rules to a page change, a button click or the
 * current page. Size changes start a polling timer that ends in a rescale, which always works from
 * the design size and the shared scale factor. Closing runs the shutdown once: the port is told to
 * close before settings are saved. Other parts join in through the signals, so they must connect
 * before startUp() and the first show.
 */
#include "TForm_KestroGAS.h"

#include "settings/AccessibleNames.h"
#include "shell/AccessibleFactory.h"

#include "StatusPanel.h"
#include "TabOrder.h"
#include "calibration/AutoCalibrationTab.h"
#include "calibration/CalibrationTab.h"
#include "compare/CompareOfferBar.h"
#include "compare/CompareWindowHost.h"
#include "config/ConfigurationTab.h"
#include "dashboard/ErrorsTab.h"
#include "dashboard/GeneralTab.h"
#include "scope/OscilloscopeTab.h"
#include "session/AppState.h"
#include "session/EcuControls.h"
#include "session/HotKeyTable.h"
#include "session/KestroSession.h"
#include "session/LoaderUpdate.h"
#include "session/WindowPlacement.h"
#include "session/WindowScaling.h"
#include "settings/AboutTab.h"
#include "settings/Branding.h"
#include "settings/SettingsTab.h"
#include "settings/Settings_Class.h"
#include "shell/DesignCaptions.h"
#include "shell/EditionLogo.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The car and owner fields take every key the user types.
const QStringList TextFieldsWithoutHotKeys = {
    QStringLiteral("Edit_CFG_User_Find"),
    QStringLiteral("Edit_CFG_Car_Num"),
    QStringLiteral("Edit_CFG_Car_Model"),
    QStringLiteral("Edit_CFG_Car_Engine"),
    QStringLiteral("Edit_CFG_Car_Date_Mounting_set"),
    QStringLiteral("Edit_CFG_Owner_Name"),
    QStringLiteral("Edit_CFG_Owner_Phone"),
    QStringLiteral("Edit_CFG_Owner_Address"),
    QStringLiteral("Memo_CFG_Comments"),
};

// An editable combo box or a spin box keeps the focus itself, its inner field only forwarding to
// it, so the outer control is what gets tested here. A combo box that is not editable takes no
// typing and leaves the hot keys working. Null, meaning no focus at all, counts as no text entry.
bool isTextEntry(const QWidget *widget) {
    if (!widget)
        return false;
    if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->isEditable();
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget) ||
           qobject_cast<const QPlainTextEdit *>(widget) ||
           qobject_cast<const QAbstractSpinBox *>(widget);
}

// NoFocus keeps a click from pulling the focus out of the field being edited, and also leaves the
// button out of the Tab order. The object name matters: captions and findChild() lookups go by it.
QPushButton *makeButton(QWidget *parent, const QString &name, bool checkable) {
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setCheckable(checkable);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

// The order matters: pages and status row go into the panel's layout, captions are applied by
// object name once the controls exist, and the connections come last.
TForm_KestroGAS::TForm_KestroGAS(KestroSession &session, QWidget *parent)
    : QWidget(parent)
    , session_(session) {
    // Before any control exists: Qt keeps the first interface made for a widget.
    AccessibleFactory::install();
    setObjectName(QStringLiteral("Form_KestroGAS"));
    // Can be set up before there are controls, because the order is worked out anew each time the
    // window is shown.
    TabOrder::follow(this);
    createTimers();
    Panel_KestroGAS = new QFrame(this);
    Panel_KestroGAS->setObjectName(QStringLiteral("Panel_KestroGAS"));
    auto *layout = new QVBoxLayout(Panel_KestroGAS);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    PageControl_KestroGAS = new QTabWidget(Panel_KestroGAS);
    PageControl_KestroGAS->setObjectName(QStringLiteral("PageControl_KestroGAS"));
    layout->addWidget(PageControl_KestroGAS, 1);
    createPages();
    createStatusRow();
    new CompareWindowHost(session_, *this);
    createLogo();
    applyCaptions();

    // The unscaled font is kept as the base for every later scaling; reading it back from the
    // panel after a rescale would multiply the factor in again.
    designFont_ = Panel_KestroGAS->font();
    Panel_KestroGAS->setFixedSize(DesignSize);
    resize(DesignSize);
    // Makes the resize event of the first showing count as no change, so a normal start at the
    // design size does not rescale.
    lastSize_ = size();
    setWindowTitle(Branding::taskBarTitle(session_.settings().Title_Text));

    // Connected only after the pages are in: adding the first tab already emits currentChanged,
    // and that must not be reported as a page change.
    connect(PageControl_KestroGAS, &QTabWidget::currentChanged, this,
            &TForm_KestroGAS::onTabChanged);
    // Position and page are put into the settings just before they are written, so they need no
    // updating on each move of the window.
    connect(&session_.settings(), &Settings_Class::aboutToWrite, this,
            &TForm_KestroGAS::storeWindowState);
    // No feature level check is set yet, so the two level buttons start disabled as well.
    EnableEcuControls(false);
    // Key preview: the window sees every key before the focused control.
    qApp->installEventFilter(this);
}

TForm_KestroGAS::~TForm_KestroGAS() {
    // The filter works with the pages and the session, so it is taken off before the members and
    // child widgets are torn down.
    qApp->removeEventFilter(this);
}

void TForm_KestroGAS::createTimers() {
    const auto setUp = [this](QTimer &timer, const char *name, int interval) {
        timer.setObjectName(QLatin1String(name));
        timer.setInterval(interval);
        // The timers are members and children at once. This is sound because members are destroyed
        // before the QWidget base deletes its children, and a destroyed timer removes itself from
        // its parent's list.
        timer.setParent(this);
    };
    setUp(Timer_Error, "Timer_Error", ErrorMs);
    setUp(Timer_ACB_View, "Timer_ACB_View", AcbViewMs);
    setUp(Timer_KnikPoint, "Timer_KnikPoint", KnikPointMs);
    setUp(Timer_Resize, "Timer_Resize", ResizeCheckMs);
    setUp(Timer_Led_Automat, "Timer_Led_Automat", LedAutomatMs);
    setUp(Timer_OSC_Record, "Timer_OSC_Record", OscRecordMs);
    connect(&Timer_Resize, &QTimer::timeout, this, &TForm_KestroGAS::onResizeTick);
}

void TForm_KestroGAS::createPages() {
    auto *settingsTab = new SettingsTab(session_);
    auto *aboutTab = new AboutTab(session_);
    connect(aboutTab, &AboutTab::documentRequested, this, &TForm_KestroGAS::openDocument);
    connect(aboutTab, &AboutTab::helpRequested, this, &TForm_KestroGAS::openHelp);
    // The position in this array is the page number used by page(), selectPage(), the hot keys and
    // Page_Number in the settings. It has to match the tab index, which the loop below ensures by
    // adding the tabs in the same order; addTab() also hands the pages to the tab control.
    pages_ = {new GeneralTab(session_),
              new ConfigurationTab(session_),
              new CalibrationTab(session_),
              new OscilloscopeTab(session_),
              new AutoCalibrationTab(session_),
              new ErrorsTab(session_),
              settingsTab,
              aboutTab};
    for (TabPage *tab : pages_)
        PageControl_KestroGAS->addTab(tab, tab->objectName());
    session_.settings().follow(&Settings_Class::Form_Style, this,
                               [this](bool stayOnTop) { applyFormStyle(stayOnTop); });
    connect(settingsTab, &SettingsTab::settingsError, this, [this](const QString &message) {
        auto *box =
            new QMessageBox(QMessageBox::Warning, windowTitle(), message, QMessageBox::Ok, this);
        // open() returns at once, so the box has to delete itself when closed; exec() here would
        // hold up the code that emitted the signal.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    });
}

void TForm_KestroGAS::createStatusRow() {
    auto *row = new QHBoxLayout;
    row->setSpacing(2);
    Button_Select_ComPort =
        makeButton(Panel_KestroGAS, QStringLiteral("Button_Select_ComPort"), false);
    Panel_PortStatus =
        new StatusPanel(QStringLiteral("Panel_PortStatus"), QString(), Panel_KestroGAS);
    Panel_ConnectStatus =
        new StatusPanel(QStringLiteral("Panel_ConnectStatus"), QString(), Panel_KestroGAS);
    Panel_ConnectStatus_PerCent =
        new StatusPanel(QStringLiteral("Panel_ConnectStatus_PerCent"), QString(), Panel_KestroGAS);
    Panel_ProtokolStatus =
        new StatusPanel(QStringLiteral("Panel_ProtokolStatus"), QString(), Panel_KestroGAS);
    Panel_Link_Quality =
        new StatusPanel(QStringLiteral("Panel_Link_Quality"), QString(), Panel_KestroGAS);
    // Room for the widest figures, so the row does not jump as they change.
    Panel_Link_Quality->setMinimumWidth(Panel_Link_Quality->fontMetrics().horizontalAdvance(
        QStringLiteral("888.8/s  88.8% bad  88 reconn.")));
    Panel_WorkMode = new StatusPanel(QStringLiteral("Panel_WorkMode"), QString(), Panel_KestroGAS);
    Button_WorkMode = makeButton(Panel_KestroGAS, QStringLiteral("Button_WorkMode"), false);
    Panel_ErrorStatus =
        new StatusPanel(QStringLiteral("Panel_ErrorStatus"), QString(), Panel_KestroGAS);
    Panel_ProtokolStatus->setFixedWidth(16);
    // The lamp has no caption, only a colour, so a screen reader needs a name from elsewhere.
    Panel_ProtokolStatus->setProperty(AccessibleNames::NameKeyProperty,
                                      QStringLiteral("Panel_ProtokolStatus_Name"));
    for (QWidget *w :
         {static_cast<QWidget *>(Button_Select_ComPort), static_cast<QWidget *>(Panel_PortStatus),
          static_cast<QWidget *>(Panel_ConnectStatus),
          static_cast<QWidget *>(Panel_ConnectStatus_PerCent),
          static_cast<QWidget *>(Panel_ProtokolStatus), static_cast<QWidget *>(Panel_Link_Quality),
          static_cast<QWidget *>(Panel_WorkMode), static_cast<QWidget *>(Button_WorkMode)})
        row->addWidget(w);
    // The only stretch in the row: this panel takes the spare width and pushes what follows to the
    // right edge.
    row->addWidget(Panel_ErrorStatus, 1);
    row->addWidget(new CompareOfferBar(session_.compare(), Panel_KestroGAS));
    // The array counts from 0 and the object names from 1: index 0 is Button_Gas_Fors1, index 7 is
    // Button_Gas_Fors8.
    for (int i = 0; i < 8; ++i) {
        Button_Gas_Fors[static_cast<size_t>(i)] =
            makeButton(Panel_KestroGAS, QStringLiteral("Button_Gas_Fors%1").arg(i + 1), true);
        Button_Gas_Fors[static_cast<size_t>(i)]->setFixedWidth(24);
        // The caption is the cylinder number; a screen reader says what the button does.
        Button_Gas_Fors[static_cast<size_t>(i)]->setProperty(
            AccessibleNames::NameKeyProperty, QStringLiteral("Button_Gas_Fors%1_Hint").arg(i + 1));
        row->addWidget(Button_Gas_Fors[static_cast<size_t>(i)]);
    }
    Button_Gas_Fors_All = makeButton(Panel_KestroGAS, QStringLiteral("Button_Gas_Fors_All"), true);
    Button_Gas_Fors_All->setFixedWidth(24);
    Button_Gas_Fors_All->setProperty(AccessibleNames::NameKeyProperty,
                                     QStringLiteral("Button_Gas_Fors_All_Hint"));
    row->addWidget(Button_Gas_Fors_All);
    Button_Step_by_Step = makeButton(Panel_KestroGAS, QStringLiteral("Button_Step_by_Step"), false);
    row->addWidget(Button_Step_by_Step);
    Button_Select_ComPort->setFixedWidth(24);
    // The cast relies on the constructor having given the panel a QVBoxLayout before this runs.
    // The row lands below the tab control and belongs to that layout from here on.
    static_cast<QVBoxLayout *>(Panel_KestroGAS->layout())->addLayout(row);
}

// The logo is a child of the panel but not in its layout: it floats over the tab control and
// placeLogo() sets its geometry. It stays hidden until applyBranding() has a picture for it.
void TForm_KestroGAS::createLogo() {
    Panel_LOGO = new QFrame(Panel_KestroGAS);
    Panel_LOGO->setObjectName(QStringLiteral("Panel_LOGO"));
    auto *layout = new QVBoxLayout(Panel_LOGO);
    layout->setContentsMargins(0, 0, 0, 0);
    Image_LOGO = new QLabel(Panel_LOGO);
    Image_LOGO->setObjectName(QStringLiteral("Image_LOGO"));
    Image_LOGO->setScaledContents(true);
    layout->addWidget(Image_LOGO);
    Panel_LOGO->hide();
}

void TForm_KestroGAS::applyCaptions() {
    DesignCaptions::apply(this, {
                                    {"TabSheet_General", "General"},
                                    {"TabSheet_Configuration", "Configuration"},
                                    {"TabSheet_Calibration", "Calibration"},
                                    {"TabSheet_Oscilloscope", "Oscilloscope"},
                                    {"TabSheet_AutoCalibration", "AutoCalibration"},
                                    {"TabSheet_Errors", "Errors"},
                                    {"TabSheet_Settings", "Settings"},
                                    {"TabSheet_About", "About"},
                                    {"Panel_PortStatus", "Port close"},
                                    {"Panel_ConnectStatus", "Not connect"},
                                    {"Panel_ConnectStatus_PerCent", "100%"},
                                    {"Button_Gas_Fors1", "1"},
                                    {"Button_Gas_Fors2", "2"},
                                    {"Button_Gas_Fors3", "3"},
                                    {"Button_Gas_Fors4", "4"},
                                    {"Button_Gas_Fors5", "5"},
                                    {"Button_Gas_Fors6", "6"},
                                    {"Button_Gas_Fors7", "7"},
                                    {"Button_Gas_Fors8", "8"},
                                    {"Button_Gas_Fors_All", "*"},
                                    {"Button_WorkMode", "&Mode"},
                                    {"Button_Step_by_Step", "Step by step"},
                                    {"Button_Select_ComPort", "I"},
                                });
}

void TForm_KestroGAS::startUp() {
    applyBranding();
    emit startUpStep();
}

void TForm_KestroGAS::applyBranding() {
    const AppState &app = session_.app();
    const Settings_Class &settings = session_.settings();
    // Hidden first, so that each early return below leaves no logo showing, even if an earlier
    // call had shown one.
    Panel_LOGO->hide();
    if (settings.isBuiltInEdition()) {
        const QIcon icon(EditionLogo::picture(EditionIconSize));
        qApp->setWindowIcon(icon);
        setWindowIcon(icon);
        // The picture is already made for the shown size and the screen's pixel ratio; stretching
        // it would blur it. A distributor's picture is instead stretched to Logo_Width by
        // Logo_Height.
        Image_LOGO->setScaledContents(false);
        Image_LOGO->setPixmap(EditionLogo::picture(EditionLogo::ShownSize, devicePixelRatio()));
        Panel_LOGO->show();
        placeLogo();
        return;
    }
    // A missing or unreadable picture leaves the icon as it is and the panel hidden.
    const QIcon icon(app.iconPath());
    // A QIcon made from a file that cannot be read is still not null, so the list of sizes tells
    // whether a picture was really loaded.
    if (QFile::exists(app.iconPath()) && !icon.availableSizes().isEmpty()) {
        qApp->setWindowIcon(icon);
        setWindowIcon(icon);
    }
    const QPixmap logo(app.logoPath());
    if (logo.isNull() || settings.Logo_Width < 1 || settings.Logo_Height < 1)
        return;
    Image_LOGO->setScaledContents(true);
    Image_LOGO->setPixmap(logo);
    Panel_LOGO->show();
    placeLogo();
}

// The edition's logo sits 2 pixels below the tab control's top, flush with its right edge;
// a distributor's logo Logo_Top below it, one pixel inside the right edge.
void TForm_KestroGAS::placeLogo() {
    const Settings_Class &settings = session_.settings();
    // QRect::right() is the last pixel inside, not the one after it. With tabs from x = 2 to 777
    // and an edition logo of side s, x is 778 - s and its last pixel 777; a distributor's logo of
    // width w starts at 777 - w and ends at 776.
    const QRect tabs = PageControl_KestroGAS->geometry();
    if (settings.isBuiltInEdition()) {
        const int side = EditionLogo::ShownSize;
        Panel_LOGO->setGeometry(tabs.right() + 1 - side, tabs.top() + LogoOffsetNormal, side, side);
        Panel_LOGO->raise();
        return;
    }
    // Width and height follow the scale, Logo_Top does not: a logo 100 wide at scale 1.5 becomes
    // 150. Maximised, Logo_Top loses 2 pixels but never goes below the tab control's top: 10 gives
    // 8, 1 gives 0.
    const QSize size(qRound(settings.Logo_Width * scale_), qRound(settings.Logo_Height * scale_));
    const int offset =
        isMaximized() ? std::max(0, settings.Logo_Top - LogoOffsetNormal) : settings.Logo_Top;
    Panel_LOGO->setGeometry(tabs.right() - size.width(), tabs.top() + offset, size.width(),
                            size.height());
    Panel_LOGO->raise();
}

void TForm_KestroGAS::showFromSettings() {
    const Settings_Class &settings = session_.settings();
    // Set before the window is shown, since changing a window flag on a visible window hides it.
    applyFormStyle(settings.Form_Style);
    selectPage(settings.Page_Number);
    if (settings.Full_Screen) {
        showMaximized();
        return;
    }
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    // Qt may report no primary screen; an empty rectangle is passed on then instead of using a
    // null pointer.
    const QScreen *primary = QGuiApplication::primaryScreen();
    move(WindowPlacement::topLeft({settings.Position_Left, settings.Position_Top}, size(), screens,
                                  primary ? primary->availableGeometry() : QRect()));
    showNormal();
}

void TForm_KestroGAS::applyFormStyle(bool stayOnTop) {
    // Setting the flag hides a visible window, so an unchanged value must not get that far or the
    // window would flicker.
    if (stayOnTop == bool(windowFlags() & Qt::WindowStaysOnTopHint))
        return;
    // Read before the flag changes, because afterwards the window is hidden either way. A window
    // that was not yet shown stays that way.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, stayOnTop);
    if (visible)
        show();
}

QSize TForm_KestroGAS::panelSize() const {
    return Panel_KestroGAS->size();
}

int TForm_KestroGAS::currentPage() const {
    return PageControl_KestroGAS->currentIndex();
}

// Numbers outside 0 to 7 are ignored, which also covers a bad Page_Number from the settings. The
// tab control emits nothing when told to show the page it already shows, so that case calls
// onTabChanged() directly: a stored page 0 at start-up still produces tabChanged(0).
void TForm_KestroGAS::selectPage(int page) {
    if (page < 0 || page >= PageCount)
        return;
    if (page == currentPage())
        onTabChanged(page);
    else
        PageControl_KestroGAS->setCurrentIndex(page);
}

void TForm_KestroGAS::onTabChanged(int page) {
    if (QWidget *factors = findChild<QWidget *>(QStringLiteral("Panel_CFG_Cor_Fac")))
        factors->hide();
    emit tabChanged(page);
}

// Looks the controls up by object name at each call. The feature level check is asked only while
// enabling, so a check set later takes effect at the next call with true.
void TForm_KestroGAS::EnableEcuControls(bool enabled) {
    for (const QString &name : EcuControls::names()) {
        if (QWidget *control = findChild<QWidget *>(name))
            control->setEnabled(enabled);
    }
    const std::pair<const char *, int> levelButtons[] = {{EcuControls::Level27Button, 27},
                                                         {EcuControls::Level28Button, 28}};
    for (const auto &[name, level] : levelButtons) {
        auto *button = findChild<QAbstractButton *>(QLatin1String(name));
        if (!button)
            continue;
        // Firmware without the feature keeps the button disabled.
        button->setEnabled(enabled && featureLevel_ && featureLevel_(level));
        // A disabled button must not stay pressed in, or it would come back checked at the next
        // connection.
        if (!enabled)
            button->setChecked(false);
    }
    // Emitted last, so listeners find the controls in their new state and may still adjust them.
    emit ecuControlsEnabled(enabled);
}

// --- Rescaling ---

void TForm_KestroGAS::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // The new size may arrive some time after the change of state, so this only starts the watch
    // and leaves the measuring to onResizeTick().
    if (event->type() == QEvent::WindowStateChange) {
        resizeIdleChecks_ = 0;
        Timer_Resize.start();
    }
}

void TForm_KestroGAS::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    resizeIdleChecks_ = 0;
    Timer_Resize.start();
}

// Runs every 10 ms after a size or state change. A size different from lastSize_ leads to one
// rescale; 50 checks in a row without a difference, about half a second, end the watch. Each
// further resize event restarts both the timer and the count.
void TForm_KestroGAS::onResizeTick() {
    if (size() == lastSize_) {
        if (++resizeIdleChecks_ >= ResizeIdleChecks)
            Timer_Resize.stop();
        return;
    }
    Timer_Resize.stop();
    rescale();
}

// A window that is not maximised always returns to the design size, whatever size it was dragged
// to. scale_ is set first because the font and the logo are computed from it.
void TForm_KestroGAS::rescale() {
    Settings_Class &settings = session_.settings();
    // Scaled from the design size each time, so maximise and restore never drift.
    if (isMaximized()) {
        scale_ = WindowScaling::factor(DesignSize, size());
        Panel_KestroGAS->setFixedSize(WindowScaling::scaledPanel(DesignSize, size()));
        settings.Full_Screen = true;
    } else {
        scale_ = 1.0;
        Panel_KestroGAS->setFixedSize(DesignSize);
        resize(DesignSize);
        settings.Full_Screen = false;
    }
    applyScaledFont();
    // The logo is placed against the tab control's geometry, which is out of date until the layout
    // has been carried out for the new panel size and font.
    Panel_KestroGAS->layout()->activate();
    if (!Panel_LOGO->isHidden())
        placeLogo();
    // Taken after resize(): the resize event that call causes starts the watch again, which then
    // finds no difference and runs out instead of rescaling once more.
    lastSize_ = size();
    emit rescaled(scale_);
}

void TForm_KestroGAS::setProgramFont(const QFont &font) {
    designFont_ = font;
    applyScaledFont();
}

void TForm_KestroGAS::applyScaledFont() {
    QFont font = designFont_;
    // A font set in pixels reports a point size of -1 and is used unscaled. Otherwise 9 points at
    // scale 1.5 become 13.5.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(designFont_.pointSizeF() * scale_);
    Panel_KestroGAS->setFont(font);
}

// --- Life cycle ---

void TForm_KestroGAS::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // applyFormStyle() shows the window again after changing the flag, so later show events must
    // not repeat firstShown(). The flag is set before the signal for the same reason.
    if (shown_)
        return;
    shown_ = true;
    // Placed again because an earlier placement may have used tab geometry from before the first
    // layout. isHidden() is asked rather than isVisible(), as a child does not count as visible
    // until its window is.
    if (!Panel_LOGO->isHidden())
        placeLogo();
    emit firstShown();
}

bool TForm_KestroGAS::event(QEvent *event) {
    if (event->type() == QEvent::WindowActivate) {
        windowActivated_ = true;
        emit activated();
    }
    return QWidget::event(event);
}

void TForm_KestroGAS::storeWindowState() {
    Settings_Class &settings = session_.settings();
    // While maximised, the position of the normal window is what gets stored. If Qt has none to
    // offer, the earlier stored position stays.
    const QRect normal = isMaximized() ? normalGeometry() : geometry();
    if (normal.isValid()) {
        settings.Position_Top = normal.top();
        settings.Position_Left = normal.left();
    }
    settings.Page_Number = currentPage();
}

void TForm_KestroGAS::runShutdown() {
    if (shutDown_)
        return;
    // Set before the signal, so a slot that closes the window or calls this again does not start a
    // second shutdown.
    shutDown_ = true;
    for (QTimer *timer : {&Timer_Error, &Timer_ACB_View})
        timer->stop();
    emit shuttingDown();
    session_.saveAtExit();
    LoaderUpdate::apply(session_.app().startDir());
}

void TForm_KestroGAS::closeWithoutQuestion() {
    // Never reset, so any later close goes through without asking too.
    closeUnasked_ = true;
    close();
}

void TForm_KestroGAS::closeEvent(QCloseEvent *event) {
    // The check is asked only if one is set, the shutdown has not run and the close is not forced.
    // A refusal changes nothing, so the next attempt asks again.
    if (!shutDown_ && !closeUnasked_ && closeCheck_ && !closeCheck_()) {
        event->ignore();
        return;
    }
    runShutdown();
    event->accept();
}

// --- Hot keys ---

bool TForm_KestroGAS::eventFilter(QObject *watched, QEvent *event) {
    const bool press = event->type() == QEvent::KeyPress;
    if (!press && event->type() != QEvent::KeyRelease)
        return false;
    // Only the first delivery (to the focused control, or the window itself) counts; the same
    // event travelling up to the parents must not act twice.
    QWidget *focus = QApplication::focusWidget();
    auto *widget = qobject_cast<QWidget *>(watched);
    const bool firstDelivery =
        widget == focus || (widget == this && (!focus || focus->window() != this));
    // When the watched object is no widget and nothing has the focus, both pointers are null and
    // compare equal above, so the null test is needed before window() is called. Dialogs have a
    // window of their own and keep their keys.
    if (!widget || widget->window() != this || !firstDelivery)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (press)
        return handleKeyPress(key);
    if (hotKeysBlocked() || isTextEntry(focus))
        return false;
    const HotKeyAction action = HotKeyTable::action(key->key(), key->modifiers(), currentPage());
    // Releases go to the page only; the other actions are complete on the press.
    return action.kind == HotKeyAction::PageKey && page(currentPage())->pageKeyReleased(key);
}

// The fields in the list block every hot key, even page selection and exit; other text fields
// still let those two through in handleKeyPress(). A disabled tab control or the page itself can
// also block them all.
bool TForm_KestroGAS::hotKeysBlocked() const {
    const QWidget *focus = QApplication::focusWidget();
    if (focus && TextFieldsWithoutHotKeys.contains(focus->objectName()))
        return true;
    return !PageControl_KestroGAS->isEnabled() || page(currentPage())->blocksHotKeys();
}

// Returning true swallows the key, so the focused control never sees it; false passes it on as
// normal input.
bool TForm_KestroGAS::handleKeyPress(QKeyEvent *event) {
    if (hotKeysBlocked())
        return false;
    const HotKeyAction action =
        HotKeyTable::action(event->key(), event->modifiers(), currentPage());
    // In a text field only the function keys act; letters are the user's typing.
    if (isTextEntry(QApplication::focusWidget()) && action.kind != HotKeyAction::SelectPage &&
        action.kind != HotKeyAction::Exit)
        return false;
    switch (action.kind) {
    case HotKeyAction::None:
        return false;
    case HotKeyAction::SelectPage:
        selectPage(action.page);
        return true;
    case HotKeyAction::Exit:
        // The key counts as used even if the close check keeps the window open.
        close();
        return true;
    case HotKeyAction::ToggleFullScreen:
        if (isMaximized())
            showNormal();
        else
            showMaximized();
        return true;
    case HotKeyAction::OpenHelp:
        openHelp();
        return true;
    case HotKeyAction::Click: {
        auto *button = findChild<QAbstractButton *>(action.target);
        if (button && button->isEnabled())
            button->click();
        // A disabled button still uses up the key, so it does not reach the focused control; only
        // a button that does not exist lets it through.
        return button != nullptr;
    }
    case HotKeyAction::PageKey:
        return page(currentPage())->pageKeyPressed(event);
    }
    return false;
}

void TForm_KestroGAS::openHelp() {
    const QString name = HotKeyTable::helpFileName(currentPage(), session_.settings().Language);
    openDocument(QDir(session_.app().helpDir()).filePath(name));
}

// A document that does not open is the shell's business, never an error box.
void TForm_KestroGAS::openDocument(const QString &path) const {
    if (opener_)
        opener_(path);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
