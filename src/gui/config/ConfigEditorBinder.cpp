/*
 * Ties a set of widgets to the configuration record in both directions. User edits go from a
 * widget's signal into the model or channel, and the widget is then redrawn from the record, so it
 * shows what was stored and not what was typed. Model signals come back through showField,
 * Fill_Config_Tab and Set_Param_Editors_Enabled. Both directions share m_editorsActive: it is
 * false while code writes to widgets, and the edit handlers return at once when it is. Widgets are
 * looked up once in bind, except the injection mode and polarity controls, which are found by name
 * at each refresh.
 */
#include "config/ConfigEditorBinder.h"

#include "config/Catalogues.h"
#include "config/ConfigCouplings.h"
#include "config/ConfigFieldTable.h"
#include "config/ConfigModel.h"
#include "session/ConfigChannel.h"
#include "settings/AccessibleNames.h"

#include <QCheckBox>

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <algorithm>

namespace {

using Kind = ConfigEditorRow::Kind;
using Mode = ConfigCouplings::InjectionMode;

// The position in this list is the mode number used throughout: the radio lambdas capture it,
// applyInjectionMode looks it up, and the captions in createInjectionMode follow the same order.
// The first name also serves create as the test for whether the group of buttons exists.
const QList<std::pair<QString, Mode>> InjectionModes{
    {QStringLiteral("RadioButton_CFG_SequentInjection"), Mode::Sequential},
    {QStringLiteral("RadioButton_CFG_NoSequentInjection"), Mode::NoSequential},
    {QStringLiteral("RadioButton_CFG_MonoInjection"), Mode::Mono},
};
const QString PolarityPlus = QStringLiteral("CheckBox_CFG_Polarity_Plius");
const QString PolarityMinus = QStringLiteral("CheckBox_CFG_Polarity_Minus");
// One code covers the mode buttons and the polarity boxes together: it is transmitted after a
// change to either and is what the lock set is asked about for both.
constexpr int InjectionModeCode = 65;
constexpr const char *TunableInjectorType = "ANOTHER";

// Makes a readable caption from an object name when no translation exists: in
// "ComboBox_CFG_RPM_Divider" the marker starts at 8, so the cut at 13 leaves "RPM_Divider", shown
// as "RPM Divider". The name has to contain the marker, since the cut is measured from it.
QString fallbackCaption(const QString &name) {
    QString role = name.mid(name.indexOf(QLatin1String("_CFG_")) + 5);
    return role.replace(QLatin1Char('_'), QLatin1Char(' '));
}

// Several editors may be added to the same group, so a form layout that is already there is
// reused. A new one installs itself on the group through its parent argument.
QFormLayout *formOf(QWidget *group) {
    if (auto *form = qobject_cast<QFormLayout *>(group->layout()))
        return form;
    return new QFormLayout(group);
}

} // namespace

ConfigEditorBinder::ConfigEditorBinder(ConfigChannel &config, QWidget &root, TextLookup text,
                                       QObject *parent)
    : QObject(parent)
    , m_config(config)
    , m_root(root)
    , m_text(std::move(text)) {
    bind();
}

ConfigEditorBinder::ConfigEditorBinder(ConfigChannel &config, QWidget &root, TextLookup text,
                                       Mirror mirror, QObject *parent)
    : QObject(parent)
    , m_config(config)
    , m_root(root)
    , m_text(std::move(text))
    , m_mirror(std::move(mirror)) {
    bind();
}

// Rows, constants and the keys of the hashes keep the tab's names even in a mirror; only lookups
// under the root are translated here. With part "SBS", "CheckBox_CFG_Polarity_Minus" is searched
// as "CheckBox_SBS_Polarity_Minus".
QString ConfigEditorBinder::nameOf(const QString &tabName) const {
    if (!m_mirror)
        return tabName;
    QString name = tabName;
    return name.replace(QLatin1String("_CFG_"),
                        QLatin1Char('_') + m_mirror->part + QLatin1Char('_'));
}

// Collects the widgets, connects them, then follows the model, and fills last. The fill has to
// come after the loop because show and the enabling work from the hashes built there.
void ConfigEditorBinder::bind() {
    for (const ConfigEditorRow &row : ConfigEditorTable::rows()) {
        QWidget *w = m_root.findChild<QWidget *>(nameOf(row.name));
        // A mirror binds what its window offers and creates nothing. A row without a widget stays
        // out of m_editors, and the later passes skip it on the null lookup.
        if (!w && !m_mirror)
            w = create(row);
        if (!w)
            continue;
        m_editors.insert(row.name, w);
        if (auto *label = m_root.findChild<QLabel *>(nameOf(row.labelName())))
            m_labels.insert(row.name, label);
        if (auto *display = m_root.findChild<QLineEdit *>(nameOf(row.displayName())))
            m_displays.insert(row.name, display);
        connectEditor(row, w);
    }
    if (m_mirror) {
        // The tab builds its radio buttons itself; a mirror's are connected here.
        for (int i = 0; i < InjectionModes.size(); ++i) {
            if (auto *radio = m_root.findChild<QRadioButton *>(nameOf(InjectionModes[i].first)))
                connect(radio, &QRadioButton::toggled, this, [this, i](bool on) {
                    // An exclusive group also reports the button that goes off; reacting to the
                    // one going on gives a single edit for each change.
                    if (on)
                        applyInjectionMode(i);
                });
        }
    }
    ConfigModel &model = m_config.model();
    // Three levels of refresh: a replaced record refills everything, a single field redraws the
    // rows that depend on it, and a change in the record or the locks re-evaluates the enabling.
    connect(&model, &ConfigModel::recordReplaced, this, &ConfigEditorBinder::Fill_Config_Tab);
    connect(&model, &ConfigModel::fieldChanged, this, &ConfigEditorBinder::showField);
    connect(&model, &ConfigModel::changed, this, &ConfigEditorBinder::Set_Param_Editors_Enabled);
    connect(&m_config.locks(), &EditorLockSet::changed, this,
            &ConfigEditorBinder::Set_Param_Editors_Enabled);
    connect(&m_config, &ConfigChannel::cylinderLimitChanged, this,
            &ConfigEditorBinder::showCylinderLimit);
    Fill_Config_Tab();
}

// An absent lookup function and an empty translation are treated alike: both give the fallback.
QString ConfigEditorBinder::text(const QString &key, const QString &fallback) const {
    const QString t = m_text ? m_text(key) : QString();
    return t.isEmpty() ? fallback : t;
}

// Builds a missing editor with its caption (and display text box) in its section's group.
QWidget *ConfigEditorBinder::create(const ConfigEditorRow &row) {
    // Sections are numbered from 1 and the list from 0, so section 6 is element 5.
    const ConfigSection &section = ConfigEditorTable::sections().at(row.section - 1);
    auto *group = m_root.findChild<QWidget *>(section.groupName);
    if (!group)
        return nullptr;
    QFormLayout *form = formOf(group);
    // The mode buttons have no row of their own in this loop, so they are added just before the
    // first missing editor of this section. The search by name keeps later editors of the section
    // from adding them again.
    if (row.section == 6 && !m_root.findChild<QWidget *>(InjectionModes.first().first))
        form->addRow(createInjectionMode(group));

    auto *label = new QLabel(text(row.labelName(), fallbackCaption(row.name)), group);
    // The object names set in this function are needed at once: bind searches for the caption and
    // the read-out by name as soon as the editor is returned.
    label->setObjectName(row.labelName());
    QWidget *editor = nullptr;
    auto *line = new QWidget(group);
    auto *h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    switch (row.kind) {
    case Kind::UpDown:
    case Kind::TrackBar: {
        auto *display = new QLineEdit(line);
        display->setObjectName(row.displayName());
        display->setReadOnly(true);
        display->setMaximumWidth(80);
        // The read-out is named by the caption too (the label's buddy is the editor).
        display->setAccessibleName(AccessibleNames::spoken(label->text()));
        display->setProperty(AccessibleNames::NameKeyProperty, row.labelName());
        h->addWidget(display);
        if (row.kind == Kind::UpDown) {
            auto *spin = new QSpinBox(line);
            // Without this the spin box would report each digit as it is typed: entering 120 would
            // send 1 and 12 through Apply_Edit first, and a clamped redraw could overwrite the
            // text in mid-entry.
            spin->setKeyboardTracking(false);
            spin->setMaximumWidth(90);
            editor = spin;
        } else {
            auto *slider = new QSlider(Qt::Horizontal, line);
            slider->setMinimumWidth(200);
            editor = slider;
        }
        break;
    }
    case Kind::CheckBox:
        editor = new QCheckBox(line);
        break;
    case Kind::ComboBox:
        editor = new QComboBox(line);
        editor->setMinimumWidth(220);
        break;
    }
    editor->setObjectName(row.name);
    h->addWidget(editor);
    h->addStretch();
    form->addRow(label, line);
    // The caption names the editor, not the row around it, and gives it its mnemonic.
    label->setBuddy(editor);
    return editor;
}

// Builds the three mode buttons and the two polarity boxes in one row. The buttons exclude each
// other because they share the parent box; the check boxes do not, so applyPolarity has to keep
// them opposite.
QWidget *ConfigEditorBinder::createInjectionMode(QWidget *group) {
    auto *box = new QWidget(group);
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    const QStringList captions{QStringLiteral("Sequential"), QStringLiteral("Not sequential"),
                               QStringLiteral("Mono")};
    // Captions are matched to InjectionModes by index, so the two lists must keep the same order
    // and length.
    for (int i = 0; i < InjectionModes.size(); ++i) {
        auto *radio = new QRadioButton(text(InjectionModes[i].first, captions[i]), box);
        radio->setObjectName(InjectionModes[i].first);
        h->addWidget(radio);
        connect(radio, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                applyInjectionMode(i);
        });
    }
    for (const QString &name : {PolarityPlus, PolarityMinus}) {
        auto *box2 =
            new QCheckBox(name == PolarityPlus ? QStringLiteral("+") : QStringLiteral("-"), box);
        box2->setObjectName(name);
        h->addWidget(box2);
        connect(box2, &QCheckBox::toggled, this,
                [this, name](bool checked) { applyPolarity(name == PolarityPlus, checked); });
    }
    h->addStretch();
    return box;
}

// Spin boxes, sliders and check boxes signal when code sets them as well as when the user does,
// which is why their edits pass the m_editorsActive test. A combo box is connected through
// activated, which comes from the user alone and also fires when the same item is picked again.
void ConfigEditorBinder::connectEditor(const ConfigEditorRow &row, QWidget *w) {
    const ConfigEditorRow *r = &row; // rows live in a static table
    if (auto *spin = qobject_cast<QSpinBox *>(w))
        connect(spin, &QSpinBox::valueChanged, this, [this, r](int v) { Apply_Edit(*r, v); });
    else if (auto *slider = qobject_cast<QSlider *>(w))
        connect(slider, &QSlider::valueChanged, this, [this, r](int v) { Apply_Edit(*r, v); });
    else if (auto *check = qobject_cast<QCheckBox *>(w))
        connect(check, &QCheckBox::toggled, this, [this, r](bool on) { Apply_Edit(*r, on); });
    else if (auto *combo = qobject_cast<QComboBox *>(w))
        connect(combo, &QComboBox::activated, this, [this, r](int index) {
            if (!m_editorsActive)
                return;
            // Combo indexes start at 0 and catalogue positions at 1, so the first item is position
            // 1. The field is looked up after the choice because fieldFor depends on the record,
            // which choose may just have changed.
            if (choose(*r, index + 1))
                send(ConfigEditorTable::fieldFor(*r, m_config.record()));
            show(*r); // an invalid choice puts the field's text back
        });
}

// Writes one value through the channel and redraws the row whether or not it was accepted, so a
// refused edit does not stay visible in the widget. The signal goes out only for an accepted edit
// and carries the key of the field the row stood for before the change.
void ConfigEditorBinder::Apply_Edit(const ConfigEditorRow &row, const QVariant &value) {
    if (!m_editorsActive)
        return;
    const ConfigField &field = ConfigEditorTable::fieldFor(row, m_config.record());
    const bool applied = m_config.applyEdit(field, value);
    show(row); // a clamped value is shown clamped
    if (applied)
        emit edited(field.key);
}

// Takes an index into InjectionModes, not a Mode value. The coupling sets the record's fields
// inside one model edit, and the transmission follows once that edit has returned.
void ConfigEditorBinder::applyInjectionMode(int mode) {
    if (!m_editorsActive)
        return;
    m_config.model().edit([mode](Configuration_Class &c) {
        ConfigCouplings::applyInjectionMode(c, InjectionModes.at(mode).second);
    });
    m_config.transmitNow().Transmit_Change(InjectionModeCode);
}

void ConfigEditorBinder::applyPolarity(bool plus, bool checked) {
    if (!m_editorsActive)
        return;
    // One of the two is always checked: unchecking the checked one checks it again.
    const bool pulse = checked ? plus : m_config.record().Polarity_Pulse_ON;
    m_config.model().set(&Configuration_Class::Polarity_Pulse_ON, pulse);
    // Called directly because the stored value may be the same as before while the clicked box has
    // already changed on screen; this puts both boxes back in step with the record.
    showInjectionMode();
    m_config.transmitNow().Transmit_Change(InjectionModeCode);
}

// Used after a combo choice. A field marked NoParam changes the record but has nothing to
// transmit; sendsAlways selects the call that is made for fields so marked in the table.
void ConfigEditorBinder::send(const ConfigField &field) {
    if (field.sends == ConfigField::NoParam)
        return;
    ConfigTransmitNow &now = m_config.transmitNow();
    if (field.sendsAlways)
        now.Transmit_Change_Always(field.sends);
    else
        now.Transmit_Change(field.sends);
}

// The order of each list matters: the index picked by the user, plus one, is the position that
// choose hands to the catalogue.
QStringList ConfigEditorBinder::comboItems(const ConfigEditorRow &row) const {
    const Catalogues &cat = m_config.catalogues();
    if (row.key == QLatin1String("RPM_Divider"))
        return cat.RPM_Dividers;
    if (row.key == QLatin1String("RPM_Brown_Wire")) {
        QStringList items;
        // The key is both the lookup key and the fallback, so a function without a translation is
        // still listed under its own name.
        for (const QString &key : cat.Brown_Wire_Functions)
            items << text(key, key);
        return items;
    }
    if (row.key == QLatin1String("PG_Yellow_Wire")) {
        QStringList items;
        for (const YW_Function_record &f : cat.YW_Functions)
            items << text(f.Name, f.Name);
        return items;
    }
    if (row.key == QLatin1String("Inject_Type")) {
        QStringList names = cat.injectTypeNames();
        // If the record holds this type while the mirror leaves it out, comboIndex finds no match
        // and the combo box shows no selection.
        if (m_mirror && !m_mirror->tunableInjector)
            names.removeAll(QLatin1String(TunableInjectorType));
        return names;
    }
    if (row.key == QLatin1String("Pump_Type"))
        return cat.pumpNames();
    if (row.key == QLatin1String("Level_Type"))
        return cat.levelSensorNames();
    if (row.key == QLatin1String("MAP_Sensor_Type"))
        return cat.mapSensorNames();
    // Any combo key not named above ends here, as it does in the last branch of choose. A new
    // combo row therefore needs its own branch in both methods.
    return cat.lambdaNames();
}

// Applies a position counted from 1 to the record and reports whether it was accepted. The result
// is set inside the edit lambda and read after edit returns, so the lambda has to run before that
// call ends.
bool ConfigEditorBinder::choose(const ConfigEditorRow &row, int position) {
    const Catalogues &cat = m_config.catalogues();
    bool chosen = false;
    m_config.model().edit([&](Configuration_Class &c) {
        if (row.key == QLatin1String("RPM_Divider")) {
            // With four dividers, position 4 reads element 3; positions 0 and 5 are refused and
            // leave the record as it was.
            chosen = position >= 1 && position <= cat.RPM_Dividers.size();
            if (chosen)
                c.RPM_Divider = cat.RPM_Dividers.at(position - 1);
        } else if (row.key == QLatin1String("RPM_Brown_Wire"))
            chosen = cat.Choose_Brown_Wire(c, position, c.RPM_Virtual_Logic_BS);
        else if (row.key == QLatin1String("PG_Yellow_Wire"))
            chosen = cat.Choose_Yellow_Wire(c, position);
        else if (row.key == QLatin1String("Inject_Type"))
            chosen = cat.Choose_Inject_Type(c, position);
        else if (row.key == QLatin1String("Pump_Type"))
            chosen = cat.Choose_Pump(c, position);
        else if (row.key == QLatin1String("Level_Type"))
            chosen = cat.Choose_Level_Sensor(c, position);
        else if (row.key == QLatin1String("MAP_Sensor_Type"))
            chosen = cat.Choose_MAP_Sensor(c, position);
        else
            chosen = cat.Choose_Lambda(c, position);
    });
    return chosen;
}

// Redrawing the row is enough, because show works out the range anew from the channel's current
// cylinder limit.
void ConfigEditorBinder::showCylinderLimit() {
    for (const ConfigEditorRow &row : ConfigEditorTable::rows()) {
        if (row.key == QLatin1String("Inject_Num"))
            show(row);
    }
}

// Redraws one row from the record: range first, then value, then the read-out. It never writes to
// the record, and a row without a widget is ignored.
void ConfigEditorBinder::show(const ConfigEditorRow &row) {
    QWidget *w = m_editors.value(row.name);
    if (!w)
        return;
    // The old state is restored instead of setting true, because Fill_Config_Tab calls this for
    // each row with the flag already false. Turning it on after the first row would let the
    // signals of the next ones pass as user edits.
    const bool wasActive = m_editorsActive;
    m_editorsActive = false;
    const Configuration_Class &c = m_config.record();
    const ConfigField &field = ConfigEditorTable::fieldFor(row, c);
    // Int fields are shown by position; other types use 0 here, and the check box and combo
    // branches read the field's own value instead.
    const int position =
        field.type == ConfigField::Type::Int ? ConfigCouplings::position(field, c) : 0;
    if (auto *spin = qobject_cast<QSpinBox *>(w)) {
        auto range = ConfigEditorTable::range(row, c);
        // A count the ECU already holds stays shown even above its family's maximum.
        if (row.key == QLatin1String("Inject_Num"))
            range.max = std::min(range.max, std::max(m_config.maxCylinders(), position));
        // The range has to be set before the value, since a spin box clamps a new value to the
        // range it has at that moment.
        spin->setRange(range.min, range.max);
        spin->setSingleStep(range.step);
        spin->setValue(position);
    } else if (auto *slider = qobject_cast<QSlider *>(w)) {
        slider->setRange(field.min, field.max);
        slider->setValue(position);
    } else if (auto *check = qobject_cast<QCheckBox *>(w)) {
        // A switch the firmware does not offer is shown off; its field keeps its value.
        check->setChecked(ConfigEditorTable::offered(row, c) && field.value(c).toBool());
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        const QStringList items = comboItems(row);
        // The list is rebuilt only when its length or first text differs, not at each redraw. The
        // first item is compared only when both lists have the same non-zero length, so first() is
        // not called on an empty list.
        if (combo->count() != items.size() ||
            (combo->count() && combo->itemText(0) != items.first())) {
            combo->clear();
            combo->addItems(items);
        }
        combo->setCurrentIndex(comboIndex(row, items));
    }
    if (QWidget *display = m_displays.value(row.name))
        static_cast<QLineEdit *>(display)->setText(field.display(position, QLocale()));
    m_editorsActive = wasActive;
}

// Brown and yellow wire are stored by position, the catalogue choices by text.
int ConfigEditorBinder::comboIndex(const ConfigEditorRow &row, const QStringList &items) const {
    const Configuration_Class &c = m_config.record();
    // Brown wire is stored from 1: a stored 3 selects index 2, and 0 or a number past the list
    // selects nothing.
    if (row.key == QLatin1String("RPM_Brown_Wire"))
        return c.RPM_Brown_Wire >= 1 && c.RPM_Brown_Wire <= items.size() ? c.RPM_Brown_Wire - 1
                                                                         : -1;
    // Yellow wire is stored from 0, so a stored 2 selects index 2 directly, although choose
    // receives it as position 3.
    if (row.key == QLatin1String("PG_Yellow_Wire"))
        return c.PG_Yellow_Wire < items.size() ? c.PG_Yellow_Wire : -1;
    // The stored text must equal an item exactly; otherwise indexOf gives -1, which clears the
    // selection.
    return int(items.indexOf(ConfigEditorTable::fieldFor(row, c).value(c).toString()));
}

// Sets the mode buttons and both polarity boxes from the record. The flag is held false because
// setChecked emits toggled, which would otherwise store and transmit the same settings again.
void ConfigEditorBinder::showInjectionMode() {
    const bool wasActive = m_editorsActive;
    m_editorsActive = false;
    const Configuration_Class &c = m_config.record();
    const Mode mode = ConfigCouplings::injectionMode(c);
    for (const auto &[name, m] : InjectionModes) {
        if (auto *radio = m_root.findChild<QRadioButton *>(nameOf(name)))
            radio->setChecked(m == mode);
    }
    if (auto *plus = m_root.findChild<QCheckBox *>(nameOf(PolarityPlus)))
        plus->setChecked(c.Polarity_Pulse_ON);
    if (auto *minus = m_root.findChild<QCheckBox *>(nameOf(PolarityMinus)))
        minus->setChecked(!c.Polarity_Pulse_ON);
    m_editorsActive = wasActive;
}

void ConfigEditorBinder::showField(const ConfigField &field) {
    const bool filter = field.key.startsWith(QLatin1String("Petrol_Filter"));
    const bool injectorLoad = field.key == QLatin1String("GPG_INJ_On");
    const bool passFirst = field.key == QLatin1String("Petrol_Pass_ON");
    const bool brownWire = field.key == QLatin1String("RPM_Brown_Wire");
    // A row is redrawn if its own key changed or if the field it currently stands for did, since
    // fieldFor can map a row to another field. The remaining tests are fixed dependencies between
    // fields: a change of GPG_INJ_On, for example, redraws the rows whose key begins with
    // GPG_RPM_.
    for (const ConfigEditorRow &row : ConfigEditorTable::rows()) {
        if (row.key == field.key ||
            ConfigEditorTable::fieldFor(row, m_config.record()).key == field.key ||
            (filter && row.key == QLatin1String("Inject_Delay")) ||
            (injectorLoad && row.key.startsWith(QLatin1String("GPG_RPM_"))) ||
            (passFirst && row.key == QLatin1String("Inject_Num")) ||
            (brownWire && row.key == QLatin1String("RPM_Sensitiv")))
            show(row);
    }
    // These three fields are shown by the mode buttons and polarity boxes, which the loop over the
    // rows does not refresh.
    if (field.key == QLatin1String("NoSequentInject") || field.key == QLatin1String("MonoInject") ||
        field.key == QLatin1String("Polarity_Pulse_ON"))
        showInjectionMode();
}

// The flag stays false over the whole refill and is true at the end whatever it was before, so
// editing is open after each fill, including the first one from bind.
void ConfigEditorBinder::Fill_Config_Tab() {
    m_editorsActive = false;
    for (const ConfigEditorRow &row : ConfigEditorTable::rows())
        show(row);
    showInjectionMode();
    Set_Param_Editors_Enabled();
    m_editorsActive = true;
}

void ConfigEditorBinder::Set_Param_Editors_Enabled() {
    const Configuration_Class &c = m_config.record();
    const EditorLockSet &locks = m_config.locks();
    for (const ConfigEditorRow &row : ConfigEditorTable::rows()) {
        QWidget *w = m_editors.value(row.name);
        if (!w)
            continue;
        const ConfigField &field = ConfigEditorTable::fieldFor(row, c);
        // Both conditions must hold: the table's rule for the current record and a free lock for
        // the field the row stands for now. The read-out follows the editor, but the caption has
        // its own rule and can stay enabled beside a locked editor.
        const bool on = ConfigEditorTable::allowed(row, c) && !locks.isLocked(field.param);
        w->setEnabled(on);
        if (QWidget *display = m_displays.value(row.name))
            display->setEnabled(on);
        if (QLabel *label = m_labels.value(row.name))
            label->setEnabled(ConfigEditorTable::labelEnabled(row, c));
    }
    // The mode and polarity controls depend on the lock alone; no table rule is asked for them.
    const bool modeFree = !locks.isLocked(InjectionModeCode);
    for (const auto &[name, m] : InjectionModes) {
        if (auto *radio = m_root.findChild<QRadioButton *>(nameOf(name)))
            radio->setEnabled(modeFree);
    }
    for (const QString &name : {PolarityPlus, PolarityMinus}) {
        if (auto *box = m_root.findChild<QCheckBox *>(nameOf(name)))
            box->setEnabled(modeFree);
    }
}
