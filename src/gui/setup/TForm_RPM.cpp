/*
 * Puts the RPM diagnostics on screen and turns the user's clicks into calls on them. The state
 * lives outside the widgets: signals from the diagnostics, the configuration and the settings lead
 * to refresh(), which rewrites the widgets from what those objects hold now. m_filling is up
 * during that rewriting, so that signals raised by the widgets themselves are not taken for user
 * input. Showing the window opens the diagnostics and closing it closes them, and refresh() does
 * nothing while they are closed.
 */
#include "TForm_RPM.h"

#include "LevelUpDown.h"
#include "SpokeWheel.h"
#include "SweepGraph.h"
#include "config/ConfigModel.h"
#include "settings/AccessibleNames.h"
#include "settings/Settings_Class.h"
#include "setup/RpmDiagnostics.h"
#include "shell/TabOrder.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
constexpr int UpDownWidth = 20;
} // namespace

// The null parent makes this a top-level window. The owner is used only for centring and is held
// in a QPointer, which turns null when that widget is destroyed.
TForm_RPM::TForm_RPM(RpmDiagnostics &diagnostics, const ConfigModel &model,
                     Settings_Class &settings, SetupText text, QWidget *owner)
    : QWidget(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint)
    , m_diagnostics(diagnostics)
    , m_model(model)
    , m_settings(settings)
    , m_text(std::move(text))
    , m_owner(owner) {
    setObjectName(QStringLiteral("Form_RPM"));
    TabOrder::follow(this);
    build();
    connect(&m_diagnostics, &RpmDiagnostics::changed, this, &TForm_RPM::refresh);
    // The samples have a signal of their own, so an ordinary change of state need not copy the
    // array and repaint the graph.
    connect(&m_diagnostics, &RpmDiagnostics::samplesChanged, this,
            [this] { m_graph->setSamples(m_diagnostics.samples(), m_diagnostics.shownSamples()); });
    connect(&m_diagnostics, &RpmDiagnostics::closeRequested, this, &QWidget::close);
    // Changes made elsewhere (the Configuration tab, a read, the settings) show here too.
    connect(&m_model, &ConfigModel::changed, this, &TForm_RPM::refresh);
    connect(&m_settings, &Settings_Class::changed, this, &TForm_RPM::refresh);
    resize(640, 460);
}

void TForm_RPM::build() {
    auto *layout = new QVBoxLayout(this);
    m_graph = new SweepGraph(this);
    m_graph->setObjectName(QStringLiteral("Image_RPM"));
    layout->addWidget(m_graph, 1);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);

    auto *rpmLabel = new QLabel(this);
    rpmLabel->setObjectName(QStringLiteral("Label_RPM"));
    m_current = new QLabel(this);
    m_current->setObjectName(QStringLiteral("Panel_RPM_Current"));
    m_current->setFrameShape(QFrame::Panel);
    m_current->setAlignment(Qt::AlignCenter);
    m_current->setMinimumWidth(90);
    QFont big = m_current->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.6);
    m_current->setFont(big);
    grid->addWidget(rpmLabel, 0, 0);
    grid->addWidget(m_current, 1, 0);

    auto *sensitivLabel = new QLabel(this);
    sensitivLabel->setObjectName(QStringLiteral("Label_RPM_Sensitiv"));
    m_sensitivEdit = new QLineEdit(this);
    m_sensitivEdit->setObjectName(QStringLiteral("Edit_RPM_Sensitiv"));
    m_sensitivEdit->setReadOnly(true);
    m_sensitivEdit->setMaximumWidth(70);
    // The arrows pass on a direction rather than a number: the diagnostics works out the level,
    // and refresh() writes it back into the box.
    m_sensitiv = new LevelUpDown(
        [this](bool up) {
            if (!m_filling)
                m_diagnostics.clickLevel(up);
        },
        this);
    m_sensitiv->setObjectName(QStringLiteral("UpDown_RPM_Sensitiv"));
    m_sensitiv->setRange(RpmLevels::Lowest, RpmLevels::Highest);
    m_sensitiv->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    m_sensitiv->setFixedWidth(UpDownWidth); // only the arrows: the edit beside it shows volts
    auto *sensitivRow = new QHBoxLayout;
    sensitivRow->addWidget(m_sensitivEdit);
    sensitivRow->addWidget(m_sensitiv);
    grid->addWidget(sensitivLabel, 0, 1);
    grid->addLayout(sensitivRow, 1, 1);

    auto *prescalerLabel = new QLabel(this);
    prescalerLabel->setObjectName(QStringLiteral("Label_RPM_Prescaler"));
    m_source = new QComboBox(this);
    m_source->setObjectName(QStringLiteral("ComboBox_RPM_Source"));
    m_source->setEditable(true);
    // A divider can be typed as well as picked, and pressing Enter does not add the typed text to
    // the list.
    m_source->setInsertPolicy(QComboBox::NoInsert);
    m_source->addItems(m_diagnostics.dividers());
    // Picking an entry and finishing a typed one share this handler. The refresh() afterwards
    // shows the divider held in the record, provided the edit no longer has the focus.
    const auto choose = [this](const QString &text) {
        if (!m_filling)
            m_diagnostics.choosePrescaler(text);
        refresh();
    };
    // textActivated comes from a user's choice and not from setCurrentText(), so refresh() does
    // not set it off.
    connect(m_source, &QComboBox::textActivated, this, choose);
    connect(m_source->lineEdit(), &QLineEdit::editingFinished, this,
            [this, choose] { choose(m_source->currentText()); });
    grid->addWidget(prescalerLabel, 0, 2);
    grid->addWidget(m_source, 1, 2);

    auto *timeLabel = new QLabel(this);
    timeLabel->setObjectName(QStringLiteral("Label_RPM_Time"));
    m_timerEdit = new QLineEdit(this);
    m_timerEdit->setObjectName(QStringLiteral("Edit_RPM_Timer"));
    m_timerEdit->setReadOnly(true);
    m_timerEdit->setMaximumWidth(50);
    m_timer = new QSpinBox(this);
    m_timer->setObjectName(QStringLiteral("UpDown_RPM_Timer"));
    m_timer->setRange(0, RpmDiagnostics::MaxChangeTime);
    m_timer->setFixedWidth(UpDownWidth);
    // valueChanged also fires when refresh() calls setValue(). Without the test, showing a value
    // would send it back as a new setting.
    connect(m_timer, &QSpinBox::valueChanged, this, [this](int seconds) {
        if (!m_filling)
            m_diagnostics.setChangeTime(seconds);
    });
    auto *timeRow = new QHBoxLayout;
    timeRow->addWidget(m_timerEdit);
    timeRow->addWidget(m_timer);
    grid->addWidget(timeLabel, 0, 3);
    grid->addLayout(timeRow, 1, 3);

    m_wait = new SpokeWheel(QColor(166, 202, 240), Qt::blue, this);
    m_wait->setObjectName(QStringLiteral("Image_Sensitive_Wait"));
    m_wait->setFixedSize(40, 40);
    grid->addWidget(m_wait, 0, 4, 2, 1);
    m_startStop = new QPushButton(this);
    m_startStop->setObjectName(QStringLiteral("Button_RPM_StartStop"));
    m_startStop->setCheckable(true);
    // The click has already toggled the button by itself. refresh() then sets it to the state the
    // diagnostics reports, so a start that did not take effect does not leave it down.
    connect(m_startStop, &QPushButton::clicked, this, [this] {
        m_diagnostics.startStop();
        refresh();
    });
    grid->addWidget(m_startStop, 1, 5);
    rpmLabel->setBuddy(m_current);
    sensitivLabel->setBuddy(m_sensitiv);
    // A label can have only one buddy, which here is the pair of arrows, so the read-only field
    // beside it carries the label's object name in a property instead.
    m_sensitivEdit->setProperty(AccessibleNames::LabelsProperty,
                                QStringList{sensitivLabel->objectName()});
    prescalerLabel->setBuddy(m_source);
    timeLabel->setBuddy(m_timer);
    m_timerEdit->setProperty(AccessibleNames::LabelsProperty, QStringList{timeLabel->objectName()});
    // Start/Stop is left out so that a running sweep can still be stopped; the current speed and
    // the graph also stay enabled.
    m_controls = {rpmLabel, sensitivLabel, m_sensitivEdit, m_sensitiv, prescalerLabel,
                  m_source, timeLabel,     m_timerEdit,    m_timer};
}

// Runs each time the window is shown, so a language changed in between is picked up then. The
// accessible names come last because they are drawn from labels that need their new texts first.
void TForm_RPM::applyTexts() {
    setWindowTitle(setupText(m_text, "Form_RPM", "R.P.M. Diagnostics"));
    const auto set = [this](const char *name, const QString &text) {
        if (auto *label = findChild<QLabel *>(QLatin1String(name)))
            label->setText(text);
    };
    set("Label_RPM", setupText(m_text, "Label_CFG_RPM_Source", "R.P.M."));
    set("Label_RPM_Sensitiv", setupText(m_text, "Label_CFG_RPM_Sensitiv", "Threshold"));
    set("Label_RPM_Prescaler", setupText(m_text, "Label_CFG_RPM_Prescaler", "Prescaler"));
    set("Label_RPM_Time", setupText(m_text, "Label_RPM_Time", "Time") + QStringLiteral(", ") +
                              setupText(m_text, "Dim_Sec_Long", "sec"));
    m_graph->setAccessibleName(setupText(m_text, "Image_RPM_Name", "R.P.M. signal sweep"));
    m_wait->setAccessibleName(setupText(m_text, "Image_Wait_Name", "Working, please wait"));
    AccessibleNames::nameByLabels(this);
}

void TForm_RPM::refresh() {
    // Signals also arrive while the window is hidden. They can be dropped, because showEvent()
    // refreshes everything once the window is opened again.
    if (!isVisible() || !m_diagnostics.isOpen())
        return;
    m_filling = true;
    const RpmDiagnostics &d = m_diagnostics;
    const Configuration_Class &c = m_model.record();
    m_current->setText(QString::number(d.rpm()));
    m_sensitiv->setValue(d.level());
    m_sensitiv->setSingleStep(d.step());
    // The record counts in hundredths, so 125 is shown as 1.25.
    m_sensitivEdit->setText(QString::number(c.RPM_Sensitiv / 100.0, 'f', 2));
    // Text being typed is not overwritten while the box is enabled and has the focus; otherwise
    // the value from the record is shown.
    if (!m_source->lineEdit()->hasFocus() || !m_source->isEnabled())
        m_source->setCurrentText(c.RPM_Divider);
    m_timer->setValue(d.changeTime());
    m_timerEdit->setText(QString::number(d.changeTime()));
    m_startStop->setChecked(d.startDown());
    m_startStop->setText(d.startDown() ? setupText(m_text, "Stop", "Stop")
                                       : setupText(m_text, "Start", "Start"));
    for (QWidget *w : std::as_const(m_controls))
        w->setEnabled(d.controlsEnabled());
    m_wait->setVisible(d.waitVisible());
    // The wheel moves one step per refresh, so it turns as fast as changes arrive.
    if (d.waitVisible())
        m_wait->setStep(m_wait->step() + 1);
    // No close icon while the sweep runs: Stop ends it.
    const bool closable = !d.sweeping();
    // Changing a window flag makes Qt hide the window, so it has to be shown again. That runs
    // showEvent() once more, with its centring, open() and a nested refresh(); the flag matches by
    // then, so the nested call goes no deeper. Comparing first keeps this from happening at every
    // refresh.
    if (bool(windowFlags() & Qt::WindowCloseButtonHint) != closable) {
        setWindowFlag(Qt::WindowCloseButtonHint, closable);
        show();
    }
    m_filling = false;
}

void TForm_RPM::showEvent(QShowEvent *event) {
    applyTexts();
    if (m_owner)
        move(m_owner->geometry().center() - rect().center());
    // Comes before refresh(), which returns at once while the diagnostics is closed.
    m_diagnostics.open();
    QWidget::showEvent(event);
    m_graph->setSamples(m_diagnostics.samples(), m_diagnostics.shownSamples());
    refresh();
}

// The close icon and the closeRequested signal both end here. closed() goes out last, after the
// diagnostics has been told to close.
void TForm_RPM::closeEvent(QCloseEvent *event) {
    m_diagnostics.close();
    QWidget::closeEvent(event);
    emit closed();
}
