/*
 * Adds controls to the groups of the configuration tab and keeps them in step with the session's
 * configuration record. The constructor finds the groups by object name and fills them; where a
 * group is not found, its members stay null and the methods that use them check for that. User
 * input edits the model, and some handlers then ask the config channel to transmit a code. The
 * model's change signal leads back to refresh, which redraws from the record, while m_refreshing
 * and signal blockers keep that redraw from being taken for user input. Lock and connection
 * changes go to enableByRules, and live data goes straight to showLevel.
 */
#include "config/ConfigGroupsView.h"

#include "config/Catalogues.h"
#include "config/ConfigEditorTable.h"
#include "config/ConfigFeatureSetup.h"
#include "config/ConfigFieldTable.h"
#include "config/ConfigGroups.h"
#include "config/ConfigModel.h"
#include "link/Command.h"
#include "link/CommandSet.h"
#include "link/EcuConnection.h"
#include "link/LiveDataDecoder.h"
#include "link/ScriptCodes.h"
#include "link/ScriptEngine.h"
#include "session/ConfigChannel.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "settings/TextApplier.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {

constexpr int DualInjectionCode = 66;
constexpr int SchemeCode = 125;
constexpr int BrownWireCode = 66;
constexpr int LevelTypeCode = 94;
constexpr int LevelMode_Set = 255;
constexpr int LevelFullScale = 1023;
constexpr int LampSize = 24;
// The pulse drawn by showPolarity uses fixed points at x 30 and 50 and at y 10 and 40, so a
// smaller picture would cut it off.
constexpr int PolarityWidth = 90, PolarityHeight = 50;

// The form of a section's group, beside whatever other parts already put there.
QFormLayout *formIn(QWidget *group) {
    // A form that is already the group's layout is reused, so several builders can add rows to the
    // same one. With a box layout each call appends a new form, because the group's own layout is
    // still the box.
    if (auto *form = qobject_cast<QFormLayout *>(group->layout()))
        return form;
    auto *form = new QFormLayout;
    if (auto *box = qobject_cast<QBoxLayout *>(group->layout()))
        box->addLayout(form);
    else
        group->setLayout(form);
    // The form is attached to the group by now, which textEditor relies on when it asks the form
    // for its parent widget.
    return form;
}

// Draws a filled circle on a transparent square. With a size of 24 the inset is 6, which leaves a
// circle 12 pixels across in the middle.
QPixmap lamp(const QColor &colour) {
    QPixmap p(LampSize, LampSize);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    const int inset = LampSize / 4;
    painter.drawEllipse(QRect(inset, inset, LampSize - 2 * inset, LampSize - 2 * inset));
    return p;
}

} // namespace

// Builds the controls first, then connects the signals, then fills everything once from the
// record. The session and the root widget are held by reference, so both must outlive this object.
// The text lookup may be empty; text() then returns the fallbacks.
ConfigGroupsView::ConfigGroupsView(KestroSession &session, QWidget &root, TextLookup text,
                                   QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_root(root)
    , m_text(std::move(text)) {
    buildBrownWire();
    buildAccidentClear();
    buildShiftOrder();
    buildDualInjection();
    buildLevelSensor();
    buildPolarity();
    buildCarOwnerComments();
    buildPressureReference();

    ConfigModel &model = m_session.config().model();
    connect(&model, &ConfigModel::changed, this, &ConfigGroupsView::refresh);
    connect(&m_session.config().locks(), &EditorLockSet::changed, this,
            &ConfigGroupsView::enableByRules);
    EcuConnection &connection = m_session.ecu().connection();
    // A lost connection also closes the dual injection view, which changes the record if the view
    // was open. Connecting and disconnecting both need enableByRules, since the clear button
    // depends on the connection.
    connect(&connection, &EcuConnection::connectedChanged, this, [this](bool on) {
        if (!on)
            showDualInjection(false);
        enableByRules();
    });
    // The emergency starts the ECU counted, as its identification reports them.
    connect(&connection, &EcuConnection::identificationDecoded, this, [this, &connection] {
        if (m_accidentCount)
            m_accidentCount->setText(
                QString::number(connection.identification().accidentCounter()));
    });
    LiveDataDecoder &live = connection.liveData();
    // Live values bypass the model: they are drawn straight onto the lamps and the mode label and
    // are not stored in the configuration.
    connect(&live, &LiveDataDecoder::decoded, this, [this, &live] {
        const LiveData &d = live.data();
        showLevel(d.levelRaw, d.levelMode, d.gasMode());
    });
    refresh();
}

// Returns the fallback both when no lookup was given and when the lookup has an empty text for the
// key, so a missing translation still leaves a readable caption.
QString ConfigGroupsView::text(const QString &key, const QString &fallback) const {
    const QString t = m_text ? m_text(key) : QString();
    return t.isEmpty() ? fallback : t;
}

// Searches the whole tree under the root, not just its direct children. The result is null when no
// widget has that name, and the builders then skip their section.
QWidget *ConfigGroupsView::group(const char *name) const {
    return m_root.findChild<QWidget *>(QLatin1String(name));
}

// Puts the two radio buttons beside the brown wire combo. They share one parent, so Qt makes them
// exclusive, provided they stay children of the same widget.
void ConfigGroupsView::buildBrownWire() {
    QWidget *combo = m_root.findChild<QWidget *>(QStringLiteral("ComboBox_CFG_Brown_Wire"));
    if (!combo || !combo->parentWidget())
        return;
    auto *line = qobject_cast<QBoxLayout *>(combo->parentWidget()->layout());
    m_logicGreater = new QRadioButton(QStringLiteral(">"), combo->parentWidget());
    m_logicGreater->setObjectName(QStringLiteral("RadioButton_CFG_RPM_Virtual_Logic_B"));
    m_logicSmaller = new QRadioButton(QStringLiteral("<"), combo->parentWidget());
    m_logicSmaller->setObjectName(QStringLiteral("RadioButton_CFG_RPM_Virtual_Logic_S"));
    if (line) {
        // Both are inserted directly after the combo, so the one inserted last stands first: the
        // row reads combo, ">", "<".
        line->insertWidget(line->indexOf(combo) + 1, m_logicSmaller);
        line->insertWidget(line->indexOf(combo) + 1, m_logicGreater);
    }
    for (QRadioButton *radio : {m_logicGreater, m_logicSmaller}) {
        connect(radio, &QRadioButton::toggled, this, [this, radio](bool on) {
            // Switching the pair fires toggled twice, once for the button going off and once for
            // the one going on. Taking just the second gives one edit per choice. The m_refreshing
            // test matters here because showBrownWire sets the buttons without blocking their
            // signals.
            if (!on || m_refreshing)
                return;
            ConfigChannel &config = m_session.config();
            bool chosen = false;
            config.model().edit([&](Configuration_Class &c) {
                // The comparison turns the pair into one flag: true when ">" was chosen, false for
                // "<". The code is transmitted only if the catalogue accepted the choice.
                chosen = config.catalogues().Choose_Brown_Wire(c, 3, radio == m_logicGreater);
            });
            if (chosen)
                config.transmitNow().Transmit_Change(BrownWireCode);
        });
    }
}

// Adds the emergency start count and its clear button to one row. The count is filled when an
// identification is decoded, so the label is empty until then.
void ConfigGroupsView::buildAccidentClear() {
    QWidget *g = group("GroupBox_CFG_Switch_PG");
    if (!g)
        return;
    auto *line = new QWidget(g);
    auto *h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    m_accidentCount = new QLabel(line);
    m_accidentCount->setObjectName(QStringLiteral("Label_CFG_PG_GAS_Accident_Cnt"));
    m_accidentClear = new QPushButton(text(QStringLiteral("Clear"), QStringLiteral("Clear")), line);
    m_accidentClear->setObjectName(QStringLiteral("Button_CFG_PG_GAS_Accident_Clr"));
    h->addWidget(m_accidentCount);
    h->addWidget(m_accidentClear);
    h->addStretch();
    formIn(g)->addRow(
        text(QStringLiteral("Label_CFG_PG_GAS_Accident_Cnt"), QStringLiteral("Emergency starts")),
        line);
    connect(m_accidentClear, &QPushButton::clicked, this, [this] {
        EcuChannel &ecu = m_session.ecu();
        // enableByRules already disables the button without a connection; this test covers a click
        // that arrives before that update.
        if (!ecu.connection().EcuConnected())
            return;
        // Shown at once, without waiting for an answer. The next decoded identification overwrites
        // it with the count the ECU reports.
        m_accidentCount->setText(QStringLiteral("0"));
        // The flag is added with OR so that other service flags already set are kept, and it is
        // set before the operation is requested so that it is in place when the request is made.
        ecu.commands().ServiceFlags |= Command::ClearGasAccidents;
        ecu.engine().setRequestedOperation(ScriptOperation::ServiceAction);
    });
}

// Creates all eight cells once, whatever the injector count. showShiftOrder later hides those
// beyond the count, so a change of count needs no rebuilding.
void ConfigGroupsView::buildShiftOrder() {
    QWidget *g = group("GroupBox_CFG_Gas_Injectors");
    if (!g)
        return;
    m_shiftOrder = new QGroupBox(
        text(QStringLiteral("GroupBox_CFG_GI_Ration"), QStringLiteral("Shift order")), g);
    m_shiftOrder->setObjectName(QStringLiteral("GroupBox_CFG_GI_Ration"));
    auto *grid = new QHBoxLayout(m_shiftOrder);
    for (int k = 1; k <= 8; ++k) {
        auto *cell = new QVBoxLayout;
        auto *label = new QLabel(QString::number(k), m_shiftOrder);
        label->setObjectName(QStringLiteral("Label_CFG_GI_Ration_%1").arg(k));
        label->setAlignment(Qt::AlignCenter);
        auto *combo = new QComboBox(m_shiftOrder);
        combo->setObjectName(QStringLiteral("ComboBox_CFG_GI_Ration_%1").arg(k));
        cell->addWidget(label);
        cell->addWidget(combo);
        grid->addLayout(cell);
        // Positions count from 1 in the captions, object names and ConfigGroups calls, but the
        // arrays count from 0: position 8 is stored at index 7.
        m_shiftLabels[size_t(k - 1)] = label;
        m_shiftCombos[size_t(k - 1)] = combo;
        // QComboBox emits activated for a user's choice, not for setCurrentIndex. The list index
        // is one less than the order: picking the third entry in cell 2 stores order 3 for
        // position 2.
        connect(combo, &QComboBox::activated, this, [this, k](int index) {
            if (m_refreshing)
                return;
            ConfigChannel &config = m_session.config();
            bool chosen = false;
            config.model().edit([&](Configuration_Class &c) {
                chosen = ConfigGroups::setShiftOrder(c, k, index + 1);
            });
            if (chosen)
                config.transmitNow().Transmit_Change(ConfigGroups::shiftOrderCode(k));
            showShiftOrder(); // a choice that does not fit shows the stored one again
        });
    }
    formIn(g)->addRow(m_shiftOrder);
}

// Adds a checkable button to the petrol injection group and builds a second group that can take
// that group's place on the page. showDualInjection does the exchange, while
// showDualInjectionScheme fills the scheme list and the table.
void ConfigGroupsView::buildDualInjection() {
    QWidget *petrol = group("GroupBox_CFG_Petrol_Injection");
    if (!petrol)
        return;
    m_petrolInjection = petrol;
    // A widget inside a QScrollArea is a child of its viewport, so the scroll area is the
    // grandparent. If the group sits elsewhere the cast gives null, and showDualInjection then
    // just shows or hides the new group.
    m_petrolScroll = qobject_cast<QScrollArea *>(
        petrol->parentWidget() ? petrol->parentWidget()->parentWidget() : nullptr);
    m_disButton = new QPushButton(
        text(QStringLiteral("Button_CFG_DIS"), QStringLiteral("Dual inject system")), petrol);
    m_disButton->setObjectName(QStringLiteral("Button_CFG_DIS"));
    m_disButton->setCheckable(true);
    formIn(petrol)->addRow(m_disButton);

    // Kept hidden under the tab until the view takes the petrol injection group's place.
    m_dis = new QGroupBox(QStringLiteral("Dual inject system"), &m_root);
    m_dis->setObjectName(QStringLiteral("GroupBox_CFG_DIS"));
    m_dis->hide();
    auto *form = new QFormLayout(m_dis);
    m_disActive = new QCheckBox(m_dis);
    m_disActive->setObjectName(QStringLiteral("CheckBox_DIS"));
    form->addRow(text(QStringLiteral("Label_DIS_Switch"), QStringLiteral("Dual injection")),
                 m_disActive);
    m_disScheme = new QComboBox(m_dis);
    m_disScheme->setObjectName(QStringLiteral("ComboBox_CFG_DIS"));
    form->addRow(text(QStringLiteral("Scheme"), QStringLiteral("Scheme")), m_disScheme);
    m_disRows = new QLabel(m_dis);
    m_disRows->setObjectName(QStringLiteral("Panel_DIS"));
    m_disRows->setTextFormat(Qt::RichText);
    form->addRow(m_disRows);
    auto *close = new QPushButton(text(QStringLiteral("Close"), QStringLiteral("Close")), m_dis);
    close->setObjectName(QStringLiteral("Button_CFG_DIS_Close"));
    form->addRow(close);

    // The button and the close button end in the same method, which also corrects the button's
    // checked state, so the two cannot disagree.
    connect(m_disButton, &QPushButton::toggled, this, &ConfigGroupsView::showDualInjection);
    connect(close, &QPushButton::clicked, this, [this] { showDualInjection(false); });
    connect(m_disActive, &QCheckBox::toggled, this, [this](bool on) {
        if (m_refreshing)
            return;
        ConfigChannel &config = m_session.config();
        config.model().set(&Configuration_Class::DIS_Active_ON, on);
        config.transmitNow().Transmit_Change(DualInjectionCode);
    });
    connect(m_disScheme, &QComboBox::activated, this, &ConfigGroupsView::chooseScheme);
}

// Opens or closes the dual injection view. A request to open is granted only if the record meets
// Rule_27; otherwise the view stays closed and the button is released. Calling it again with the
// same value does not exchange the page a second time.
void ConfigGroupsView::showDualInjection(bool on) {
    if (!m_petrolInjection || !m_dis)
        return;
    QScrollArea *scroll = m_petrolScroll;
    // m_disShown still holds the previous state here, so the scheme is reset only when an open
    // view closes. A repeated call with false leaves the record alone. The line that updates
    // m_disShown must therefore stay below this block.
    if (!on && m_disShown) {
        // Closing the view sets scheme 1 of the current group.
        ConfigChannel &config = m_session.config();
        config.model().edit([this](Configuration_Class &c) {
            m_disGroup = ConfigGroups::dualInjectionGroup(c.Inject_Num, m_disGroup);
            ConfigGroups::applyScheme(c, m_disGroup, 1);
        });
    }
    m_disShown = on && m_session.config().record().ruleHolds(FirmwareRule::Rule_27);
    if (scroll) {
        QWidget *wanted = m_disShown ? static_cast<QWidget *>(m_dis) : m_petrolInjection;
        if (scroll->widget() != wanted) {
            // setWidget deletes the widget it replaces, so the old one has to be taken out first.
            // takeWidget leaves it without a parent; giving it to the root keeps it owned and lets
            // it be put back later.
            QWidget *old = scroll->takeWidget();
            old->hide();
            old->setParent(&m_root);
            old->hide();
            scroll->setWidget(wanted);
            // Needed because the widget was hidden when it was put aside, and QScrollArea does not
            // show a widget added while the area is already visible.
            wanted->show();
        }
    } else {
        m_dis->setVisible(m_disShown);
    }
    // Covers both the close button and a refused request to open. Without the blocker, setChecked
    // would emit toggled and call this method again.
    if (m_disButton && m_disButton->isChecked() != m_disShown) {
        const QSignalBlocker block(m_disButton);
        m_disButton->setChecked(m_disShown);
    }
    showDualInjectionScheme();
}

// Applies the scheme picked in the list to the record. The group is worked out again from the
// current injector count first, since the scheme number has meaning only within a group. List
// index 0 is scheme 1.
void ConfigGroupsView::chooseScheme(int index) {
    if (m_refreshing)
        return;
    ConfigChannel &config = m_session.config();
    bool chosen = false;
    config.model().edit([&](Configuration_Class &c) {
        m_disGroup = ConfigGroups::dualInjectionGroup(c.Inject_Num, m_disGroup);
        chosen = ConfigGroups::applyScheme(c, m_disGroup, index + 1);
    });
    if (chosen)
        config.transmitNow().Transmit_Change(SchemeCode);
    // Runs whether or not the scheme was accepted, so that the list returns to the scheme that
    // matches the record.
    showDualInjectionScheme();
}

// Rebuilds the scheme list for the current group and selects the scheme that the record matches.
// Nothing is remembered about the last choice: the selection is derived from the record each time,
// so values changed elsewhere show up here too.
void ConfigGroupsView::showDualInjectionScheme() {
    if (!m_disScheme)
        return;
    const Configuration_Class &c = m_session.config().record();
    m_disGroup = ConfigGroups::dualInjectionGroup(c.Inject_Num, m_disGroup);
    const QSignalBlocker block(m_disScheme);
    m_disScheme->clear();
    for (int s = 1; s <= ConfigGroups::schemeCount(m_disGroup); ++s)
        m_disScheme->addItem(text(QStringLiteral("Option"), QStringLiteral("Option")) +
                             QLatin1Char(' ') + QString::number(s));
    const int scheme = ConfigGroups::matchingScheme(c, m_disGroup);
    // Zero means that the record fits no scheme of the group. An extra entry after the real ones
    // then shows this: with three schemes at indexes 0 to 2, "ERROR" is at index 3. It disappears
    // at the next rebuild that finds a match.
    if (scheme == 0) {
        m_disScheme->addItem(QStringLiteral("ERROR"));
        m_disScheme->setCurrentIndex(m_disScheme->count() - 1);
        m_disRows->clear();
        return;
    }
    m_disScheme->setCurrentIndex(scheme - 1);
    // The list is kept up to date even while the view is closed, but the table is built only when
    // it can be seen.
    if (!m_disShown) {
        m_disRows->clear();
        return;
    }
    // Row i: the i-th petrol injector that has an additional one, under the headers.
    QString rows =
        QStringLiteral("<table cellspacing=6><tr><th></th><th colspan=2>%1</th><th>%2</th>"
                       "</tr><tr><th></th><th>%3</th><th>%4</th><th></th></tr>")
            .arg(text(QStringLiteral("Label_DIS_PI"), QStringLiteral("Petrol injectors")),
                 text(QStringLiteral("Label_DIS_GI"), QStringLiteral("Gas injectors")),
                 text(QStringLiteral("Label_DIS_PI_Gen"), QStringLiteral("General")),
                 text(QStringLiteral("Label_DIS_PI_Add"), QStringLiteral("Addintion")));
    int row = 0;
    // Stops after half the injector count, so 8 injectors give at most 4 rows. The row number
    // counts printed rows, not injectors: if DIS_PI begins 5, 0, 6, the first row pairs injector 1
    // with 5, entry 2 is skipped, and the second row pairs injector 3 with 6.
    for (int n = 1; n <= 8 && row < c.Inject_Num / 2; ++n) {
        if (c.DIS_PI[size_t(n - 1)] == 0)
            continue;
        ++row;
        rows += QStringLiteral("<tr><td>%1 %2</td><td>%3</td><td>%4</td><td>%5</td></tr>")
                    .arg(text(QStringLiteral("Cylinder"), QStringLiteral("Cylinder")))
                    .arg(row)
                    .arg(n)
                    .arg(c.DIS_PI[size_t(n - 1)])
                    .arg(c.DIS_GI[size_t(n - 1)]);
    }
    m_disRows->setText(rows + QStringLiteral("</table>"));
}

// Builds two panels in the same group: lamps for the ordinary sensor types, and a full-tank value
// with its buttons for the software type. showLevelSensor shows one of them at a time.
void ConfigGroupsView::buildLevelSensor() {
    QWidget *g = group("GroupBox_CFG_Gas_Level_Sensor");
    if (!g)
        return;
    QFormLayout *form = formIn(g);
    m_levelSwitch = new QWidget(g);
    m_levelSwitch->setObjectName(QStringLiteral("Panel_CFG_Gas_Level_Switch"));
    auto *lamps = new QHBoxLayout(m_levelSwitch);
    lamps->setContentsMargins(0, 0, 0, 0);
    for (size_t k = 0; k < m_lamps.size(); ++k) {
        auto *l = new QLabel(m_levelSwitch);
        l->setObjectName(k < 5 ? QStringLiteral("Image_CFG_Level_Lamp_%1").arg(k + 1)
                               : QStringLiteral("Image_CFG_Level_Lamp_Red"));
        l->setPixmap(lamp(Qt::lightGray));
        lamps->addWidget(l);
        // This stores the number of the Qt colour constant, which differs from every value
        // QColor::rgb() gives. The first live level on gas therefore draws all the lamps once.
        m_lampColours[k] = Qt::lightGray;
    }
    // The name printed on the switch panel the lamps stand for.
    auto *panelName = new QLabel(QStringLiteral("DORVEX"), m_levelSwitch);
    panelName->setObjectName(QStringLiteral("Label_CFG_Pult_Name"));
    lamps->addWidget(panelName);
    lamps->addStretch();
    form->addRow(text(QStringLiteral("Label_CFG_Level_Current"), QStringLiteral("Level")),
                 m_levelSwitch);

    m_levelSoft = new QWidget(g);
    m_levelSoft->setObjectName(QStringLiteral("Panel_CFG_Gas_Level_Soft"));
    auto *soft = new QHBoxLayout(m_levelSoft);
    soft->setContentsMargins(0, 0, 0, 0);
    m_levelMode = new QLabel(m_levelSoft);
    m_levelMode->setObjectName(QStringLiteral("Label_CFG_Level_Mode"));
    m_etalon = new QSpinBox(m_levelSoft);
    m_etalon->setObjectName(QStringLiteral("UpDown_CFG_Level_Etalon"));
    // The upper end is the position that belongs to 65535, so the box works in positions while the
    // record holds the raw value.
    m_etalon->setRange(0, ConfigGroups::etalonPosition(65535));
    // Without this, valueChanged would fire for every typed digit and half-entered numbers would
    // be written to the record.
    m_etalon->setKeyboardTracking(false);
    m_etalonSet = new QPushButton(
        text(QStringLiteral("Button_CFG_LevelSensor_Set"), QStringLiteral("Set")), m_levelSoft);
    m_etalonSet->setObjectName(QStringLiteral("Button_CFG_LevelSensor_Set"));
    auto *clear = new QPushButton(
        text(QStringLiteral("Button_CFG_LevelSensor_Clr"), QStringLiteral("Clear")), m_levelSoft);
    clear->setObjectName(QStringLiteral("Button_CFG_LevelSensor_Clr"));
    soft->addWidget(m_levelMode);
    soft->addWidget(m_etalon);
    soft->addWidget(m_etalonSet);
    soft->addWidget(clear);
    soft->addStretch();
    form->addRow(text(QStringLiteral("Label_CFG_Level_Etalon"), QStringLiteral("Full tank")),
                 m_levelSoft);

    connect(m_etalon, &QSpinBox::valueChanged, this, [this](int position) {
        if (m_refreshing)
            return;
        // Changes only the record. The value is transmitted when the set button is pressed.
        m_session.config().model().set(&Configuration_Class::GF_ETALON,
                                       ConfigGroups::etalonForPosition(position));
    });
    connect(m_etalonSet, &QPushButton::clicked, this, [this] {
        // A zero value is not transmitted. The button is disabled instead and comes back when
        // showLevelSensor finds a nonzero position.
        if (m_etalon->value() != 0)
            m_session.config().transmitNow().Transmit_Change_Always(LevelTypeCode);
        else
            m_etalonSet->setEnabled(false);
        showLevelSensor();
    });
    connect(clear, &QPushButton::clicked, this, [this] {
        // The record is set to zero before the transmission is requested, the same order as in the
        // other handlers.
        m_session.config().model().set(&Configuration_Class::GF_ETALON, 0);
        m_session.config().transmitNow().Transmit_Change_Always(LevelTypeCode);
    });
}

// Switches the group between the lamps and the software panel according to the level sensor type
// in the record. All the software controls are created together, so testing the panel is enough to
// know that the others exist.
void ConfigGroupsView::showLevelSensor() {
    if (!m_levelSoft)
        return;
    const Configuration_Class &c = m_session.config().record();
    const Catalogues &cat = m_session.config().catalogues();
    const bool software = Catalogues::positionOf(cat.levelSensorNames(), c.Level_Type) ==
                          Catalogues::SoftwareLevelSensor;
    m_levelSwitch->setVisible(!software);
    m_levelSoft->setVisible(software);
    for (int k = 1; k <= 5; ++k) {
        if (auto *slider =
                m_root.findChild<QWidget *>(QStringLiteral("TrackBar_CFG_Level%1").arg(k)))
            slider->setEnabled(!software && slider->isEnabled());
        if (auto *edit = m_root.findChild<QLineEdit *>(QStringLiteral("Edit_CFG_Level%1").arg(k))) {
            if (software)
                edit->clear();
        }
    }
    // The set button's handler also calls this method, when m_refreshing is false. Without the
    // blocker, setValue would write the position back to the record, where converting there and
    // back might alter the raw value.
    const QSignalBlocker block(m_etalon);
    m_etalon->setValue(ConfigGroups::etalonPosition(c.GF_ETALON));
    m_etalonSet->setEnabled(m_etalon->value() != 0);
}

// Shows one live sample. The mode text is updated on either fuel, but off gas the method returns
// early and the lamps keep their last colours.
void ConfigGroupsView::showLevel(int levelCount, int levelMode, bool onGas) {
    const Configuration_Class &c = m_session.config().record();
    // The other modes' texts come with the switch mimic.
    if (m_levelMode && levelMode == LevelMode_Set)
        m_levelMode->setText(text(QStringLiteral("Mode_Level_Set"), QStringLiteral("Set")));
    if (!onGas)
        return;
    for (size_t k = 0; k < m_lamps.size(); ++k) {
        // Array index 0 to 4 is green lamp 1 to 5, and index 5 is the red lamp. Each is judged
        // separately from the level and the record's settings.
        const bool lit = k < 5 ? ConfigGroups::greenLampLit(c, levelCount, int(k) + 1)
                               : ConfigGroups::redLampLit(c, levelCount);
        const QColor colour =
            lit ? (k < 5 ? QColor(Qt::green) : QColor(Qt::red)) : QColor(Qt::lightGray);
        // Redrawn only when the colour changes.
        if (m_lamps[k] && m_lampColours[k] != int(colour.rgb())) {
            m_lampColours[k] = int(colour.rgb());
            m_lamps[k]->setPixmap(lamp(colour));
        }
    }
    Q_UNUSED(LevelFullScale);
}

// Places the picture directly before the plus check box. If the box is not found in that layout,
// indexOf gives -1 and insertWidget appends the picture at the end.
void ConfigGroupsView::buildPolarity() {
    QWidget *plus = m_root.findChild<QWidget *>(QStringLiteral("CheckBox_CFG_Polarity_Plius"));
    if (!plus || !plus->parentWidget())
        return;
    m_polarity = new QLabel(plus->parentWidget());
    m_polarity->setObjectName(QStringLiteral("Image_CFG_Polarity"));
    m_polarity->setFixedSize(PolarityWidth, PolarityHeight);
    if (auto *line = qobject_cast<QBoxLayout *>(plus->parentWidget()->layout()))
        line->insertWidget(line->indexOf(plus), m_polarity);
}

// A red pulse, upwards for the plus choice and downwards for the minus one.
void ConfigGroupsView::showPolarity() {
    if (!m_polarity)
        return;
    QPixmap p(PolarityWidth, PolarityHeight);
    p.fill(m_polarity->palette().color(QPalette::Button));
    QPainter painter(&p);
    painter.setPen(QPen(Qt::red, 3));
    const bool plus = m_session.config().record().Polarity_Pulse_ON;
    // Pixel rows count downwards, so the smaller y is higher up. For plus the line rests at y 40
    // and rises to 10 between x 30 and 50; for minus it rests at 10 and drops to 40.
    const int low = plus ? 40 : 10, high = plus ? 10 : 40;
    const QPolygon pulse{QPoint(0, low),   QPoint(30, low), QPoint(30, high),
                         QPoint(50, high), QPoint(50, low), QPoint(PolarityWidth, low)};
    painter.drawPolyline(pulse);
    // The painter must be finished before the pixmap is handed to the label, because it is still
    // drawing on it until then.
    painter.end();
    m_polarity->setPixmap(p);
    // Records the drawn choice as a plain value, so that it can be read without examining the
    // pixels.
    m_polarity->setProperty("pulsePlus", plus);
}

// Adds a captioned line editor that is bound to one record field. The form must already belong to
// a widget, since that widget becomes the parent, and fieldKey must exist in ConfigFieldTable
// because the result of find is used directly.
QLineEdit *ConfigGroupsView::textEditor(QFormLayout *form, const char *name, const char *captionKey,
                                        const char *fieldKey) {
    auto *edit = new QLineEdit(form->parentWidget());
    edit->setObjectName(QLatin1String(name));
    QString fallback = QLatin1String(fieldKey);
    // A named caption, so that the help line can highlight it.
    auto *caption = new QLabel(
        text(QLatin1String(captionKey), fallback.replace(QLatin1Char('_'), QLatin1Char(' '))),
        form->parentWidget());
    caption->setObjectName(QLatin1String(captionKey));
    caption->setBuddy(edit);
    form->addRow(caption, edit);
    const QString key = QLatin1String(fieldKey);
    // showTexts goes through this list, so an editor made here is refreshed without further code.
    m_texts << std::pair{edit, key};
    // Written on every change, sent with the next write or file save.
    connect(edit, &QLineEdit::textEdited, this, [this, key](const QString &value) {
        m_session.config().model().setValue(*ConfigFieldTable::find(key), value);
    });
    return edit;
}

// Fills three independent groups; any of them may be absent without affecting the others. The line
// editors come from textEditor, while the comments need their own handling because they span
// several lines.
void ConfigGroupsView::buildCarOwnerComments() {
    if (QWidget *car = group("GroupBox_CFG_Car")) {
        QFormLayout *form = formIn(car);
        // The gas injectors the installation uses, from the gas injector section.
        m_carInjectors = new QLabel(car);
        m_carInjectors->setObjectName(QStringLiteral("Label_CFG_Car_Injectors"));
        form->addRow(m_carInjectors);
        textEditor(form, "Edit_CFG_Car_Model", "Label_CFG_Car_Model", "Car_Model");
        textEditor(form, "Edit_CFG_Car_Engine", "Label_CFG_Car_Engine", "Car_Engine");
        textEditor(form, "Edit_CFG_Car_Date_Mounting_set", "Label_CFG_Car_Date_Mounting",
                   "Date_Mounting");
    }
    if (QWidget *owner = group("GroupBox_CFG_Owner")) {
        QFormLayout *form = formIn(owner);
        textEditor(form, "Edit_CFG_Owner_Name", "Label_CFG_Owner_Name", "User_Name");
        textEditor(form, "Edit_CFG_Owner_Phone", "Label_CFG_Owner_Phone", "User_Phone");
        textEditor(form, "Edit_CFG_Owner_Address", "Label_CFG_Owner_Address", "User_Address");
    }
    if (QWidget *comments = group("GroupBox_CFG_Comments")) {
        QFormLayout *form = formIn(comments);
        m_comments = new QPlainTextEdit(comments);
        m_comments->setObjectName(QStringLiteral("Memo_CFG_Comments"));
        form->addRow(m_comments);
        auto *clear = new QPushButton(
            text(QStringLiteral("Button_CFG_Comments_Clr"), QStringLiteral("Clear")), comments);
        clear->setObjectName(QStringLiteral("Button_CFG_Comments_Clr"));
        form->addRow(clear);
        connect(m_comments, &QPlainTextEdit::textChanged, this, [this] {
            // Unlike textEdited, textChanged also fires when the text is set by code, so the guard
            // is needed to keep showTexts from writing the comments back.
            if (m_refreshing)
                return;
            m_session.config().model().set(
                &Configuration_Class::Car_Comments,
                ConfigGroups::commentsFromMemo(m_comments->toPlainText()));
        });
        // Clearing emits textChanged, so the handler above empties the field in the record as
        // well.
        connect(clear, &QPushButton::clicked, this, [this] { m_comments->clear(); });
    }
}

// Typing changes the model, which can lead back here while the user is still in the editor. The
// text is therefore replaced only if it differs, since setting it would move the cursor and drop
// the undo history.
void ConfigGroupsView::showTexts() {
    const Configuration_Class &c = m_session.config().record();
    for (const auto &[edit, key] : m_texts) {
        const QString value = ConfigFieldTable::find(key)->value(c).toString();
        if (edit->text() != value)
            edit->setText(value);
    }
    if (m_comments) {
        QString shown = ConfigGroups::commentsForDisplay(c.Car_Comments);
        // toPlainText separates lines with a line feed alone. If carriage returns stayed in, the
        // comparison would fail for every text with line breaks and the memo would be reset at
        // each refresh.
        shown.remove(QLatin1Char('\r'));
        if (m_comments->toPlainText() != shown)
            m_comments->setPlainText(shown);
    }
}

// Sets the two radio buttons and the caption of the sensitivity field from the record. The buttons
// are created together, so one null test covers both. It relies on refresh having set
// m_refreshing, as setChecked emits toggled here.
void ConfigGroupsView::showBrownWire() {
    const Configuration_Class &c = m_session.config().record();
    const ConfigGroups::BrownWireTexts t = ConfigGroups::brownWireTexts(c);
    if (m_logicGreater) {
        m_logicGreater->setVisible(t.logicButtons);
        m_logicSmaller->setVisible(t.logicButtons);
        m_logicGreater->setChecked(c.RPM_Virtual_Logic_BS);
        m_logicSmaller->setChecked(!c.RPM_Virtual_Logic_BS);
    }
    if (auto *label = m_root.findChild<QLabel *>(QStringLiteral("Label_CFG_RPM_Sensitiv"))) {
        label->setText(text(t.captionKey, t.captionKey == QLatin1String("Label_CFG_RPM_Sensitiv")
                                              ? QStringLiteral("Sensitivity")
                                              : QStringLiteral("Voltage level")));
        label->setStatusTip(text(t.hintKey, QString()));
        // The key is kept on the label along with the translated tip, so that the hint can be
        // looked up again from it.
        label->setProperty(TextApplier::HintKeyProperty, t.hintKey);
    }
}

// Offers as many positions as there are injectors, limited to 0 to 8. With 4 injectors, cells 1 to
// 4 each list 1 to 4 and cells 5 to 8 are hidden; with 0 all are hidden.
void ConfigGroupsView::showShiftOrder() {
    const Configuration_Class &c = m_session.config().record();
    const int count = std::clamp(c.Inject_Num, 0, 8);
    QStringList items;
    for (int k = 1; k <= count; ++k)
        items << QString::number(k);
    for (int k = 1; k <= 8; ++k) {
        QComboBox *combo = m_shiftCombos[size_t(k - 1)];
        if (!combo)
            continue;
        const QSignalBlocker block(combo);
        combo->clear();
        combo->addItems(items);
        // The stored order counts from 1 and the list from 0. An order of 0 would give index -1,
        // which QComboBox shows as no selection.
        combo->setCurrentIndex(ConfigGroups::shiftOrder(c, k) - 1);
        combo->setVisible(k <= count);
        m_shiftLabels[size_t(k - 1)]->setVisible(k <= count);
    }
}

// Decides only what can be operated and changes no values, so it can run on its own when locks or
// the connection change. Controls whose section was not built are skipped.
void ConfigGroupsView::enableByRules() {
    const Configuration_Class &c = m_session.config().record();
    const EditorLockSet &locks = m_session.config().locks();
    if (m_shiftOrder) {
        // Under .29 the shift order gives way to the two-fuel mode.
        const bool on = c.ruleHolds(FirmwareRule::Rule_29) && !c.GPG_2Fuel_ON &&
                        !locks.isLocked(161) && !locks.isLocked(162);
        m_shiftOrder->setEnabled(on);
    }
    const bool rule27 = c.ruleHolds(FirmwareRule::Rule_27);
    if (m_disButton)
        m_disButton->setEnabled(rule27);
    if (m_disActive)
        m_disActive->setEnabled(rule27 && !locks.isLocked(DualInjectionCode));
    if (m_disScheme)
        m_disScheme->setEnabled(rule27 && !locks.isLocked(SchemeCode));
    if (m_accidentClear)
        m_accidentClear->setEnabled(m_session.ecu().connection().EcuConnected());
    if (m_logicGreater) {
        const bool free = !locks.isLocked(BrownWireCode);
        m_logicGreater->setEnabled(free);
        m_logicSmaller->setEnabled(free);
    }
}

// Sets two captions whose wording depends on the record. The key doubles as the fallback, so a
// missing translation shows the key itself; for the hints a missing text gives an empty tip.
void ConfigGroupsView::showFirmwareCaptions() {
    const ConfigFeatureSetup::Captions captions =
        ConfigFeatureSetup::captions(m_session.config().record());
    if (auto *init = m_root.findChild<QLabel *>(QStringLiteral("Label_CFG_GP_PressInit"))) {
        init->setText(text(captions.pressInitKey, captions.pressInitKey) + QStringLiteral(" >"));
        init->setStatusTip(text(captions.pressInitHintKey, QString()));
        init->setProperty(TextApplier::HintKeyProperty, captions.pressInitHintKey);
    }
    if (auto *temp = m_root.findChild<QLabel *>(QStringLiteral("Label_CFG_GPG_2Fuel_Temp"))) {
        temp->setText(text(captions.twoFuelTempKey, captions.twoFuelTempKey));
        temp->setStatusTip(text(captions.twoFuelTempHintKey, QString()));
        temp->setProperty(TextApplier::HintKeyProperty, captions.twoFuelTempHintKey);
    }
}

// Redraws all the controls from the record. The flag stays set throughout, because several of the
// show methods trigger handlers that would otherwise treat the stored values as user input and
// write or transmit them.
void ConfigGroupsView::refresh() {
    m_refreshing = true;
    const Configuration_Class &c = m_session.config().record();
    showFirmwareCaptions();
    {
        // QSignalBlocker accepts a null pointer, so it may stand before the test.
        const QSignalBlocker block(m_disActive);
        if (m_disActive)
            m_disActive->setChecked(c.ruleHolds(FirmwareRule::Rule_27) && c.DIS_Active_ON);
    }
    // A newly loaded record may not meet the rule that allowed the view to open. It is closed
    // before the scheme list is filled, so that the table is not built for a hidden view.
    if (m_disShown && !c.ruleHolds(FirmwareRule::Rule_27))
        showDualInjection(false);
    showBrownWire();
    showShiftOrder();
    showDualInjectionScheme();
    showLevelSensor();
    showPolarity();
    showTexts();
    showPressureReference();
    if (m_carInjectors)
        m_carInjectors->setText(
            text(QStringLiteral("Label_CFG_Car_Injectors"), QStringLiteral("Gas injectors")) +
            QStringLiteral(" : ") + c.Inject_Type);
    enableByRules();
    m_refreshing = false;
}

// Absolute or relative pressure: the sensor's C2 for that reference.
void ConfigGroupsView::buildPressureReference() {
    QWidget *g = group("GroupBox_CFG_Pressure_Sensor");
    if (!g)
        return;
    auto *line = new QWidget(g);
    auto *h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    m_absolute =
        new QRadioButton(text(QStringLiteral("Absolute"), QStringLiteral("Absolute")), line);
    m_absolute->setObjectName(QStringLiteral("RadioButton_CFG_Pressure_Sensor_C2_Absolute"));
    m_relative =
        new QRadioButton(text(QStringLiteral("Relative"), QStringLiteral("Relative")), line);
    m_relative->setObjectName(QStringLiteral("RadioButton_CFG_Pressure_Sensor_C2_Relative"));
    h->addWidget(m_absolute);
    h->addWidget(m_relative);
    h->addStretch();
    formIn(g)->addRow(line);
    // One connection covers both choices. The buttons share a parent and are exclusive, so
    // choosing relative switches the absolute button off and arrives here as false.
    connect(m_absolute, &QRadioButton::toggled, this, [this](bool absolute) {
        if (m_refreshing)
            return;
        ConfigChannel &config = m_session.config();
        const Catalogues &cat = config.catalogues();
        config.model().edit([&](Configuration_Class &c) {
            // The flag is set before the sensor is chosen again, because choosing the same type
            // once more is what brings C2 into line with the new reference. Both steps are in one
            // edit, so they belong to the same change.
            c.MAP_Sensor_C2_Absolute = absolute;
            cat.Choose_MAP_Sensor(c,
                                  Catalogues::positionOf(cat.mapSensorNames(), c.MAP_Sensor_Type));
        });
    });
}

void ConfigGroupsView::showPressureReference() {
    if (!m_absolute)
        return;
    const bool absolute = m_session.config().record().MAP_Sensor_C2_Absolute;
    const QSignalBlocker a(m_absolute);
    const QSignalBlocker r(m_relative);
    // Qt refuses to uncheck the checked button of an exclusive pair. When changing to relative,
    // this call therefore has no effect and it is checking the other button that switches this one
    // off, so both calls are needed.
    m_absolute->setChecked(absolute);
    m_relative->setChecked(!absolute);
}
