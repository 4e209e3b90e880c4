/*
 * Shows the ECU's error state and edits the settings of its error monitoring. Depending on the
 * ECU's capability and the OBD_ON setting, it shows either a plain list of current errors or a
 * grid with one row per error kind. Each editor is registered under a configuration field key:
 * fill() copies the record into the editors, and write() takes a user's change back to the record
 * and on to the ECU. Error changes go through redraw(), live data through showMeasuredValues().
 * The widgets must be built before any of these run, since they use them without null checks.
 */
#include "ErrorsTab.h"

#include "config/ConfigFieldTable.h"
#include "config/ConfigModel.h"
#include "config/ConfigTransfer.h"
#include "dashboard/DashboardColours.h"
#include "link/LiveData.h"
#include "link/ScriptCodes.h"
#include "link/ScriptEngine.h"
#include "session/ConfigChannel.h"
#include "session/ConfigFileService.h"
#include "session/DashboardChannel.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "settings/Language.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <utility>

namespace {

// Threshold editors of a row: field key, editor, relation sign, decimals shown (0: the integer;
// 1 and 2: hundredths shown with that many decimals), range and step in the field's units.
struct Threshold {
    const char *key;
    const char *editor;
    const char *sign;
    int decimals;
    int min;
    int max;
    int step;
};

// The fixed part of a grid row. Only the first thresholdCount thresholds are filled in; the rest
// hold null strings and must not be read.
struct RowSpec {
    const char *messageLabel;
    std::array<Threshold, 2> thresholds;
    int thresholdCount;
};

// Volts and bar thresholds are kept in hundredths; the bar and battery ones move by 0.1 and
// show one decimal.
const std::array<RowSpec, ErrorKind::Count> &rowSpecs() {
    // Indexed by error kind, so the order must match ErrorKind and the values in
    // showMeasuredValues(). The numbers are in the units of the record: 5, 500, 5 with two
    // decimals gives 0.05 to 5.00 in steps of 0.05, and a step of 10 is 0.1.
    static const std::array<RowSpec, ErrorKind::Count> specs{{
        {"Label_OBD_Injectors_Msg",
         {{{"OBD_Inject_Volt_Min", "UpDown_OBD_Inject_Volt_Min", "<", 2, 5, 500, 5},
           {"OBD_Inject_Volt_Max", "UpDown_OBD_Inject_Volt_Max", ">", 2, 5, 500, 5}}},
         2},
        {"Label_OBD_Pump_Msg",
         {{{"OBD_Pump_Volt_Min", "UpDown_OBD_Pump_Volt_Min", "<", 2, 5, 500, 5},
           {"OBD_Pump_Volt_Max", "UpDown_OBD_Pump_Volt_Max", ">", 2, 5, 500, 5}}},
         2},
        {"Label_OBD_Solenoid_Msg",
         {{{"OBD_Solenoid_Volt_Min", "UpDown_OBD_Solenoid_Volt_Min", "<", 2, 5, 500, 5},
           {"OBD_Solenoid_Volt_Max", "UpDown_OBD_Solenoid_Volt_Max", ">", 2, 5, 500, 5}}},
         2},
        {"Label_OBD_Press_Volt_Msg",
         {{{"OBD_Press_Volt_Min", "UpDown_OBD_Press_Volt_Min", "<", 2, 5, 500, 5},
           {"OBD_Press_Volt_Max", "UpDown_OBD_Press_Volt_Max", ">", 2, 5, 500, 5}}},
         2},
        {"Label_OBD_Pressure_Low_Msg",
         {{{"OBD_Pressure_Low", "UpDown_OBD_Pressure_Low", "<", 1, 5, 1500, 10}}},
         1},
        {"Label_OBD_Pressure_High_Msg",
         {{{"OBD_Pressure_High", "UpDown_OBD_Pressure_High", ">", 1, 5, 3000, 10}}},
         1},
        {"Label_OBD_Voltage_Low_Msg",
         {{{"OBD_Voltage_Low", "UpDown_OBD_Voltage_Low", "<", 1, 5, 1500, 10}}},
         1},
        {"Label_OBD_Voltage_High_Msg",
         {{{"OBD_Voltage_High", "UpDown_OBD_Voltage_High", ">", 1, 5, 2046, 10}}},
         1},
        {"Label_OBD_RPM_Msg", {}, 0},
        {"Label_OBD_Temper_Msg",
         {{{"OBD_Temper_Low", "UpDown_OBD_Temper_Low", "<", 0, -50, 100, 1},
           {"OBD_Temper_High", "UpDown_OBD_Temper_High", ">", 0, -50, 150, 1}}},
         2},
    }};
    return specs;
}

// Builds the field key of one setting of a kind: the name "Pump" with "_GP_ON" would give
// "OBD_Pump_GP_ON". The kind must be a valid index, as it isn't checked.
QString kindKey(int kind, const char *suffix) {
    return QStringLiteral("OBD_%1%2")
        .arg(QLatin1String(Configuration_Class::OBD_Kind_Names()[kind]), QLatin1String(suffix));
}

// A widget without auto-fill lets its parent's background show through, so the palette alone
// wouldn't colour it.
void paint(QWidget *widget, StatusColour colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, DashboardColours::toColor(colour));
    palette.setColor(QPalette::Button, DashboardColours::toColor(colour));
    widget->setAutoFillBackground(true);
    widget->setPalette(palette);
}

void setTextColour(QLabel *label, StatusColour colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, DashboardColours::toColor(colour));
    label->setPalette(palette);
}

// Each floating-point editor carries the factor between record and display as a property, so that
// fill() can convert a value without knowing which method made the editor.
const char *const ScaleProperty = "scale";

// Hundredths shown with one decimal drop the last digit rather than round it.
double shownValue(int value, const QDoubleSpinBox &box) {
    const double scale = box.property(ScaleProperty).toDouble();
    // The integer division does the dropping: 1419 becomes 141, shown as 14.1, where rounding
    // would give 14.2. Other editors just divide: 250 hundredths give 2.5 and 15 tenths give 1.5.
    if (scale == 100.0 && box.decimals() == 1)
        return (value / 10) / 10.0;
    return value / scale;
}

QString hundredths(int value) {
    return QLocale().toString(value / 100.0, 'f', 2);
}

} // namespace

// Builds the three parts first, then connects the sources of change, and finally brings everything
// to the current state. The strip stays visible, while fill() picks either the simple part or the
// grid.
ErrorsTab::ErrorsTab(KestroSession &session, QWidget *parent)
    : TabPage(session, QStringLiteral("TabSheet_Errors"), parent)
    , m_errors(session.dashboard().dashboard().errors()) {
    auto *layout = new QVBoxLayout(this);
    buildStrip();
    layout->addWidget(m_strip);
    buildSimple();
    layout->addWidget(m_simple);
    buildGrid();
    layout->addWidget(m_grid, 1);

    connect(&m_errors, &ErrorStatus::redrawNeeded, this, &ErrorsTab::redraw);
    connect(&session.language(), &Language::changed, this, &ErrorsTab::retranslateYesNo);
    DashboardChannel &dashboard = session.dashboard();
    connect(&dashboard, &DashboardChannel::liveDataShown, this,
            [this] { showLiveValues(this->session().ecu().connection().liveData().data()); });
    connect(&dashboard.dashboard().workMode(), &WorkModeDisplay::cpuClockChanged, this, [this] {
        m_clock->setText(this->session().dashboard().dashboard().workMode().cpuClockText());
    });
    EcuConnection &connection = session.ecu().connection();
    // Runs on connecting as well as on disconnecting. Either way the record no longer counts as
    // read from the ECU, which holds coupleWarnings() back until the second parameter block has
    // been decoded again.
    connect(&connection, &EcuConnection::connectedChanged, this, [this](bool connected) {
        if (!connected)
            m_clock->setText(QStringLiteral("0"));
        m_ecuRecordsRead = false;
        showCapability();
    });
    connect(&session.config().transfer(), &ConfigTransfer::paramBlock2Decoded, this, [this] {
        m_ecuRecordsRead = true;
        coupleWarnings();
    });
    // A loaded error snapshot shows its measured values until the next reply.
    connect(&session.configFiles(), &ConfigFileService::errorRecordsLoaded, this,
            [this](const ConfigFile::SnapshotRead &snapshot) {
                // A copy, so the snapshot's values are laid over the live ones for display only
                // and the connection's own data stays as it is.
                LiveData shown = this->session().ecu().connection().liveData().data();
                ConfigFile::putMeasuredValues(snapshot, shown);
                showMeasuredValues(shown);
            });
    ConfigModel &model = session.config().model();
    connect(&model, &ConfigModel::changed, this, &ErrorsTab::fill);
    // A replaced record may switch on kinds that the connected ECU can't monitor, so the
    // capability check has to run again as well.
    connect(&model, &ConfigModel::recordReplaced, this, [this] {
        fill();
        showCapability();
    });
    fill();
    showCapability();
    redraw();
}

QString ErrorsTab::text(const char *key) const {
    return session().language().text(QString::fromLatin1(key));
}

// Builds the top line: the monitoring switch, the gas pulse setting, the ECU clock and the button
// that changes it. The gas pulse controls are kept as members because fill() hides them while the
// grid is hidden.
void ErrorsTab::buildStrip() {
    m_strip = new QFrame(this);
    m_strip->setObjectName(QStringLiteral("Panel_OBD"));
    m_strip->setFrameShape(QFrame::StyledPanel);
    auto *row = new QHBoxLayout(m_strip);
    auto *onLabel = new QLabel(text("Label_OBD_ON"), m_strip);
    onLabel->setObjectName(QStringLiteral("Label_OBD_ON"));
    row->addWidget(onLabel);
    m_obdOn = yesNo(QStringLiteral("ComboBox_OBD_ON"), QStringLiteral("OBD_ON"));
    m_obdOn->setParent(m_strip);
    onLabel->setBuddy(m_obdOn);
    row->addWidget(m_obdOn);
    m_gasPulseLabel = new QLabel(text("Label_OBD_Gas_Pulse"), m_strip);
    m_gasPulseLabel->setObjectName(QStringLiteral("Label_OBD_Gas_Pulse"));
    row->addWidget(m_gasPulseLabel);
    m_gasPulse = intEditor(QStringLiteral("UpDown_OBD_Gas_Pulse"), QStringLiteral("OBD_Gas_Pulse"),
                           0, 32, 1);
    row->addWidget(m_gasPulse);
    row->addStretch(1);
    row->addWidget(new QLabel(text("Label_ERR_CPU_Freq"), m_strip));
    m_clock = new QLabel(QStringLiteral("0"), m_strip);
    m_clock->setObjectName(QStringLiteral("Label_ERR_CPU_Freq_MHz"));
    row->addWidget(m_clock);
    auto *unit = new QLabel(text("Label_ERR_CPU_Freq_Dim"), m_strip);
    unit->setObjectName(QStringLiteral("Label_ERR_CPU_Freq_Dim"));
    row->addWidget(unit);
    m_changeClock = new QPushButton(text("Change"), m_strip);
    m_changeClock->setObjectName(QStringLiteral("Button_ERR_Change_Freq"));
    row->addWidget(m_changeClock);
    // The transmission message is shown before the request is made, so the user sees a reaction to
    // the press straight away.
    connect(m_changeClock, &QPushButton::clicked, this, [this] {
        session().dashboard().statusMessages().showNow(StatusColour::Aqua,
                                                       text("Error_Transmission"));
        session().dashboard().dashboard().requestCpuClockChange();
    });
}

// Builds the plain view, which stands in for the grid. Its text comes from redraw(), and its
// button requests the clearing directly, without storing a clear date as the grid's button does.
void ErrorsTab::buildSimple() {
    m_simple = new QWidget(this);
    auto *layout = new QVBoxLayout(m_simple);
    auto *label = new QLabel(text("Label_ERR_Current"), m_simple);
    label->setObjectName(QStringLiteral("Label_ERR_Current"));
    layout->addWidget(label);
    m_memo = new QPlainTextEdit(m_simple);
    m_memo->setObjectName(QStringLiteral("Memo_ERR_Current"));
    m_memo->setReadOnly(true);
    label->setBuddy(m_memo);
    layout->addWidget(m_memo, 1);
    auto *clear = new QPushButton(text("Button_ERR_Clear"), m_simple);
    clear->setObjectName(QStringLiteral("Button_ERR_Clear"));
    layout->addWidget(clear, 0, Qt::AlignLeft);
    connect(clear, &QPushButton::clicked, this,
            [this] { session().dashboard().dashboard().requestErrorClear(); });
}

// Lays out a caption row, one row per error kind and a closing row. Captions take row 0, so kind 0
// sits in row 1 and the closing row is Count + 1.
void ErrorsTab::buildGrid() {
    m_grid = new QFrame(this);
    m_grid->setObjectName(QStringLiteral("Panel_OBD_Data"));
    auto *grid = new QGridLayout(m_grid);
    const char *captions[] = {"Label_OBD_Caption_3", "Label_OBD_Caption_2", "Label_OBD_Caption_1",
                              "Label_OBD_Caption_4", "Label_OBD_Caption_5", "Label_OBD_Caption_6",
                              "Label_OBD_Caption_7", "Label_OBD_Caption_8"};
    // Column 2, the measured value, has no caption of its own. The third caption starts at column
    // 3 and spans three columns, the same ones a row's thresholds and message use.
    const int columns[] = {0, 1, 3, 6, 7, 8, 9, 10};
    for (int i = 0; i < 8; ++i) {
        auto *caption = new QLabel(text(captions[i]), m_grid);
        caption->setObjectName(QLatin1String(captions[i]));
        caption->setWordWrap(true);
        grid->addWidget(caption, 0, columns[i], 1, i == 2 ? 3 : 1);
    }
    for (int kind = 0; kind < ErrorKind::Count; ++kind)
        buildRow(kind, kind + 1);
    const int last = ErrorKind::Count + 1;
    m_cleared = new QLabel(m_grid);
    m_cleared->setObjectName(QStringLiteral("Label_OBD_Cleared"));
    grid->addWidget(m_cleared, last, 0, 1, 4);
    // The buttons share one cell row under the reaction columns, so they never widen them.
    auto *buttons = new QHBoxLayout;
    grid->addLayout(buttons, last, 6, 1, 5);
    auto *clear = new QPushButton(text("Clear"), m_grid);
    clear->setObjectName(QStringLiteral("Button_OBD_Clear"));
    buttons->addWidget(clear);
    auto *defaults = new QPushButton(text("Default"), m_grid);
    defaults->setObjectName(QStringLiteral("Button_OBD_Default"));
    buttons->addWidget(defaults);
    // Load and Save of a configuration file from this tab; kept, but not shown.
    for (const auto &[name, captionKey] :
         {std::pair{"Button_OBD_Load", "Load"}, std::pair{"Button_OBD_Save", "Save"}}) {
        auto *button = new QPushButton(text(captionKey), m_grid);
        button->setObjectName(QLatin1String(name));
        button->hide();
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    // The clear date goes through write(), so it reaches the record and, if the field has a
    // parameter, the ECU. A second press on the same day marks the clearing again but finds the
    // date unchanged and stores nothing.
    connect(clear, &QPushButton::clicked, this, [this] {
        session().dashboard().dashboard().markErrorClear();
        write(QStringLiteral("OBD_Clear_Date"),
              QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));
    });
    connect(defaults, &QPushButton::clicked, this, [this] {
        if (!session().ecu().connection().EcuConnected())
            return;
        ConfigChannel &config = session().config();
        // The defaults depend on m_capable, so they suit the connected ECU. They are in the record
        // before the transfer is started.
        config.model().edit([this](Configuration_Class &c) {
            ConfigFieldTable::setErrorRecordDefaults(c, m_capable);
        });
        // The settings live in the second parameter block, which the whole-configuration
        // write leaves out; OBD_ON follows in the general flags.
        session().ecu().engine().setRequestedOperation(ScriptOperation::WriteParams2);
        config.transmitNow().Transmit_Change_Always(66);
    });
}

// Builds the widgets of one error kind and keeps pointers to them in m_rows, where fill() and
// redraw() find them. The kind's name goes into both the object names and the field keys, so a
// changed name needs a matching entry in ConfigFieldTable or the editor stays unconnected to the
// record.
void ErrorsTab::buildRow(int kind, int gridRow) {
    auto *grid = static_cast<QGridLayout *>(m_grid->layout());
    const ErrorKind &spec = ErrorKind::all()[std::size_t(kind)];
    const RowSpec &rowSpec = rowSpecs()[std::size_t(kind)];
    const QString name = QLatin1String(Configuration_Class::OBD_Kind_Names()[kind]);
    Row &row = m_rows[std::size_t(kind)];

    row.panel = new QFrame(m_grid);
    row.panel->setObjectName(QStringLiteral("Panel_OBD_") + name);
    auto *panelLayout = new QHBoxLayout(row.panel);
    row.on = new QCheckBox(row.panel);
    row.on->setObjectName(QStringLiteral("CheckBox_OBD_%1_ON").arg(name));
    panelLayout->addWidget(row.on);
    grid->addWidget(row.panel, gridRow, 0);
    // The RPM row has no switch in the configuration: its box is permanently ticked and isn't
    // registered in m_editors, so neither fill() nor write() touches it.
    if (kind == ErrorKind::Rpm) {
        row.on->setChecked(true);
        row.on->setEnabled(false);
    } else {
        const QString key = kindKey(kind, "_ON");
        m_editors.insert(key, row.on);
        connect(row.on, &QCheckBox::toggled, this, [this, key](bool on) {
            write(key, on);
            // The ECU monitors afresh: the current word no longer applies.
            m_errors.clearCurrent();
        });
    }

    auto *label = new QLabel(text(spec.labelKey), m_grid);
    label->setObjectName(QLatin1String(spec.labelKey));
    grid->addWidget(label, gridRow, 1);
    row.data = new QLabel(m_grid);
    row.data->setObjectName(QStringLiteral("Label_OBD_%1_Data").arg(name));
    row.data->setAutoFillBackground(true);
    row.data->setAlignment(Qt::AlignCenter);
    // Room for the widest measured value, a pressure or voltage such as "14.11".
    row.data->setMinimumWidth(row.data->fontMetrics().horizontalAdvance(QStringLiteral("00.000")));
    grid->addWidget(row.data, gridRow, 2);
    row.message = new QLabel(m_grid);
    row.message->setObjectName(QLatin1String(rowSpec.messageLabel));
    // The message shares its cells with the thresholds. It starts hidden, and redraw() shows one
    // or the other.
    row.message->hide();
    grid->addWidget(row.message, gridRow, 3, 1, 3);
    // Whole-number thresholds get a plain spin box, such as the temperature from -50. The others
    // are hundredths and get a scaled one. The relation sign appears only as a tooltip.
    for (int t = 0; t < rowSpec.thresholdCount; ++t) {
        const Threshold &th = rowSpec.thresholds[std::size_t(t)];
        QWidget *editor = nullptr;
        if (th.decimals == 0)
            editor =
                intEditor(QLatin1String(th.editor), QLatin1String(th.key), th.min, th.max, th.step);
        else
            editor = scaledEditor(QLatin1String(th.editor), QLatin1String(th.key), th.min, th.max,
                                  th.step, th.decimals);
        editor->setToolTip(QLatin1String(th.sign));
        grid->addWidget(editor, gridRow, 3 + t);
        row.thresholds << editor;
    }

    row.gp = yesNo(QStringLiteral("ComboBox_OBD_%1_GP_ON").arg(name), kindKey(kind, "_GP_ON"));
    row.rc = yesNo(QStringLiteral("ComboBox_OBD_%1_RC_ON").arg(name), kindKey(kind, "_RC_ON"));
    row.save =
        yesNo(QStringLiteral("ComboBox_OBD_%1_Save_ON").arg(name), kindKey(kind, "_Save_ON"));
    const bool rpm = kind == ErrorKind::Rpm;
    // The RPM filter is kept in tenths of a second; the caption says seconds.
    if (rpm)
        row.filter = tenthsEditor(QStringLiteral("UpDown_OBD_%1_Filter").arg(name),
                                  kindKey(kind, "_Filter"), 5, 30);
    else
        row.filter = intEditor(QStringLiteral("UpDown_OBD_%1_Filter").arg(name),
                               kindKey(kind, "_Filter"), 0, 255, 1);
    row.delay = intEditor(QStringLiteral("UpDown_OBD_%1_Delay").arg(name), kindKey(kind, "_Delay"),
                          0, 600, 5);
    grid->addWidget(row.gp, gridRow, 6);
    grid->addWidget(row.rc, gridRow, 7);
    grid->addWidget(row.filter, gridRow, 8);
    grid->addWidget(row.save, gridRow, 9);
    grid->addWidget(row.delay, gridRow, 10);
    // In the RPM row only the filter can be edited. The others still show the record's values but
    // stay disabled, and fill() skips this row when it sets the enabled states.
    if (rpm) {
        for (QWidget *w : {static_cast<QWidget *>(row.gp), static_cast<QWidget *>(row.rc),
                           static_cast<QWidget *>(row.save), static_cast<QWidget *>(row.delay)})
            w->setEnabled(false);
    }
}

// Makes a Yes/No box for a boolean field. Index 0 is Yes and 1 is No, an order that fill() and
// retranslateYesNo() rely on too.
QComboBox *ErrorsTab::yesNo(const QString &name, const QString &key) {
    auto *box = new QComboBox(this);
    box->setObjectName(name);
    // Adding the first item makes it current and emits the index signal. The handler is connected
    // further down, so building the box doesn't write "Yes" into the record.
    box->addItems({text("Error_Yes"), text("Error_No")});
    m_editors.insert(key, box);
    m_yesNo << box;
    connect(box, &QComboBox::currentIndexChanged, this, [this, key](int index) {
        // An empty selection has index -1, which stands for neither answer and is ignored.
        if (index == 0 || index == 1)
            write(key, index == 0);
    });
    return box;
}

// Makes a spin box for a field shown in the record's own units. The range is set before the
// handler is connected, so clamping the initial 0 to the minimum writes nothing.
QSpinBox *ErrorsTab::intEditor(const QString &name, const QString &key, int min, int max,
                               int step) {
    auto *box = new QSpinBox(this);
    box->setObjectName(name);
    box->setRange(min, max);
    box->setSingleStep(step);
    m_editors.insert(key, box);
    connect(box, &QSpinBox::valueChanged, this, [this, key](int value) { write(key, value); });
    return box;
}

// Makes an editor for a field kept in hundredths. The limits and the step arrive in hundredths and
// are divided by 100 for the box: 5, 1500 and 10 with one decimal give steps of 0.1 up to 15.0.
QDoubleSpinBox *ErrorsTab::scaledEditor(const QString &name, const QString &key, int min, int max,
                                        int step, int decimals) {
    auto *box = new QDoubleSpinBox(this);
    box->setObjectName(name);
    box->setDecimals(decimals);
    constexpr double scale = 100.0;
    box->setProperty(ScaleProperty, scale);
    // One decimal (bar, battery volts) is always written with a point.
    if (decimals == 1)
        box->setLocale(QLocale::c());
    box->setRange(min / scale, max / scale);
    box->setSingleStep(step / scale);
    m_editors.insert(key, box);
    // Rounding is needed because decimal fractions aren't exact in binary: 0.29 * 100 comes out
    // just under 29, and truncating it would store 28.
    connect(box, &QDoubleSpinBox::valueChanged, this,
            [this, key, scale](double value) { write(key, qRound(value * scale)); });
    return box;
}

// As scaledEditor(), but for tenths and always with a point and one decimal. The RPM filter's 5 to
// 30 becomes 0.5 to 3.0 in steps of 0.1, and an entry of 1.5 is stored as 15.
QDoubleSpinBox *ErrorsTab::tenthsEditor(const QString &name, const QString &key, int min, int max) {
    auto *box = new QDoubleSpinBox(this);
    box->setObjectName(name);
    box->setDecimals(1);
    constexpr double scale = 10.0;
    box->setProperty(ScaleProperty, scale);
    box->setLocale(QLocale::c());
    box->setRange(min / scale, max / scale);
    box->setSingleStep(1 / scale);
    m_editors.insert(key, box);
    connect(box, &QDoubleSpinBox::valueChanged, this,
            [this, key, scale](double value) { write(key, qRound(value * scale)); });
    return box;
}

// Replaces the item texts in place. Clearing and refilling the boxes would move their index and so
// trigger write().
void ErrorsTab::retranslateYesNo() {
    for (QComboBox *box : std::as_const(m_yesNo)) {
        box->setItemText(0, text("Error_Yes"));
        box->setItemText(1, text("Error_No"));
    }
}

// The one edit path: the record first, then the parameter at once while connected.
void ErrorsTab::write(const QString &key, const QVariant &value) {
    // While fill() sets the editors their change signals arrive here too. Without this test the
    // display form would be stored: 1419 shown as 14.1 would come back as 1410.
    if (m_filling)
        return;
    // A key that the field table doesn't know is dropped without effect.
    const ConfigField *field = ConfigFieldTable::find(key);
    if (!field)
        return;
    ConfigChannel &config = session().config();
    // An unchanged value is neither stored nor sent again.
    if (field->value(config.model().record()) == value)
        return;
    // If the model doesn't take the value, nothing is transmitted, so the ECU isn't given a
    // setting that the record lacks.
    if (!config.model().setValue(*field, value))
        return;
    if (field->sends != ConfigField::NoParam)
        config.transmitNow().Transmit_Change_Always(field->sends);
}

// Brings the whole tab in line with the record: first the editors' values, then which of them are
// enabled and which parts are visible. It runs after every model change, so it must not write
// anything back while it sets the values.
void ErrorsTab::fill() {
    m_filling = true;
    const Configuration_Class &c = session().config().model().record();
    // A spin box clamps what it is given: 600 in a box for 5 to 500 hundredths shows as 5.00,
    // while the record keeps 600 until the user edits the value. An editor whose key has no field
    // is left as it is.
    for (auto it = m_editors.cbegin(); it != m_editors.cend(); ++it) {
        const ConfigField *field = ConfigFieldTable::find(it.key());
        if (!field)
            continue;
        const QVariant value = field->value(c);
        if (auto *box = qobject_cast<QComboBox *>(it.value()))
            box->setCurrentIndex(value.toBool() ? 0 : 1);
        else if (auto *check = qobject_cast<QCheckBox *>(it.value()))
            check->setChecked(value.toBool());
        else if (auto *spin = qobject_cast<QSpinBox *>(it.value()))
            spin->setValue(value.toInt());
        else if (auto *dspin = qobject_cast<QDoubleSpinBox *>(it.value()))
            dspin->setValue(shownValue(value.toInt(), *dspin));
    }
    m_filling = false;
    // Called only after m_filling is cleared and before the enabled states are worked out, so
    // those take any switched-off warning into account.
    coupleWarnings();
    m_cleared->setText(text("Label_OBD_Cleared") + QStringLiteral(" : ") + c.OBD_Clear_Date);
    const bool coupled = m_errors.variantCode() == ErrorStatus::CoupledVariant;
    // Each row follows its kind's ON setting: when off, its editors are disabled and its measured
    // value is hidden. The RPM row has no such setting and keeps the state buildRow() gave it.
    for (int kind = 0; kind < ErrorKind::Count; ++kind) {
        if (kind == ErrorKind::Rpm)
            continue;
        const Row &row = m_rows[std::size_t(kind)];
        const OBD_Kind_Settings &s = c.OBD_Kind[std::size_t(kind)];
        for (QWidget *w : row.thresholds)
            w->setEnabled(s.ON);
        for (QWidget *w : {static_cast<QWidget *>(row.gp), static_cast<QWidget *>(row.save),
                           static_cast<QWidget *>(row.filter), static_cast<QWidget *>(row.delay)})
            w->setEnabled(s.ON);
        // Under the coupled variant the warning depends on the gas-to-petrol change. With GP_ON
        // off its box is disabled, matching the value that coupleWarnings() enforces.
        row.rc->setEnabled(s.ON && (!coupled || s.GP_ON));
        row.data->setVisible(s.ON);
    }
    m_gasPulseLabel->setVisible(m_capable && c.OBD_ON);
    m_gasPulse->setVisible(m_capable && c.OBD_ON);
    m_grid->setVisible(m_capable && c.OBD_ON);
    // isVisibleTo() tells whether the grid would be visible if the tab were. Plain isVisible() is
    // false whenever another tab is in front, and would then bring up the simple view beside the
    // grid.
    m_simple->setVisible(!m_grid->isVisibleTo(this));
    redraw();
}

// Under the coupled variant a warning without the gas-to-petrol change is switched off and
// both flag parameters go out (132 carries 133). Only once the ECU's own settings are in:
// before, the record still holds the program's and would overwrite the ECU's.
void ErrorsTab::coupleWarnings() {
    if (!session().ecu().connection().EcuConnected() || !m_ecuRecordsRead ||
        m_errors.variantCode() != ErrorStatus::CoupledVariant)
        return;
    ConfigChannel &config = session().config();
    // Tried on a copy first: when the call returns false the model is neither edited nor sent.
    // This matters because fill() calls this method after every change.
    Configuration_Class record = config.model().record();
    if (!ErrorStatus::coupleWarnings(record))
        return;
    config.model().edit([](Configuration_Class &c) { ErrorStatus::coupleWarnings(c); });
    config.transmitNow().Transmit_Change_Always(132);
}

// Works out whether the connected ECU supports the monitoring and adapts the controls. Without a
// connection the capability counts as missing, so the grid is hidden, but the record keeps its
// settings.
void ErrorsTab::showCapability() {
    EcuConnection &connection = session().ecu().connection();
    const bool known = connection.EcuConnected();
    m_capable = known && ErrorStatus::capable(connection.identification().versionCode());
    ConfigModel &model = session().config().model();
    // A connected ECU without the capability gets the monitoring, pump and solenoid switches
    // turned off in the record; nothing is sent from here. The edit is made only if one of them is
    // on. m_capable is set beforehand because fill(), which model changes trigger, reads it.
    if (known && !m_capable &&
        (model.record().OBD_ON || model.record().OBD_Kind[1].ON || model.record().OBD_Kind[2].ON)) {
        model.edit([](Configuration_Class &c) {
            c.OBD_ON = false;
            c.OBD_Kind[ErrorKind::Pump].ON = false;
            c.OBD_Kind[ErrorKind::Solenoid].ON = false;
        });
    }
    m_obdOn->setEnabled(m_capable);
    for (int kind : {int(ErrorKind::Pump), int(ErrorKind::Solenoid)})
        m_rows[std::size_t(kind)].on->setEnabled(m_capable);
    // The grid's visibility depends on m_capable, so the tab is filled again even when the record
    // didn't change.
    fill();
}

// Shows the error state in three places: the simple view's text, the grid's rows and the
// dashboard's status messages. It reads everything afresh from m_errors and the record, so it can
// be called at any time once the widgets exist.
void ErrorsTab::redraw() {
    ++m_redraws;
    const quint16 current = m_errors.OBD_Error_Mode();
    QStringList lines;
    if (current == 0) {
        lines << text("Memo_ERR_OK");
    } else {
        if (current & ErrorStatus::TempAux1Fault)
            lines << text("Memo_ERR_TempAUX1");
        if (current & ErrorStatus::PressInjectFault)
            lines << text("Memo_ERR_PressInject");
        // Bits without a text of their own are listed as one hexadecimal number of at least four
        // digits, so 0x20 reads "0x0020".
        if (m_errors.unknownBits())
            lines << text("LNG_Error") + QStringLiteral(" 0x%1").arg(m_errors.unknownBits(), 4, 16,
                                                                     QLatin1Char('0'));
    }
    m_memo->setPlainText(lines.join(QLatin1Char('\n')));

    const Configuration_Class &c = session().config().model().record();
    // The text above is needed with monitoring off as well, since the simple view is then the
    // visible one. The rows below matter only with monitoring on.
    if (!c.OBD_ON)
        return;
    bool anyError = false;
    const QString error = text("LNG_Error");
    const QString fault = text("LNG_Fault");
    for (int kind = 0; kind < ErrorKind::Count; ++kind) {
        const ErrorKind &spec = ErrorKind::all()[std::size_t(kind)];
        Row &row = m_rows[std::size_t(kind)];
        // Only the injectors row adds a suffix to its message.
        const QString suffix = kind == ErrorKind::Injectors ? m_errors.injectorSuffix() : QString();
        StatusColour status = StatusColour::Blue;
        bool shown = false;
        // A stored fault is set first and a current error after it, so with both present the row
        // reads as an error in red. A stored fault alone gives a fuchsia message and leaves the
        // panel blue.
        if (kind != ErrorKind::Rpm && m_errors.hasStored(spec)) {
            row.message->setText(fault + suffix);
            setTextColour(row.message, StatusColour::Fuchsia);
            shown = true;
        }
        if (m_errors.hasCurrent(spec)) {
            row.message->setText(error + suffix);
            setTextColour(row.message, StatusColour::Red);
            status = StatusColour::Red;
            shown = true;
            // An RPM error colours its own row but doesn't count towards the dashboard's status
            // message.
            anyError = anyError || kind != ErrorKind::Rpm;
        }
        // Silver replaces the colour chosen so far, red included. The value cell below then takes
        // its yellow background with black text, because it turns red only for a red status.
        if (kind != ErrorKind::Rpm && !c.OBD_Kind[std::size_t(kind)].ON)
            status = StatusColour::Silver;
        if (kind == ErrorKind::TempSensor && !m_errors.TempAUX1_OK())
            status = StatusColour::Silver;
        row.message->setVisible(shown);
        // The thresholds make way for the message in the same cells and return once there is none.
        for (QWidget *w : row.thresholds)
            w->setVisible(!shown);
        paint(row.panel, status);
        QPalette palette = row.data->palette();
        palette.setColor(QPalette::Window, DashboardColours::toColor(status == StatusColour::Red
                                                                         ? StatusColour::Red
                                                                         : StatusColour::Yellow));
        palette.setColor(QPalette::WindowText,
                         DashboardColours::toColor(status == StatusColour::Red
                                                       ? StatusColour::White
                                                       : StatusColour::Black));
        row.data->setPalette(palette);
    }
    KestroMSG_Class &messages = session().dashboard().statusMessages();
    const QString entry = QStringLiteral("OBD ") + error;
    // The entry is taken out only if it is present, and only when no kind other than RPM has a
    // current error.
    if (anyError)
        messages.add(StatusColour::Red, entry);
    else if (messages.contains(entry))
        messages.remove(entry);
}

// Live data arrives steadily, so the formatting is skipped while the grid can't be seen. Here
// isVisible() is the right test, as it is also false when another tab is in front. A loaded
// snapshot calls showMeasuredValues() directly and is shown regardless.
void ErrorsTab::showLiveValues(const LiveData &data) {
    if (!m_capable || !m_grid->isVisible())
        return;
    showMeasuredValues(data);
}

void ErrorsTab::showMeasuredValues(const LiveData &data) {
    // One text per error kind, in the order of ErrorKind. Pressure and supply voltage appear twice
    // because their low and high limits are separate kinds. Volts and pressure come in hundredths,
    // so 1411 reads 14.11; the temperature comes in tenths, so 853 reads 85.3, with the separator
    // of the locale.
    const std::array<QString, ErrorKind::Count> values{
        hundredths(data.auxVolt1),   hundredths(data.auxVolt2),
        hundredths(data.auxVolt3),   hundredths(data.pressVolt),
        hundredths(data.pressure),   hundredths(data.pressure),
        hundredths(data.supplyVolt), hundredths(data.supplyVolt),
        QString::number(data.rpm),   QLocale().toString(data.aux1Temp / 10.0, 'f', 1)};
    for (int kind = 0; kind < ErrorKind::Count; ++kind) {
        QLabel *label = m_rows[std::size_t(kind)].data;
        // An unchanged text is left alone, which spares the label an update with every reply.
        if (label->text() != values[std::size_t(kind)])
            label->setText(values[std::size_t(kind)]);
    }
}
