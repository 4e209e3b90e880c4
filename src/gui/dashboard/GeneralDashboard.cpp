/*
 * Draws the general dashboard page from a fixed design and keeps it in step with live ECU data.
 * The build methods create named child panels and record each one's design rectangle, and
 * applyScale turns those records into real geometry and fonts on every resize. Once attach has
 * linked a channel, new live data is painted by showValues, or marked stale while the page is
 * hidden and painted on the next show. The pump area follows its own state object through
 * showPump. Presses on panels leave the widget as signals. Panels are mostly found by object name,
 * so the names tie the building code to the painting code.
 */
#include "GeneralDashboard.h"

#include "AveragingGroup.h"
#include "DashboardColours.h"
#include "InjectorRowsPanel.h"
#include "LambdaPicture.h"
#include "LoadBarPicture.h"
#include "ValuePanel.h"
#include "dashboard/Dashboard.h"
#include "dashboard/GeneralPageValues.h"
#include "dashboard/InjectorRowLayout.h"
#include "session/DashboardChannel.h"
#include "settings/AccessibleNames.h"
#include "settings/FontGroups.h"
#include "shell/TabPage.h"

#include <QProgressBar>
#include <QPushButton>

namespace {
// Text colours mark the quantities: rpm blue, voltage navy, pressure teal, lambda purple, and so
// on. Red and White also show the active increaser, and Red a switched-on averaging mark.
const QColor Blue(0, 0, 255);
const QColor Navy(0, 0, 128);
const QColor Purple(128, 0, 128);
const QColor Teal(0, 128, 128);
const QColor Maroon(128, 0, 0);
const QColor Olive(128, 128, 0);
const QColor Green(0, 128, 0);
const QColor Black(0, 0, 0);
const QColor White(255, 255, 255);
const QColor Red(255, 0, 0);

// Point size at design height; applyScale multiplies it by the vertical scale.
constexpr int LabelFont = 10;
} // namespace

GeneralDashboard::GeneralDashboard(QWidget *parent)
    : QWidget(parent) {
    setObjectName("GeneralDashboard");
    // The order matters. buildValues must run first because it colours the direct child panels
    // that exist at that moment, and later ones keep their own background. applyScale must come
    // last because it places everything recorded and then uses both injector row panels.
    buildValues();
    buildInjectors();
    buildLambda();
    buildPump();
    applyScale();
}

// Needs a non-null dashboard. Connections add up and none is removed here, so a second call would
// leave the first dashboard still driving the page.
void GeneralDashboard::setDashboard(Dashboard *dashboard) {
    m_dashboard = dashboard;
    m_lambdaPicture->setHistory(&dashboard->lambda(Dashboard::GeneralLambda));
    connect(dashboard, &Dashboard::lambdaChanged, m_lambdaPicture, qOverload<>(&QWidget::update));
    connect(&dashboard->pump(), &PumpTestState::changed, this, &GeneralDashboard::showPump);
    connect(m_pumpRun, &QPushButton::clicked, dashboard, &Dashboard::requestPumpTest);
    connect(dashboard, &Dashboard::ecuControlsEnabledChanged, m_pumpRun, &QWidget::setEnabled);
    // The signal reports changes only, so the current state is read once here; likewise showPump
    // paints the state that already exists.
    m_pumpRun->setEnabled(dashboard->ecuControlsEnabled());
    showPump();
}

void GeneralDashboard::attach(DashboardChannel &channel) {
    setDashboard(&channel.dashboard());
    // The row count is set before the first values are painted, because showValues fills only the
    // rows that exist.
    setCylinderCount(channel.cylinders());
    setLambdaOn(channel.dashboard().lambdaOn());
    connect(&channel, &DashboardChannel::cylindersChanged, this,
            &GeneralDashboard::setCylinderCount);
    connect(&channel, &DashboardChannel::lambdaOnChanged, this, &GeneralDashboard::setLambdaOn);
    m_channel = &channel;
    connect(&channel, &DashboardChannel::liveDataShown, this, &GeneralDashboard::showChannelValues);
    showChannelValues();
}

void GeneralDashboard::showChannelValues() {
    // While the page is hidden no text is formatted or set; only the flag is kept. Several skipped
    // updates cost one repaint later, since the channel is asked for its current values at that
    // time.
    m_valuesStale = TabPage::isOnHiddenPage(this);
    if (!m_valuesStale)
        showValues(m_channel->generalValues(), m_channel->dashboard().connected());
}

void GeneralDashboard::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The channel check covers a show that comes before attach. If the page still counts as
    // hidden, showChannelValues sets the flag again and nothing is lost.
    if (m_valuesStale && m_channel)
        showChannelValues();
}

// Searches the child tree once per name and then answers from the cache. A failed search is cached
// as null too, so a name must not be asked for before its panel is built.
ValuePanel *GeneralDashboard::valuePanel(const char *name) {
    const QString key = QLatin1String(name);
    auto found = m_valuePanels.constFind(key);
    if (found == m_valuePanels.cend())
        found = m_valuePanels.insert(key, findChild<ValuePanel *>(key));
    return *found;
}

void GeneralDashboard::showValues(const GeneralPageValues &v, bool connected) {
    auto set = [this](const char *name, const QString &text) {
        if (auto *panel = valuePanel(name))
            panel->setText(text);
    };
    set("Panel_GEN_RPM", v.rpm);
    set("Panel_GEN_Power", v.power);
    set("Panel_GEN_PressInject", v.pressure);
    set("Panel_GEN_Lambda", v.lambda);
    set("Panel_GEN_TempAUX1", v.aux1Temp);
    set("Label_GEN_TempInside", v.ecuTemp);
    set("Label_GEN_Period", v.periodText);
    set("Label_GEN_Load_INJ", v.loadText);
    set("Label_GEN_Info", v.infoText);
    // The helper above skips a missing panel, but from here on the result is used directly, so
    // these labels must have been built under exactly these names.
    valuePanel("Label_GEN_Info")->setVisible(v.infoVisible);
    valuePanel("Label_GEN_TempInside")->setVisible(v.ecuTempVisible);
    valuePanel("Label_GEN_Period")->setVisible(v.injectorLoadVisible);
    valuePanel("Label_GEN_Load_INJ")->setVisible(v.injectorLoadVisible);
    m_load->setVisible(v.injectorLoadVisible);
    auto *increaser = valuePanel("Label_GEN_Increaser");
    increaser->setVisible(v.increaserVisible);
    increaser->setBackground(v.increaserActive ? Red : DashboardColours::buttonFace());
    increaser->setTextColour(v.increaserActive ? White : Black);
    // Bounded by both the rows shown and the size of the value arrays: with 4 cylinders, rows 0 to
    // 3 are filled. The petrol count serves for gas as well, because relayoutInjectors gives both
    // panels the same number.
    for (int i = 0; i < m_petrol->cylinderCount() && i < GeneralPageValues::Cylinders; ++i) {
        m_petrol->setRow(i, v.petrolText[std::size_t(i)], v.petrolBar[std::size_t(i)]);
        m_gas->setRow(i, v.gasText[std::size_t(i)], v.gasBar[std::size_t(i)],
                      v.gasNumber[std::size_t(i)]);
    }
    m_load->setLoad(v.injectorsLoad, connected);
}

void GeneralDashboard::setCylinderCount(int cylinders) {
    m_cylinders = cylinders;
    relayoutInjectors();
}

// Unchanged sizes return early and avoid a full pass over the placed widgets.
void GeneralDashboard::setGraphSizes(int textSize, int dataSize) {
    if (textSize == m_graphTextSize && dataSize == m_graphDataSize)
        return;
    m_graphTextSize = textSize;
    m_graphDataSize = dataSize;
    applyScale();
}

void GeneralDashboard::setLambdaOn(bool on) {
    m_lambdaPanel->setVisible(on);
}

// Pressing a mark only emits a signal; its colour changes when this is called with the resulting
// state.
void GeneralDashboard::setAveragingMarks(bool petrolGas, bool pressure) {
    for (const char *name : {"Label_GEN_Petrol_A", "Label_GEN_Gas_A"})
        findChild<ValuePanel *>(name)->setTextColour(petrolGas ? Red : Black);
    findChild<ValuePanel *>("Label_GEN_Press_A")->setTextColour(pressure ? Red : Black);
}

void GeneralDashboard::relayoutInjectors() {
    const QWidget *top = window();
    // A page without a parent is its own window and counts as not maximised. The font size follows
    // the height of the whole window, not of this page.
    const bool maximised = top && top != this && top->isMaximized();
    const int clientHeight = top ? top->height() : height();
    const int fontSize =
        InjectorRowLayout::fontSize(m_cylinders, maximised, clientHeight, m_graphDataSize);
    for (InjectorRowsPanel *rows : {m_petrol, m_gas}) {
        rows->setValueFontPointSize(fontSize);
        rows->setCylinderCount(m_cylinders);
    }
}

void GeneralDashboard::resizeEvent(QResizeEvent *) {
    applyScale();
}

ValuePanel *GeneralDashboard::addPanel(QWidget *parent, const char *name, const QRect &design,
                                       int fontSize, const QColor &textColour, bool filled,
                                       const QString &text) {
    auto *panel = new ValuePanel(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setTextColour(textColour);
    panel->setFilled(filled);
    panel->setText(text);
    place(panel, design, fontSize);
    return panel;
}

// Nothing moves yet: the rectangle, relative to the widget's parent, takes effect at the next
// applyScale.
void GeneralDashboard::place(QWidget *widget, const QRect &design, int fontSize) {
    m_placed.append({widget, design, fontSize});
}

void GeneralDashboard::buildValues() {
    const QColor face = DashboardColours::buttonFace();
    pressOpens(addPanel(this, "Label_GEN_RPM", {8, 2, 290, 24}, 14, Blue, false, "R.P.M. (rpm)"),
               IndicatorRpm);
    pressOpens(addPanel(this, "Panel_GEN_RPM", {8, 26, 290, 104}, 70, Blue, true, "0"),
               IndicatorRpm);
    pressOpens(addPanel(this, "Label_GEN_Power", {8, 134, 140, 18}, LabelFont, Black, false,
                        "Battery voltage"),
               IndicatorPower);
    pressOpens(addPanel(this, "Panel_GEN_Power", {8, 152, 140, 52}, 30, Navy, true, "0.00"),
               IndicatorPower);
    pressOpens(addPanel(this, "Label_GEN_PressInject", {158, 134, 64, 18}, LabelFont, Black, false,
                        "Injection"),
               IndicatorPressure);
    addPanel(this, "Label_GEN_Pressure", {222, 134, 76, 18}, LabelFont, Black, false,
             "Pressure (bar)");
    pressOpens(addPanel(this, "Panel_GEN_PressInject", {158, 152, 124, 52}, 30, Teal, true, "0.00"),
               IndicatorPressure);
    auto *pressA =
        addPanel(this, "Label_GEN_Press_A", {284, 152, 14, 18}, LabelFont, Black, false, "A");
    // Unlike the petrol and gas marks, this signal is not linked to the averaging group here.
    connect(pressA, &ValuePanel::pressed, this, &GeneralDashboard::pressAveragingToggleRequested);
    pressOpens(
        addPanel(this, "Label_GEN_TempAUX1", {8, 208, 140, 18}, LabelFont, Black, false, "AUX -1"),
        IndicatorAux1);
    pressOpens(addPanel(this, "Panel_GEN_TempAUX1", {8, 226, 140, 44}, 25, Maroon, true, "0.0"),
               IndicatorAux1);
    addPanel(this, "Label_GEN_TempInside", {158, 226, 140, 44}, LabelFont, Maroon, false)
        ->setPageGround(true);
    captionPanel("Panel_GEN_RPM", {"Label_GEN_RPM"});
    captionPanel("Panel_GEN_Power", {"Label_GEN_Power"});
    captionPanel("Panel_GEN_PressInject", {"Label_GEN_PressInject", "Label_GEN_Pressure"});
    captionPanel("Panel_GEN_TempAUX1", {"Label_GEN_TempAUX1"});
    // Value panels get white and captions the button face, told apart by the name prefix, so a new
    // panel's name decides its background.
    for (auto *panel : findChildren<ValuePanel *>(QString(), Qt::FindDirectChildrenOnly))
        panel->setBackground(panel->objectName().startsWith("Panel_") ? Qt::white : face);
}

void GeneralDashboard::buildInjectors() {
    pressOpens(addPanel(this, "Label_GEN_PETROL", {306, 2, 200, 22}, 14, Olive, false, "PETROL"),
               IndicatorPetrol);
    pressOpens(addPanel(this, "Label_GEN_GAS", {540, 2, 200, 22}, 14, Green, false, "GAS"),
               IndicatorGas);
    for (const char *name : {"Label_GEN_Petrol_A", "Label_GEN_Gas_A"}) {
        // Each mark ends flush with the rows below it: 514 + 20 = 306 + 228 = 534 for petrol, and
        // 748 + 20 = 540 + 228 = 768 for gas.
        const int left = QLatin1String(name) == QLatin1String("Label_GEN_Petrol_A") ? 514 : 748;
        auto *mark = addPanel(this, name, {left, 2, 20, 22}, 14, Black, false, "A");
        connect(mark, &ValuePanel::pressed, this, &GeneralDashboard::averagingToggleRequested);
    }
    m_averaging = new AveragingGroup(this);
    place(m_averaging, {306, 398, 228, 62});
    connect(this, &GeneralDashboard::averagingToggleRequested, m_averaging,
            &AveragingGroup::toggleAveraging);
    m_petrol = new InjectorRowsPanel(InjectorRowsPanel::Petrol, this);
    m_gas = new InjectorRowsPanel(InjectorRowsPanel::Gas, this);
    // The caption labels are looked up by name, so they have to be created before this point.
    m_petrol->setCaption(findChild<ValuePanel *>("Label_GEN_PETROL"));
    m_gas->setCaption(findChild<ValuePanel *>("Label_GEN_GAS"));
    place(m_petrol, {306, 26, 228, 360});
    place(m_gas, {540, 26, 228, 360});
    connect(m_petrol, &InjectorRowsPanel::valuePressed, this,
            [this] { emit indicatorRequested(IndicatorPetrol); });
    connect(m_gas, &InjectorRowsPanel::valuePressed, this,
            [this] { emit indicatorRequested(IndicatorGas); });

    // Overlaps the top of the averaging group (392 to 412 against 398 to 460). Being created
    // later, it lies above the group when showValues makes it visible.
    addPanel(this, "Label_GEN_Info", {306, 392, 228, 20}, LabelFont, Black, false)->hide();
    // Both change with every reply: they cover themselves.
    addPanel(this, "Label_GEN_Period", {540, 390, 228, 18}, LabelFont, Black, false)
        ->setPageGround(true);
    addPanel(this, "Label_GEN_Load_INJ", {540, 408, 228, 18}, LabelFont, Black, false)
        ->setPageGround(true);
    m_load = new LoadBarPicture(this);
    m_load->setObjectName("Image_GEN_Load_INJ");
    m_load->setCaption(findChild<ValuePanel *>("Label_GEN_Load_INJ"));
    // Ends 4 pixels before Label_GEN_Gas_A.
    place(m_load, {540, 428, 204, 14});
    auto *increaser = addPanel(this, "Label_GEN_Increaser", {540, 446, 228, 18}, LabelFont, Black,
                               true, "Increaser");
    increaser->hide();
}

void GeneralDashboard::buildLambda() {
    // The lambda widgets are children of this container, so setLambdaOn hides them all at once and
    // their rectangles count from its corner.
    m_lambdaPanel = new QWidget(this);
    m_lambdaPanel->setObjectName("Panel_GEN_Lambda_Panel");
    place(m_lambdaPanel, {8, 274, 290, 112});
    pressOpens(addPanel(m_lambdaPanel, "Label_GEN_Lambda", {4, 2, 100, 18}, LabelFont, Black, false,
                        "Lambda sensor"),
               IndicatorLambda);
    auto *lambda =
        addPanel(m_lambdaPanel, "Panel_GEN_Lambda", {4, 22, 100, 44}, 20, Purple, true, "0.00");
    pressOpens(lambda, IndicatorLambda);
    m_lambdaPicture = new LambdaPicture(m_lambdaPanel);
    m_lambdaPicture->setObjectName("Image_GEN_Lambda");
    lambda->setCaptions({findChild<ValuePanel *>("Label_GEN_Lambda")});
    m_lambdaPicture->setCaptionAndValue(findChild<ValuePanel *>("Label_GEN_Lambda"), lambda);
    place(m_lambdaPicture, {108, 4, 178, 104});
}

void GeneralDashboard::buildPump() {
    m_pumpPanel =
        addPanel(this, "Panel_GEN_Pump_Status", {8, 390, 290, 44}, LabelFont, White, true);
    m_pumpOk = addPanel(m_pumpPanel, "Label_GEN_Pump_OK", {4, 2, 80, 40}, 24, White, false);
    // Empty while no test has run: the caption names the panel, its text is the value.
    m_pumpOk->setProperty(AccessibleNames::NameKeyProperty,
                          QStringLiteral("Label_GEN_Pump_Status"));
    m_pumpGauge = new QProgressBar(m_pumpPanel);
    m_pumpGauge->setObjectName("Gauge_GEN_Pump_Status");
    m_pumpGauge->setRange(0, PumpTestState::GaugeMaximum);
    m_pumpGauge->setTextVisible(false);
    place(m_pumpGauge, {90, 10, 120, 24});
    m_pumpPress =
        addPanel(m_pumpPanel, "Label_GEN_Pump_Press", {214, 8, 72, 28}, LabelFont, Black, false);
    m_pumpRun = new QPushButton(QStringLiteral("Run test"), m_pumpPanel);
    m_pumpRun->setObjectName("Button_GEN_Pump_Run");
    // Stays disabled until setDashboard supplies the real state.
    m_pumpRun->setEnabled(false);
    place(m_pumpRun, {190, 8, 96, 28}, LabelFont);
    // No dashboard is set during construction, so this paints the unconnected look.
    showPump();
}

// Both the value panel and its captions must already exist, as they are found by name.
void GeneralDashboard::captionPanel(const char *value,
                                    std::initializer_list<const char *> captions) {
    QList<const ValuePanel *> panels;
    for (const char *caption : captions)
        panels.append(findChild<ValuePanel *>(QLatin1String(caption)));
    findChild<ValuePanel *>(QLatin1String(value))->setCaptions(panels);
}

// Opens nothing itself but emits the quantity for a listener to act on. Caption and value panel
// are usually both registered, so either can be pressed.
void GeneralDashboard::pressOpens(ValuePanel *panel, Indicator quantity) {
    // Reachable by Tab, opened by Space or Enter: the indicator needs no mouse.
    panel->setFocusPolicy(Qt::StrongFocus);
    connect(panel, &ValuePanel::pressed, this,
            [this, quantity] { emit indicatorRequested(quantity); });
}

// Repaints the whole area from the state object, so it can be called at any time and in any order.
void GeneralDashboard::showPump() {
    if (!m_dashboard) {
        m_pumpPanel->setBackground(QColor(255, 0, 0));
        m_pumpGauge->hide();
        m_pumpPress->hide();
        return;
    }
    const PumpTestState &pump = m_dashboard->pump();
    m_pumpPanel->setBackground(DashboardColours::toColor(pump.panelColour()));
    m_pumpOk->setText(pump.okText());
    m_pumpOk->setTextColour(DashboardColours::toColor(pump.textColour()));
    // The run button (190 to 286) covers the same space as the end of the gauge (90 to 210) and
    // the pressure label (214 to 286), so the visibility flags decide what is seen there.
    m_pumpGauge->setVisible(pump.running());
    m_pumpGauge->setValue(pump.gaugeValue());
    m_pumpPress->setVisible(pump.pressureLabelVisible());
    m_pumpPress->setText(pump.pressureText());
    m_pumpRun->setVisible(pump.runButtonVisible());
}

// Always starts from the design rectangles, never from the current geometry, so rounding errors
// don't build up over many resizes. At a horizontal scale of 1.5, a panel at x 158 and 140 wide
// goes to 237 and becomes 210 wide.
void GeneralDashboard::applyScale() {
    const qreal sx = qreal(width()) / DesignSize.width();
    const qreal sy = qreal(height()) / DesignSize.height();
    for (const Placed &p : std::as_const(m_placed)) {
        const QRect &d = p.design;
        p.widget->setGeometry(qRound(d.x() * sx), qRound(d.y() * sy), qRound(d.width() * sx),
                              qRound(d.height() * sy));
        // Entries with size 0 keep the font they have.
        if (p.fontPointSize > 0) {
            QFont scaled = p.widget->font();
            const int step =
                FontGroups::sizeOffset(p.widget->objectName(), m_graphTextSize, m_graphDataSize);
            // Fonts follow the height only, then add the user's size step: 10 points at a vertical
            // scale of 1.5 with a step of 2 gives 17. The lower limit keeps text from shrinking
            // away, or reaching a size of zero or less, in a small window.
            scaled.setPointSizeF(
                std::max<qreal>(FontGroups::MinimumPointSize, p.fontPointSize * sy + step));
            p.widget->setFont(scaled);
        }
    }
    // The injector rows take their value font from the window height and data size, so they are
    // refreshed after each scaling.
    relayoutInjectors();
}
