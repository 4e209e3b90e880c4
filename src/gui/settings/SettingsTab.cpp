/*
 * Builds the Settings tab and keeps its controls and Settings_Class in step in both directions. A
 * user's edit goes through a connection into Settings_Class::set, and the changed or loaded signal
 * brings showSettings back to copy all values to the controls with their signals blocked. The
 * constructor fixes the order: layout, groups, buttons, captions, connections, then the first
 * fill. The delay and averaging fields are spin boxes whose ranges come from Settings_Class.
 */
#include "SettingsTab.h"

#include "session/KestroSession.h"
#include "settings/AccessibleNames.h"
#include "settings/Settings_Class.h"
#include "shell/DesignCaptions.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Arrow step of both delay boxes. A typed value may lie between steps, as QSpinBox checks typed
// input against the range alone.
constexpr int DelayStep = 5;

// The range must be set before a value is shown, because QSpinBox starts at 0 to 99 and clamps to
// its range. A stored value outside min and max appears as the nearest bound.
QSpinBox *makeUpDown(QWidget *parent, const char *name, int min, int max, int step) {
    auto *box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(min, max);
    box->setSingleStep(step);
    return box;
}

// Changes the background role alone and for all colour groups, so active, inactive and disabled
// states look alike. The palette is copied first because widget->palette() gives a const
// reference.
void setBase(QWidget *widget, const QColor &colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, colour);
    widget->setPalette(palette);
}

} // namespace

// The page's object name is passed to the base class; applyCaptions uses the same name as its
// first key.
SettingsTab::SettingsTab(KestroSession &session, QWidget *parent)
    : TabPage(session, QStringLiteral("TabSheet_Settings"), parent) {
    // Must exist before buildButtons, which casts layout() to this type.
    auto *layout = new QGridLayout(this);
    buildPortGroup();
    buildDelayGroup();
    buildOptionGroup();
    buildAveragingGroup();
    layout->addWidget(portGroup_, 0, 0);
    layout->addWidget(delayGroup_, 1, 0);
    layout->addWidget(optionGroup_, 0, 1);
    layout->addWidget(averagingGroup_, 1, 1);
    buildButtons();
    // The empty row 3 takes the spare height, so the groups and buttons stay at the top.
    layout->setRowStretch(3, 1);
    // Comes after all build methods, since the captions are matched to controls by object name.
    applyCaptions();
    connectControls();
    // The first fill blocks signals, so opening the tab writes nothing to the settings even though
    // the controls are already connected.
    showSettings();
    connect(&session.settings(), &Settings_Class::loaded, this, &SettingsTab::showSettings);
}

// The parent must already have a layout, or parent->layout() is null here. The box is added at the
// end of that layout, so the order of calls is the order on screen. Its text comes later from
// applyCaptions.
QCheckBox *SettingsTab::addCheckBox(QWidget *parent, const char *name) {
    auto *box = new QCheckBox(parent);
    box->setObjectName(QLatin1String(name));
    parent->layout()->addWidget(box);
    return box;
}

void SettingsTab::buildPortGroup() {
    portGroup_ = new QGroupBox(this);
    portGroup_->setObjectName(QStringLiteral("GroupBox_Setup_Ports"));
    auto *layout = new QVBoxLayout(portGroup_);
    auto *label = new QLabel(portGroup_);
    label->setObjectName(QStringLiteral("Label_Port_Name"));
    layout->addWidget(label);
    Edit_Port_Name = new QLineEdit(portGroup_);
    Edit_Port_Name->setObjectName(QStringLiteral("Edit_Port_Name"));
    // This colour is set once; showSettings and colourReplyDelay leave it alone.
    setBase(Edit_Port_Name, fixedChoiceColour);
    layout->addWidget(Edit_Port_Name);
    CheckBox_Search_Port = addCheckBox(portGroup_, "CheckBox_Search_Port");
    CheckBox_Simulator_ON = addCheckBox(portGroup_, "CheckBox_Simulator_ON");
    // The port set-up and the font window are opened by the main window's wiring.
    auto *setups = new QHBoxLayout;
    // These two buttons have no member pointers, so other code has to find them by object name.
    for (const char *name : {"Button_Setup_Port", "Button_Setup_Font"}) {
        auto *button = new QPushButton(portGroup_);
        button->setObjectName(QLatin1String(name));
        setups->addWidget(button);
    }
    layout->addLayout(setups);
}

void SettingsTab::buildDelayGroup() {
    delayGroup_ = new QGroupBox(this);
    delayGroup_->setObjectName(QStringLiteral("GroupBox_Reply_Delay"));
    auto *layout = new QHBoxLayout(delayGroup_);
    UpDown_Reply_Delay =
        makeUpDown(delayGroup_, "UpDown_Reply_Delay", Settings_Class::ReplyDelayMin,
                   Settings_Class::ReplyDelayMax, DelayStep);
    // The group also holds a hidden field, so its title names the delay by key.
    UpDown_Reply_Delay->setProperty(AccessibleNames::NameKeyProperty,
                                    QStringLiteral("GroupBox_Reply_Delay"));
    // This is the line edit that QSpinBox creates for itself, not a second field. The spin box
    // owns it, and the pointer is kept so that colourReplyDelay can paint it too.
    Edit_Reply_Delay = UpDown_Reply_Delay->findChild<QLineEdit *>();
    Edit_Reply_Delay->setObjectName(QStringLiteral("Edit_Reply_Delay"));
    layout->addWidget(UpDown_Reply_Delay);
    UpDown_INI_Delay_Compensation = makeUpDown(delayGroup_, "UpDown_INI_Delay_Compensation",
                                               Settings_Class::DelayCompensationMin,
                                               Settings_Class::DelayCompensationMax, DelayStep);
    // Hidden, but still filled by showSettings and connected like the visible boxes, so its value
    // follows the settings.
    UpDown_INI_Delay_Compensation->hide();
    layout->addWidget(UpDown_INI_Delay_Compensation);
    layout->addStretch();
}

void SettingsTab::buildOptionGroup() {
    optionGroup_ = new QGroupBox(this);
    optionGroup_->setObjectName(QStringLiteral("GroupBox_Config_Files"));
    // The pointer is not kept: the constructor installs the layout on the group, and addCheckBox
    // reaches it through parent->layout().
    new QVBoxLayout(optionGroup_);
    CheckBox_SaveLoadData = addCheckBox(optionGroup_, "CheckBox_SaveLoadData");
    CheckBox_Transmit_Now = addCheckBox(optionGroup_, "CheckBox_Transmit_Now");
    CheckBox_Form_Style = addCheckBox(optionGroup_, "CheckBox_Form_Style");
    CheckBox_Show_Hint = addCheckBox(optionGroup_, "CheckBox_Show_Hint");
    CheckBox_checkPassword = addCheckBox(optionGroup_, "CheckBox_checkPassword");
}

void SettingsTab::buildAveragingGroup() {
    averagingGroup_ = new QGroupBox(this);
    averagingGroup_->setObjectName(QStringLiteral("GroupBox_SET_Averaging"));
    new QVBoxLayout(averagingGroup_);
    CheckBox_GEN_Averaging = addCheckBox(averagingGroup_, "CheckBox_GEN_Averaging");
    UpDown_GEN_Averaging =
        makeUpDown(averagingGroup_, "UpDown_GEN_Averaging", Settings_Class::AveragingNumMin,
                   Settings_Class::AveragingNumMax, 1);
    // The box has no label of its own, so it refers to the key of the group title for its name.
    UpDown_GEN_Averaging->setProperty(AccessibleNames::NameKeyProperty,
                                      QStringLiteral("GroupBox_SET_Averaging"));
    // Added between two addCheckBox calls, which places the number directly under the check box
    // that enables it.
    averagingGroup_->layout()->addWidget(UpDown_GEN_Averaging);
    CheckBox_GEN_Press_Averange = addCheckBox(averagingGroup_, "CheckBox_GEN_Press_Averange");
    CheckBox_CLB_Grid = addCheckBox(averagingGroup_, "CheckBox_CLB_Grid");
}

// Puts the three buttons in one row under both columns of groups. The leading stretch pushes them
// to the far end.
void SettingsTab::buildButtons() {
    auto *row = new QHBoxLayout;
    const auto add = [this, row](const char *name) {
        auto *button = new QPushButton(this);
        button->setObjectName(QLatin1String(name));
        row->addWidget(button);
        return button;
    };
    row->addStretch();
    Button_INI_Default = add("Button_INI_Default");
    Button_INI_Load = add("Button_INI_Load");
    Button_INI_Save = add("Button_INI_Save");
    // The cast is unchecked and relies on the constructor having installed a QGridLayout. The row
    // takes grid row 2 and spans two columns.
    static_cast<QGridLayout *>(layout())->addLayout(row, 2, 0, 1, 2);
}

// Each pair is an object name and its English text. A new control needs the same name here as in
// its build method. The & marks the shortcut letter, so &Save answers to Alt+S.
void SettingsTab::applyCaptions() {
    DesignCaptions::apply(this,
                          {
                              {"TabSheet_Settings", "Settings"},
                              {"GroupBox_Setup_Ports", "Port"},
                              {"Label_Port_Name", "Port name"},
                              {"CheckBox_Search_Port", "Search port at start"},
                              {"CheckBox_Simulator_ON", "Simulated ECU"},
                              {"Button_Setup_Port", "Setup Port"},
                              {"Button_Setup_Font", "Font"},
                              {"GroupBox_Reply_Delay", "Reply delay, ms"},
                              {"GroupBox_Config_Files", "Options"},
                              {"CheckBox_SaveLoadData", "Save/Load now CFG and CLB information"},
                              {"CheckBox_Transmit_Now", "Transmit Now After Change"},
                              {"CheckBox_Form_Style", "Stay On Top"},
                              {"CheckBox_Show_Hint", "Show hints"},
                              {"CheckBox_checkPassword", "Check password"},
                              {"GroupBox_SET_Averaging", "Averaging"},
                              {"CheckBox_GEN_Averaging", "Average injection times"},
                              {"CheckBox_GEN_Press_Averange", "Average pressure"},
                              {"CheckBox_CLB_Grid", "Grid on the map"},
                              {"Button_INI_Default", "&Default"},
                              {"Button_INI_Load", "&Load"},
                              {"Button_INI_Save", "&Save"},
                          });
}

// Connects each control to one settings field. The lambdas refer to the session's settings object
// itself, so it must outlive the connections.
void SettingsTab::connectControls() {
    Settings_Class &s = session().settings();
    // A pointer to member picks the field, so one lambda serves all the bool settings. A new check
    // box needs a line here and one in showSettings, or it works in one direction only.
    const auto bindBox = [this, &s](QCheckBox *box, bool Settings_Class::*field) {
        connect(box, &QCheckBox::toggled, this, [&s, field](bool on) { s.set(field, on); });
    };
    bindBox(CheckBox_Search_Port, &Settings_Class::Search_Port);
    bindBox(CheckBox_Simulator_ON, &Settings_Class::Simulator_ON);
    bindBox(CheckBox_SaveLoadData, &Settings_Class::Save_Load_Data);
    bindBox(CheckBox_Transmit_Now, &Settings_Class::Transmit_Now);
    bindBox(CheckBox_checkPassword, &Settings_Class::CheckPassword);
    bindBox(CheckBox_GEN_Press_Averange, &Settings_Class::PRESS_Averaging);
    bindBox(CheckBox_CLB_Grid, &Settings_Class::CLB_View_Grid);
    bindBox(CheckBox_Form_Style, &Settings_Class::Form_Style);
    bindBox(CheckBox_Show_Hint, &Settings_Class::Show_Hint);
    bindBox(CheckBox_GEN_Averaging, &Settings_Class::GEN_Averaging);
    // editingFinished comes on Enter or on loss of focus, so half-typed names are not stored.
    // Outer spaces are dropped: " COM3 " is stored as "COM3".
    connect(Edit_Port_Name, &QLineEdit::editingFinished, this,
            [this, &s] { s.set(&Settings_Class::Port_Name, Edit_Port_Name->text().trimmed()); });
    // valueChanged comes for arrow steps and, with the default keyboard tracking, also while a
    // number is being typed.
    connect(UpDown_GEN_Averaging, &QSpinBox::valueChanged, this,
            [&s](int value) { s.set(&Settings_Class::GEN_Averaging_Num, value); });
    connect(UpDown_Reply_Delay, &QSpinBox::valueChanged, this,
            [&s](int value) { s.set(&Settings_Class::Reply_Delay, value); });
    connect(UpDown_INI_Delay_Compensation, &QSpinBox::valueChanged, this,
            [&s](int value) { s.set(&Settings_Class::Delay_Compensation, value); });
    // The tab shows whatever changed the settings: its own controls, the General tab, a load.
    connect(&s, &Settings_Class::changed, this, &SettingsTab::showSettings);
    connect(Button_INI_Default, &QPushButton::clicked, this, &SettingsTab::onDefault);
    connect(Button_INI_Load, &QPushButton::clicked, this, &SettingsTab::onLoad);
    connect(Button_INI_Save, &QPushButton::clicked, this, &SettingsTab::onSave);
}

// Copies every bound setting to its control, whichever one changed. It can run in the middle of a
// user's edit, because that edit's own set leads back here through changed.
void SettingsTab::showSettings() {
    const Settings_Class &s = session().settings();
    // The search is recursive, so it also covers controls that other code has added to this page
    // and the line edits inside the spin boxes.
    const QList<QWidget *> controls = findChildren<QWidget *>();
    // The blockers must live until the method returns. Without them setChecked and setValue would
    // send the values straight back to the settings while the other controls still show old ones.
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    for (QWidget *control : controls)
        blockers.push_back(std::make_unique<QSignalBlocker>(control));
    Edit_Port_Name->setText(s.Port_Name);
    CheckBox_Search_Port->setChecked(s.Search_Port);
    CheckBox_Simulator_ON->setChecked(s.Simulator_ON);
    UpDown_Reply_Delay->setValue(s.Reply_Delay);
    UpDown_INI_Delay_Compensation->setValue(s.Delay_Compensation);
    CheckBox_SaveLoadData->setChecked(s.Save_Load_Data);
    CheckBox_Transmit_Now->setChecked(s.Transmit_Now);
    CheckBox_Form_Style->setChecked(s.Form_Style);
    CheckBox_Show_Hint->setChecked(s.Show_Hint);
    CheckBox_checkPassword->setChecked(s.CheckPassword);
    CheckBox_GEN_Averaging->setChecked(s.GEN_Averaging);
    UpDown_GEN_Averaging->setValue(s.GEN_Averaging_Num);
    // The number stays visible when averaging is off, but cannot be edited.
    UpDown_GEN_Averaging->setEnabled(s.GEN_Averaging);
    CheckBox_GEN_Press_Averange->setChecked(s.PRESS_Averaging);
    CheckBox_CLB_Grid->setChecked(s.CLB_View_Grid);
    // Load can be pressed only while the settings report that their file was found.
    Button_INI_Load->setEnabled(s.fileFound());
    colourReplyDelay();
}

// Marks the reply delay while the settings report it as changed, and otherwise restores the tab's
// own background. The spin box and its inner line edit are both painted, so that the whole field
// has one colour.
void SettingsTab::colourReplyDelay() {
    const bool changed = session().settings().replyDelayChanged();
    setBase(UpDown_Reply_Delay, changed ? changedColour : palette().color(QPalette::Base));
    setBase(Edit_Reply_Delay, changed ? changedColour : palette().color(QPalette::Base));
}

// Does not touch the controls itself. They are refreshed by showSettings when the settings send
// changed or loaded.
void SettingsTab::onDefault() {
    session().settings().setUserDefaults();
}

// On failure the signal carries the path of the settings, whereas onSave sends the error string.
// On success the loaded signal refreshes the tab.
void SettingsTab::onLoad() {
    if (!session().settings().load())
        emit settingsError(session().settings().settingsPath());
}

void SettingsTab::onSave() {
    Settings_Class &s = session().settings();
    if (!s.writeUserSave())
        emit settingsError(s.errorString());
    // Asked again after the write, whether it succeeded or not, so the Load button need not wait
    // for the next showSettings.
    Button_INI_Load->setEnabled(s.fileFound());
}
