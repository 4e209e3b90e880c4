/*
 * Builds a grid of captioned read-outs and keeps them in step with the calibration channel and the
 * dashboard. The constructor creates the value panels through addValue, which also stores them in
 * m_panels; the update methods find them there by the same names, so a name must match in both
 * places. Signals then drive showValues, showPump and setLambdaOn, and the constructor calls these
 * three once itself to show the state that holds before the first signal. Double clicks go the
 * other way: eventFilter turns the clicked widget's name into a window number and emits it.
 */
#include "CalibrationLivePanels.h"

#include "calibration/CalibrationPageValues.h"
#include "dashboard/Dashboard.h"
#include "dashboard/DashboardColours.h"
#include "dashboard/IndicatorWindows.h"
#include "dashboard/LambdaPicture.h"
#include "dashboard/ValuePanel.h"
#include "session/CalibrationChannel.h"
#include "session/DashboardChannel.h"
#include "settings/AccessibleNames.h"
#include "settings/Language.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>

namespace {

constexpr int ValuePointSize = 16;
const QColor Blue(0, 0, 255);
const QColor Navy(0, 0, 128);
const QColor Purple(128, 0, 128);
const QColor Maroon(128, 0, 0);
const QColor Green(0, 128, 0);

} // namespace

CalibrationLivePanels::CalibrationLivePanels(CalibrationChannel &calibration,
                                             DashboardChannel &dashboard, const Language &language,
                                             QWidget *parent)
    : QWidget(parent)
    , m_calibration(calibration)
    , m_dashboard(dashboard.dashboard())
    , m_language(language) {
    setObjectName(QStringLiteral("Panel_CLB_Values"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(2);
    // The last two arguments are the caption's row and column; the panel goes one row below.
    // Captions thus fill rows 0 and 2 and values rows 1 and 3, which leaves row 4 for the lambda
    // picture.
    addValue("Panel_CLB_RPM", QStringLiteral("R.P.M."), Blue, 0, 0);
    addValue("Panel_CLB_Petrol", QStringLiteral("Petrol, ms"), Maroon, 0, 1);
    addValue("Panel_CLB_Gas", QStringLiteral("Gas, ms"), Green, 0, 2);
    addValue("Panel_CLB_Factor", QStringLiteral("Factor"), Green, 0, 3);
    addValue("Panel_CLB_Pressure", QStringLiteral("Pressure, bar"), Navy, 2, 0);
    addValue("Panel_CLB_Power", QStringLiteral("Battery, V"), Navy, 2, 1);
    addValue("Panel_CLB_Lambda", QStringLiteral("Lambda, V"), Purple, 2, 2);
    // addValue has just made this label: it derives "Label_CLB_Lambda" from "Panel_CLB_Lambda".
    // The lookup finds nothing if it runs before that call.
    m_lambdaLabel = findChild<QLabel *>(QStringLiteral("Label_CLB_Lambda"));
    m_lambdaPicture = new LambdaPicture(this);
    m_lambdaPicture->setObjectName(QStringLiteral("Image_CLB_Lambda"));
    m_lambdaPicture->setHistory(&m_dashboard.lambda(Dashboard::CalibrationLambda));
    m_lambdaPicture->setMinimumHeight(LambdaPictureHeight);
    m_lambdaPicture->setCaptionAndValue(
        m_lambdaLabel, findChild<ValuePanel *>(QStringLiteral("Panel_CLB_Lambda")));
    grid->addWidget(m_lambdaPicture, 4, 0, 1, 4);
    // QWidget::update has several overloads; qOverload<> picks the one without arguments, which
    // schedules a repaint of the whole picture.
    connect(&m_dashboard, &Dashboard::lambdaChanged, m_lambdaPicture,
            qOverload<>(&QWidget::update));

    auto *pumpLabel = new QLabel(this);
    pumpLabel->setObjectName(QStringLiteral("Label_CLB_Pump_Status"));
    const QString pumpCaption = m_language.text(u"Label_GEN_Pump_Status");
    pumpLabel->setText(pumpCaption.isEmpty() ? QStringLiteral("Gas pump") : pumpCaption);
    grid->addWidget(pumpLabel, 2, 3);
    m_pumpPanel = new ValuePanel(this);
    m_pumpPanel->setObjectName(QStringLiteral("Panel_CLB_Pump_Status"));
    auto *pumpLayout = new QGridLayout(m_pumpPanel);
    pumpLayout->setContentsMargins(2, 2, 2, 2);
    m_pumpOk = new ValuePanel(m_pumpPanel);
    m_pumpOk->setObjectName(QStringLiteral("Label_CLB_Pump_OK"));
    m_pumpOk->setFilled(false);
    // Empty while no test has run: the caption names the panel, its text is the value.
    m_pumpOk->setProperty(AccessibleNames::NameKeyProperty,
                          QStringLiteral("Label_GEN_Pump_Status"));
    pumpLayout->addWidget(m_pumpOk);
    grid->addWidget(m_pumpPanel, 3, 3);
    // These are the rows that hold the value panels, so they keep their height whatever the text
    // in them.
    for (int row : {1, 3})
        grid->setRowMinimumHeight(row, 34);

    connect(&calibration, &CalibrationChannel::pageValuesChanged, this,
            &CalibrationLivePanels::showValues);
    connect(&m_dashboard.pump(), &PumpTestState::changed, this, &CalibrationLivePanels::showPump);
    connect(&dashboard, &DashboardChannel::lambdaOnChanged, this,
            &CalibrationLivePanels::setLambdaOn);
    setLambdaOn(m_dashboard.lambdaOn());
    showValues();
    showPump();
}

// Creates a caption and the panel below it. The caption's object name doubles as its language key,
// and the given caption is used when the language has no text for it.
ValuePanel *CalibrationLivePanels::addValue(const char *name, const QString &caption,
                                            const QColor &colour, int row, int column) {
    const QString panelName = QLatin1String(name);
    const QString labelName =
        QString(panelName).replace(QStringLiteral("Panel_"), QStringLiteral("Label_"));
    auto *label = new QLabel(this);
    label->setObjectName(labelName);
    const QString text = m_language.text(labelName);
    label->setText(text.isEmpty() ? caption : text);
    auto *panel = new ValuePanel(this);
    panel->setObjectName(panelName);
    panel->setTextColour(colour);
    QFont font = panel->font();
    font.setPointSize(ValuePointSize);
    font.setBold(true);
    panel->setFont(font);
    // The cast relies on the constructor having installed the QGridLayout before the first call.
    auto *grid = static_cast<QGridLayout *>(layout());
    grid->addWidget(label, row, column);
    grid->addWidget(panel, row + 1, column);
    m_panels.insert(panelName, panel);
    // Both widgets are watched, so a double click on the caption works like one on the value.
    for (QWidget *w : {static_cast<QWidget *>(label), static_cast<QWidget *>(panel)})
        w->installEventFilter(this);
    return panel;
}

bool CalibrationLivePanels::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        // A result of 0 means that no window belongs to this name; the event then takes its normal
        // course. Otherwise true stops it here.
        if (const int n = IndicatorWindows::openedByCalibrationControl(watched->objectName())) {
            emit indicatorRequested(n);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CalibrationLivePanels::showValues() {
    const CalibrationPageValues &v = m_calibration.pageValues();
    const auto set = [this](const char *name, const QString &text) {
        // QHash::value gives a null pointer for an unknown key and the result is used unchecked,
        // so a name passed to set must be one the constructor gave to addValue.
        m_panels.value(QLatin1String(name))->setText(text);
    };
    set("Panel_CLB_RPM", v.rpm);
    set("Panel_CLB_Petrol", v.petrol);
    set("Panel_CLB_Gas", v.gas);
    set("Panel_CLB_Factor", v.factor);
    set("Panel_CLB_Pressure", v.pressure);
    set("Panel_CLB_Power", v.power);
    set("Panel_CLB_Lambda", v.lambda);
}

// The pump test shows alike on every tab: the General panel's colour and caption.
void CalibrationLivePanels::showPump() {
    // The state is read afresh from the dashboard, so the same method serves the changed signal
    // and the first display.
    const PumpTestState &pump = m_dashboard.pump();
    m_pumpPanel->setBackground(DashboardColours::toColor(pump.panelColour()));
    m_pumpOk->setText(pump.okText());
    m_pumpOk->setTextColour(DashboardColours::toColor(pump.textColour()));
}

void CalibrationLivePanels::setLambdaOn(bool on) {
    // Caption, value and picture are switched together, so that no part of the lambda display
    // stays behind alone. The panel keeps receiving text from showValues while it is hidden.
    m_panels.value(QStringLiteral("Panel_CLB_Lambda"))->setVisible(on);
    if (m_lambdaLabel)
        m_lambdaLabel->setVisible(on);
    m_lambdaPicture->setVisible(on);
}
