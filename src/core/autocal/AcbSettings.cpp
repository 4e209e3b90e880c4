/*
 * Keeps the auto-calibration choices consistent inside Settings_Class, which holds the values;
 * only m_problem is kept here. The constructor registers callbacks for defaults, reading and
 * writing, so the section takes part when the whole settings are handled. Reading and changes of
 * count or type end in applySelection(), which lets a catalogue type overwrite script and steps
 * while ANOTHER keeps them. Setters emit m_settings.changed(), which comes back out as this
 * object's own changed().
 */
#include "autocal/AcbSettings.h"

#include "autocal/ACB_SCR_Class.h"
#include "autocal/InjectOnScript.h"
#include "config/Key_Store.h"
#include "settings/Settings_Class.h"

#include <QFileInfo>

#include <algorithm>

namespace {

QString stepKey(const char *name, int i) {
    return QStringLiteral("%1%2").arg(QLatin1String(name)).arg(i);
}

} // namespace

AcbSettings::AcbSettings(Settings_Class &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings) {
    // The callbacks capture this, so the object has to exist whenever m_settings calls them. They
    // emit nothing themselves.
    m_settings.addSection({Settings_Class::AutoCalibrationKeys, [this] { setDefaults(); },
                           [this](Key_Store &store) { read(store); },
                           [this](Key_Store &store, const auto &rem) { write(store, rem); }});
    // A load or the defaults of the whole settings change these fields too.
    connect(&m_settings, &Settings_Class::changed, this, &AcbSettings::changed);
}

void AcbSettings::setDefaults() {
    Settings_Class &s = m_settings;
    s.ACB_SCR_Type = ACB_SCR_Class::defaultName();
    s.ACB_Animate = true;
    s.ACB_Default_CLB = true;
    s.ACB_Script_Text = InjectOnScript::defaultFor(s.ACB_Script_Cylinders);
    // The cylinder count is not reset: it picks the script and, here, the step rows that go with
    // the default type.
    applySelection();
}

int AcbSettings::cylinders() const {
    return m_settings.ACB_Script_Cylinders;
}

QString AcbSettings::type() const {
    return m_settings.ACB_SCR_Type;
}

bool AcbSettings::isAnother() const {
    return m_settings.ACB_SCR_Type == ACB_SCR_Class::another();
}

QString AcbSettings::script() const {
    return m_settings.ACB_Script_Text;
}

// Each count has its own script in the file: 4 uses ACB_Script_4. A count below 1 uses
// ACB_Script_1.
QString AcbSettings::scriptKey() const {
    return QStringLiteral("ACB_Script_%1").arg(std::max(1, cylinders()));
}

void AcbSettings::setCylinders(int cylinders) {
    if (cylinders < 1 || cylinders == m_settings.ACB_Script_Cylinders)
        return;
    // The count goes in first because scriptKey(), the script check and applySelection() read it.
    // The default script, where there is one, follows, so that the old count's script does not
    // stay when the file has none for the new count.
    m_settings.ACB_Script_Cylinders = cylinders;
    const QString fallback = InjectOnScript::defaultFor(cylinders);
    if (!fallback.isEmpty())
        m_settings.ACB_Script_Text = fallback;
    // A missing or unreadable file is no failure here; the script set above stays.
    Key_Store store(m_settings.codePage());
    if (QFileInfo::exists(m_settings.settingsPath()) && store.Store_Open(m_settings.settingsPath()))
        readFileScript(store);
    applySelection();
    emit m_settings.changed();
}

void AcbSettings::selectType(const QString &name) {
    if (name == ACB_SCR_Class::another()) {
        m_settings.ACB_SCR_Type = name;
        Key_Store store(m_settings.codePage());
        if (QFileInfo::exists(m_settings.settingsPath()) &&
            store.Store_Open(m_settings.settingsPath()))
            read(store);
        // read() also takes the type from the file, so the choice is set again: a file saying
        // "Default" would otherwise undo it.
        m_settings.ACB_SCR_Type = name;
    } else if (ACB_SCR_Class::builtIn().find(name)) {
        m_settings.ACB_SCR_Type = name;
    }
    // Reached for an unknown name too: the type stays as it was, but its selection is applied
    // again and animation is switched on.
    m_settings.ACB_Animate = true;
    applySelection();
    emit m_settings.changed();
}

bool AcbSettings::setScript(const QString &text) {
    const InjectOnScript::Problem problem = InjectOnScript::check(text, cylinders());
    if (problem != InjectOnScript::Problem::None) {
        m_problem = InjectOnScript::problemText(problem, cylinders());
        return false;
    }
    m_problem.clear();
    // A valid text is still turned down for a catalogue type, whose script is fixed; problem() is
    // then empty.
    if (!isAnother())
        return false;
    m_settings.ACB_Script_Text = InjectOnScript::stored(text);
    emit m_settings.changed();
    return true;
}

void AcbSettings::setStep(int i, int pauseS, int stabilS, int comparUs) {
    if (i < 1 || i > ACB_SCR_Class::Steps)
        return;
    Settings_Class::AcbStep &step = m_settings.ACB_Steps[i - 1];
    // Clamped before the factor 1000, so that no input can overflow: 150 s becomes 100 s, stored
    // as 100000 ms.
    step.pauseMs = std::clamp(pauseS, PauseMinS, PauseMaxS) * 1000;
    step.stabilMs = std::clamp(stabilS, StabilMinS, StabilMaxS) * 1000;
    // Integer division rounds down to a step of 5 before the clamp: 23 gives 20, 3 gives 0 and
    // then 5.
    step.compar = std::clamp(comparUs / ComparStepUs * ComparStepUs, ComparMinUs, ComparMaxUs);
    emit m_settings.changed();
}

void AcbSettings::setAnimate(bool on) {
    m_settings.ACB_Animate = on;
    emit m_settings.changed();
}

void AcbSettings::setDefaultMap(bool on) {
    m_settings.ACB_Default_CLB = on;
    emit m_settings.changed();
}

bool AcbSettings::save() {
    if (!m_settings.write(Settings_Class::AutoCalibrationKeys)) {
        m_problem = m_settings.errorString();
        return false;
    }
    return true;
}

// True says that the file was read, not that its script was taken; a refused script leaves its
// reason in problem().
bool AcbSettings::load() {
    Key_Store store(m_settings.codePage());
    if (!store.Store_Open(m_settings.settingsPath())) {
        m_problem = store.errorString();
        return false;
    }
    read(store);
    emit m_settings.changed();
    return true;
}

void AcbSettings::read(Key_Store &store) {
    // An absent key keeps the field's present value, and a type that is neither ANOTHER nor in the
    // catalogue is passed over.
    Settings_Class &s = m_settings;
    if (const auto v = store.Store_Get_Bool(QStringLiteral("ACB_Default_CLB")))
        s.ACB_Default_CLB = *v;
    if (const auto v = store.Store_Get_Bool(QStringLiteral("ACB_Animate")))
        s.ACB_Animate = *v;
    if (const auto v = store.Store_Find(QStringLiteral("ACB_SCR_Type"))) {
        const QString name = v->value.trimmed();
        if (name == ACB_SCR_Class::another() || ACB_SCR_Class::builtIn().find(name))
            s.ACB_SCR_Type = name;
    }
    readFileScript(store);
    for (int i = 1; i <= ACB_SCR_Class::Steps; ++i) {
        Settings_Class::AcbStep &step = s.ACB_Steps[i - 1];
        // The lower limit is 0, not the editors' 1: a step the catalogue leaves at 0 s can be
        // saved under ANOTHER and has to read back as 0.
        if (const auto v = store.Store_Get_Int(stepKey("ACB_Pause_Step_", i)))
            step.pauseMs = std::clamp(*v, 0, PauseMaxS) * 1000;
        if (const auto v = store.Store_Get_Int(stepKey("ACB_Stabil_Step_", i)))
            step.stabilMs = std::clamp(*v, 0, StabilMaxS) * 1000;
        if (const auto v = store.Store_Get_Int(stepKey("ACB_Compar_Step_", i)))
            step.compar = std::clamp(*v, 0, ComparMaxUs);
    }
    // Comes last, so that a catalogue type wins over the script and steps just read from the file.
    applySelection();
}

void AcbSettings::readFileScript(Key_Store &store) {
    const auto v = store.Store_Find(scriptKey());
    if (!v)
        return;
    const QString text = v->value.trimmed();
    // A script the editor would refuse is not taken from the file either.
    if (InjectOnScript::check(text, cylinders()) == InjectOnScript::Problem::None &&
        !InjectOnScript::stored(text).isEmpty()) {
        m_settings.ACB_Script_Text = InjectOnScript::stored(text);
    } else {
        m_problem =
            tr("%1 in the settings file is no usable script: %2")
                .arg(scriptKey(), InjectOnScript::problemText(
                                      InjectOnScript::check(text, cylinders()), cylinders()));
    }
}

void AcbSettings::write(Key_Store &store,
                        const std::function<QString(const QString &)> &rem) const {
    const Settings_Class &s = m_settings;
    store.Store_Set_Bool(QStringLiteral("ACB_Default_CLB"), s.ACB_Default_CLB,
                         rem(QStringLiteral("ACB_Default_CLB_Rem")));
    store.Store_Set_Bool(QStringLiteral("ACB_Animate"), s.ACB_Animate,
                         rem(QStringLiteral("ACB_Animate_Rem")));
    store.Store_Set(QStringLiteral("ACB_SCR_Type"), s.ACB_SCR_Type,
                    rem(QStringLiteral("ACB_SCR_Type_Rem")));
    // Type and count are enough to work out a catalogue entry's script and steps again, so these
    // are written only for ANOTHER.
    if (!isAnother())
        return;
    store.Store_Set(scriptKey(), s.ACB_Script_Text, rem(QStringLiteral("ACB_Script_Rem")));
    for (int i = 1; i <= ACB_SCR_Class::Steps; ++i) {
        const Settings_Class::AcbStep &step = s.ACB_Steps[i - 1];
        // Back to the seconds read() expects: 5000 ms is written as 5. The remark key has its own
        // form, ACB_Pause_S1_Rem beside ACB_Pause_Step_1.
        store.Store_Set_Int(stepKey("ACB_Pause_Step_", i), step.pauseMs / 1000,
                            rem(stepKey("ACB_Pause_S", i) + QStringLiteral("_Rem")));
        store.Store_Set_Int(stepKey("ACB_Stabil_Step_", i), step.stabilMs / 1000,
                            rem(stepKey("ACB_Stabil_S", i) + QStringLiteral("_Rem")));
        store.Store_Set_Int(stepKey("ACB_Compar_Step_", i), step.compar,
                            rem(stepKey("ACB_Compar_S", i) + QStringLiteral("_Rem")));
    }
}

void AcbSettings::applySelection() {
    Settings_Class &s = m_settings;
    const ACB_SCR_Class::Entry *entry = ACB_SCR_Class::builtIn().find(s.ACB_SCR_Type);
    if (!entry)
        return; // "ANOTHER": the installer's own script and steps stay
    const QString script = entry->script(s.ACB_Script_Cylinders);
    if (!script.isEmpty())
        s.ACB_Script_Text = script;
    // Replaces what setStep() entered. Row 1 for 4 cylinders, 2, 2, 100, becomes 2000 ms, 2000 ms
    // and 100 us.
    const ACB_SCR_Class::StepRows rows = entry->rows(s.ACB_Script_Cylinders);
    for (int i = 0; i < ACB_SCR_Class::Steps; ++i)
        s.ACB_Steps[i] = {rows[i].pauseS * 1000, rows[i].stabilS * 1000, rows[i].comparUs};
}

AutoCalibration::Setup AcbSettings::setup() const {
    const Settings_Class &s = m_settings;
    AutoCalibration::Setup setup;
    setup.script = s.ACB_Script_Text;
    // ACB_Steps is filled up to ACB_SCR_Class::Steps and read here up to AcbTiming::Steps; both
    // are 6 and must stay equal.
    for (int i = 0; i < AcbTiming::Steps; ++i) {
        setup.steps[i] = {s.ACB_Steps[i].pauseMs, s.ACB_Steps[i].stabilMs};
        setup.comparUs[i] = s.ACB_Steps[i].compar;
    }
    setup.cycleMs = AcbTiming::cycleMs(s.Reply_Delay, s.Delay_Compensation);
    setup.defaultMap = s.ACB_Default_CLB;
    setup.animate = s.ACB_Animate;
    return setup;
}
