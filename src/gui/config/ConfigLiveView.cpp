/*
 * Adds live fields to the Configuration tab's group boxes, found by object name, and keeps them
 * current. Two signals drive it after construction: liveDataShown runs refresh(), which has
 * ConfigPageValues work out the texts and numbers and passes them to showValues(), and the pump
 * state's changed runs showPump(). A group that is absent leaves its pointers null, and the
 * display methods skip them. The groups and fuel cells must therefore exist before this object is
 * created.
 */
#include "ConfigLiveView.h"

#include "LevelPicture.h"
#include "config/Catalogues.h"
#include "config/ConfigPageValues.h"
#include "dashboard/Dashboard.h"
#include "dashboard/DashboardColours.h"
#include "dashboard/ValuePanel.h"
#include "link/EcuConnection.h"
#include "session/ConfigChannel.h"
#include "session/DashboardChannel.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "settings/Language.h"
#include "shell/TabPage.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QLineEdit>
#include <QPalette>

namespace {

constexpr int ReadOutWidth = 80;
const QColor Lime(0, 255, 0);
const QColor Yellow(255, 255, 0);
// The order is row first, then column. showFuelCell() computes its index from that, so reordering
// the names would colour the wrong cell.
constexpr const char *FuelCellNames[4] = {
    "UpDown_CFG_GPG_2Fuel_Time_11", "UpDown_CFG_GPG_2Fuel_Time_12", "UpDown_CFG_GPG_2Fuel_Time_21",
    "UpDown_CFG_GPG_2Fuel_Time_22"};

// Finds the form that new rows go into. A group laid out by a box layout gets a new form appended
// on each call, because its own layout stays the box; a group with no layout gets the form as its
// own, and later calls find it again.
QFormLayout *formOf(QWidget *group) {
    if (auto *form = qobject_cast<QFormLayout *>(group->layout()))
        return form;
    auto *form = new QFormLayout;
    if (auto *box = qobject_cast<QBoxLayout *>(group->layout()))
        box->addLayout(form);
    else
        group->setLayout(form);
    return form;
}

// Starts from the widget's present palette so that the other colour roles keep their values.
void paintBase(QWidget *w, const QColor &colour) {
    QPalette palette = w->palette();
    palette.setColor(QPalette::Base, colour);
    w->setPalette(palette);
}

} // namespace

ConfigLiveView::ConfigLiveView(KestroSession &session, QWidget &tab, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_tab(tab) {
    m_rpmSource = readOut("GroupBox_CFG_RPM_Source", "Edit_CFG_RPM_Source", QStringLiteral("RPM"));
    m_switching =
        readOut("GroupBox_CFG_Switch_GPG", "Edit_CFG_GPG_RPM_Current", QStringLiteral("Current"));
    m_pressVolt =
        readOut("GroupBox_CFG_Pressure_Sensor", "Edit_CFG_Press_Volt", QStringLiteral("Sensor, V"));
    m_pressBar = readOut("GroupBox_CFG_Pressure_Sensor", "Edit_CFG_Press_Bar",
                         QStringLiteral("Pressure, bar"));
    m_level0 = readOut("GroupBox_CFG_Gas_Level_Sensor", "Edit_CFG_Level0", QStringLiteral("Volt"));
    m_levelHours = readOut("GroupBox_CFG_Gas_Level_Sensor", "Edit_CFG_Level_Current",
                           QStringLiteral("Level, h"));
    if (auto *group = tab.findChild<QWidget *>(QStringLiteral("GroupBox_CFG_Gas_Level_Sensor"))) {
        m_level = new LevelPicture(group);
        formOf(group)->addRow(m_level);
    }
    // m_pumpOk is made only together with m_pump, so showPump() needs to test just the outer
    // panel.
    if (auto *group = tab.findChild<QWidget *>(QStringLiteral("GroupBox_CFG_Switch_PG"))) {
        m_pump = new ValuePanel(group);
        m_pump->setObjectName(QStringLiteral("Panel_CFG_Pump_Status"));
        m_pump->setMinimumHeight(28);
        auto *inner = new QHBoxLayout(m_pump);
        inner->setContentsMargins(2, 2, 2, 2);
        m_pumpOk = new ValuePanel(m_pump);
        m_pumpOk->setObjectName(QStringLiteral("Label_CFG_Pump_OK"));
        m_pumpOk->setFilled(false);
        inner->addWidget(m_pumpOk);
        const QString caption = session.language().text(u"Label_CFG_PG_Pump_Status");
        formOf(group)->addRow(caption.isEmpty() ? QStringLiteral("Gas pump") : caption, m_pump);
    }
    for (int i = 0; i < 4; ++i)
        m_fuelCells[std::size_t(i)] = tab.findChild<QWidget *>(QLatin1String(FuelCellNames[i]));

    connect(&session.dashboard(), &DashboardChannel::liveDataShown, this, &ConfigLiveView::refresh);
    connect(&session.dashboard().dashboard().pump(), &PumpTestState::changed, this,
            &ConfigLiveView::showPump);
    // The signals report only later changes, so both displays are filled once here.
    showPump();
    refresh();
}

// Returns the named field of the group, adding it as a captioned row if it is not there yet, or
// null when the tab lacks the group.
QLineEdit *ConfigLiveView::readOut(const char *group, const char *name, const QString &caption) {
    QWidget *box = m_tab.findChild<QWidget *>(QLatin1String(group));
    if (!box)
        return nullptr;
    if (auto *existing = box->findChild<QLineEdit *>(QLatin1String(name)))
        return existing;
    auto *edit = new QLineEdit(box);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setMaximumWidth(ReadOutWidth);
    // Edit_CFG_Press_Volt gives the text key Label_CFG_Press_Volt; the caption passed in is used
    // when the language has no such text.
    const QString labelName =
        QString::fromLatin1(name).replace(QStringLiteral("Edit_"), QStringLiteral("Label_"));
    const QString text = m_session.language().text(labelName);
    formOf(box)->addRow(text.isEmpty() ? caption : text, edit);
    return edit;
}

void ConfigLiveView::refresh() {
    // A hidden tab is brought up to date when it is shown.
    m_stale = TabPage::isOnHiddenPage(&m_tab);
    if (m_stale)
        return;
    ConfigChannel &config = m_session.config();
    const Configuration_Class &c = config.record();
    const bool software = Catalogues::positionOf(config.catalogues().levelSensorNames(),
                                                 c.Level_Type) == Catalogues::SoftwareLevelSensor;
    showValues(ConfigPageValues::fromLiveData(m_session.ecu().connection().liveData().data(), c,
                                              software));
}

void ConfigLiveView::showValues(const ConfigPageValues &v) {
    // Passes over a missing field, and leaves a field alone when a reply brings the same text
    // again.
    const auto set = [](QLineEdit *edit, const QString &text) {
        if (edit && edit->text() != text)
            edit->setText(text);
    };
    set(m_pressVolt, v.pressVolt);
    set(m_pressBar, v.pressBar);
    set(m_rpmSource, v.rpmSource);
    set(m_switching, v.switchingValue);
    set(m_level0, v.level0);
    set(m_levelHours, v.levelHours);
    if (m_level)
        m_level->setLevel(v.levelValue, v.levelFullScale, v.levelPictureShown);
    showFuelCell(v.fuelRow, v.fuelColumn, v.onGas);
}

// One of the four time cells is coloured: lime while the ECU works on gas, yellow otherwise.
void ConfigLiveView::showFuelCell(int row, int column, bool onGas) {
    // Row 2, column 1 gives (2 - 1) * 2 + 0 = 2, the cell named 21. A zero row or column gives -1,
    // and then no cell is coloured.
    const int cell = row && column ? (row - 1) * 2 + (column - 1) : -1;
    if (cell == m_fuelCell && onGas == m_fuelOnGas)
        return;
    // An empty palette gives the old cell its inherited colours back. This has to happen before
    // m_fuelCell is overwritten, or the old cell would stay coloured.
    if (m_fuelCell >= 0 && m_fuelCells[std::size_t(m_fuelCell)])
        m_fuelCells[std::size_t(m_fuelCell)]->setPalette(QPalette());
    m_fuelCell = cell;
    m_fuelOnGas = onGas;
    if (cell >= 0 && m_fuelCells[std::size_t(cell)])
        paintBase(m_fuelCells[std::size_t(cell)], onGas ? Lime : Yellow);
}

// The pump test shows alike on every tab: the General panel's colour and caption.
void ConfigLiveView::showPump() {
    if (!m_pump)
        return;
    const PumpTestState &pump = m_session.dashboard().dashboard().pump();
    m_pump->setBackground(DashboardColours::toColor(pump.panelColour()));
    m_pumpOk->setText(pump.okText());
    m_pumpOk->setTextColour(DashboardColours::toColor(pump.textColour()));
}
