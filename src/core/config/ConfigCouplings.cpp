/*
 * Turns one editor edit into stored values of a configuration record and moves the values tied to
 * them. apply() chooses the path by field type: numbers are clamped and go to applyInt(), switches
 * go to applyBool(), and texts are stored with no coupling. Several formulas need the state from
 * before the edit, so the old total delay, duty percentage or injector count is read before
 * anything is written. position() converts the other way for the manual delay and the duty, whose
 * editors show something other than the stored number.
 */
#include "config/ConfigCouplings.h"

#include "config/ConfigFieldTable.h"
#include "config/ConfigGroups.h"
#include "config/Configuration_Class.h"

#include <algorithm>

namespace {

constexpr int PressGap = 50;        // 0.5 bar between the petrol->gas and gas->petrol pressures
constexpr int RpmGap = 100;         // between the switch-over speed and the idle threshold
constexpr int ManualDelayMin = 100; // µs after the filtered petrol impulse
// GPG_RPM_Petrol and GPG_RPM_Gas hold either a load percentage or a speed, depending on
// GPG_INJ_On. In both pairs the petrol threshold lies above the gas one, the order applyInt()
// keeps.
constexpr int LoadPetrol = 90, LoadGas = 85;       // % of injector load
constexpr int SpeedPetrol = 5000, SpeedGas = 4900; // rpm

// The key must name an Int field of the table: the lookup result is dereferenced unchecked, and
// std::get throws for another type. Writing through the reference applies no range, so callers
// clamp first.
int &intRef(Configuration_Class &c, const char *key) {
    return *std::get<int *>(ConfigFieldTable::find(QString::fromLatin1(key))->access(c));
}

// The hasRange() test is needed because std::clamp is undefined when min exceeds max, which is how
// a field without a range is marked.
int clampTo(const char *key, int value) {
    const ConfigField *f = ConfigFieldTable::find(QString::fromLatin1(key));
    return f->hasRange() ? std::clamp(value, f->min, f->max) : value;
}

int stepOf(const char *key) {
    return ConfigFieldTable::find(QString::fromLatin1(key))->step;
}

bool is(const QString &key, const char *name) {
    return key == QLatin1String(name);
}

// Keeps upper at least one step above lower after lower moved (raiseUpper) or the reverse.
void keepApart(Configuration_Class &c, const char *lowerKey, const char *upperKey,
               bool lowerEdited) {
    int &lower = intRef(c, lowerKey);
    int &upper = intRef(c, upperKey);
    if (lowerEdited) {
        const int step = stepOf(upperKey);
        // With both steps 100, lower 2000 and upper 2050, the sum 2100 reaches upper, which
        // becomes max(2150, 2100) = 2150. The pushed value moves at least one step of its own
        // before the clamp.
        if (lower + stepOf(lowerKey) >= upper)
            upper = clampTo(upperKey, std::max(upper + step, lower + stepOf(lowerKey)));
    } else {
        const int step = stepOf(lowerKey);
        if (lower >= upper - stepOf(upperKey))
            lower = clampTo(lowerKey, std::min(lower - step, upper - stepOf(upperKey)));
    }
}

} // namespace

// Inverse of the conversions in applyInt(). With the filter on, a stored delay of 300 and a filter
// time of 2000 show as 2300; with it off, the stored 300 is shown.
int ConfigCouplings::position(const ConfigField &field, const Configuration_Class &config) {
    const int value = field.value(config).toInt();
    if (is(field.key, "Inject_Delay") && config.Petrol_Filter_ON)
        return value + config.Petrol_Filter_Time;
    if (is(field.key, "Inject_Duty"))
        return dutyPercent(config);
    return value;
}

int ConfigCouplings::dutyPercent(const Configuration_Class &c) {
    return c.Inject_Period == 0 ? 0 : c.Inject_Duty * 100 / c.Inject_Period;
}

bool ConfigCouplings::apply(Configuration_Class &config, const ConfigField &field,
                            const QVariant &edit) {
    switch (field.type) {
    case ConfigField::Type::Int: {
        bool ok = false;
        const int position = edit.toInt(&ok);
        if (!ok)
            return false;
        // The clamp works on the editor's position, before applyInt() converts it, so for the
        // manual delay the range limits the total and not the stored part.
        applyInt(config, field.key,
                 field.hasRange() ? std::clamp(position, field.min, field.max) : position);
        return true;
    }
    case ConfigField::Type::Bool:
        if (!edit.canConvert<bool>())
            return false;
        applyBool(config, field.key, edit.toBool());
        return true;
    case ConfigField::Type::Text:
        return field.setValue(config, edit);
    }
    return false;
}

void ConfigCouplings::applyInt(Configuration_Class &c, const QString &key, int position) {
    const ConfigField &field = *ConfigFieldTable::find(key);
    if (is(key, "Inject_Delay")) {
        // Stores only the part after the filter: position 2300 with a filter time of 2000 gives
        // 300. filterPush() then makes room if the two are too close.
        c.Inject_Delay = c.Petrol_Filter_ON ? position - c.Petrol_Filter_Time : position;
        filterPush(c);
        return;
    }
    if (is(key, "Petrol_Filter_Time")) {
        // Taken with the old filter time so that the total can stay put. Delay 1000 after filter
        // 2000 totals 3000; a new filter time of 2500 leaves a delay of 500.
        const int delayPosition = c.Inject_Delay + (c.Petrol_Filter_ON ? c.Petrol_Filter_Time : 0);
        c.Petrol_Filter_Time = position;
        manualDelayRule(c, delayPosition, c.Petrol_Filter_ON);
        return;
    }
    // The duty is edited in percent of the period; a new period keeps the percentage.
    if (is(key, "Inject_Duty")) {
        c.Inject_Duty = position * c.Inject_Period / 100;
        return;
    }
    if (is(key, "Inject_Period")) {
        // The percentage has to be read before the period is overwritten. Duty 400 of period 800
        // is 50 percent, so a new period of 1000 gives a duty of 500.
        const int percent = dutyPercent(c);
        c.Inject_Period = position;
        c.Inject_Duty = percent * position / 100;
        return;
    }
    if (is(key, "Inject_Num")) {
        // No ECU drives seven cylinders: stepping onto 7 goes on to the next even count.
        if (position == 7)
            position = c.Inject_Num == 6 ? 8 : 6;
        const int before = c.Inject_Num;
        c.Inject_Num = position;
        // The dual injection scheme is per cylinder group: a new count starts at its first.
        if (position != before && c.ruleHolds(FirmwareRule::Rule_27)) {
            const int group = ConfigGroups::dualInjectionGroup(
                position, ConfigGroups::dualInjectionGroup(before, 1));
            ConfigGroups::applyScheme(c, group, 1);
        }
        return;
    }
    // The edited value is stored first and wins; its partner moves only when the two meet or
    // cross. PG_PressInject set to 150 with GP_PressLess at 160 lowers the latter to 100. The
    // partner is written directly, so its own couplings do not run in turn.
    field.setValue(c, position);
    if (is(key, "PG_PressInject") && c.GP_PressLess >= position)
        c.GP_PressLess = clampTo("GP_PressLess", position - PressGap);
    else if (is(key, "GP_PressLess") && position >= c.PG_PressInject)
        c.PG_PressInject = clampTo("PG_PressInject", position + PressGap);
    else if (is(key, "PG_RPM") && c.GPG_RPM_Idle >= position)
        c.GPG_RPM_Idle = clampTo("GPG_RPM_Idle", position - RpmGap);
    else if (is(key, "GPG_RPM_Idle") && position >= c.PG_RPM)
        c.PG_RPM = clampTo("PG_RPM", position + RpmGap);
    else if (is(key, "GPG_RPM_Petrol") && c.GPG_RPM_Gas >= position)
        c.GPG_RPM_Gas = position - (c.GPG_INJ_On ? 1 : stepOf("GPG_RPM_Gas"));
    else if (is(key, "GPG_RPM_Gas") && position >= c.GPG_RPM_Petrol)
        c.GPG_RPM_Petrol = position + (c.GPG_INJ_On ? 1 : stepOf("GPG_RPM_Petrol"));
    else if (is(key, "GPG_2Fuel_RPM_1"))
        keepApart(c, "GPG_2Fuel_RPM_1", "GPG_2Fuel_RPM_2", true);
    else if (is(key, "GPG_2Fuel_RPM_2"))
        keepApart(c, "GPG_2Fuel_RPM_1", "GPG_2Fuel_RPM_2", false);
    else if (is(key, "GPG_2Fuel_Petrol_1"))
        keepApart(c, "GPG_2Fuel_Petrol_1", "GPG_2Fuel_Petrol_2", true);
    else if (is(key, "GPG_2Fuel_Petrol_2"))
        keepApart(c, "GPG_2Fuel_Petrol_1", "GPG_2Fuel_Petrol_2", false);
}

void ConfigCouplings::applyBool(Configuration_Class &c, const QString &key, bool on) {
    if (is(key, "Petrol_Filter_ON")) {
        const bool wasOn = c.Petrol_Filter_ON;
        // Both the old state and the old total are needed after the switch is written. Turning the
        // filter on with delay 1500 and filter time 1000 leaves 500 to store; turning it off again
        // adds the 1000 back.
        const int delayPosition = c.Inject_Delay + (wasOn ? c.Petrol_Filter_Time : 0);
        c.Petrol_Filter_ON = on;
        if (on != wasOn)
            manualDelayRule(c, delayPosition, wasOn);
        return;
    }
    ConfigFieldTable::find(key)->setValue(c, on);
    if (is(key, "GPG_INJ_On")) {
        // The switch changes the unit of both thresholds, so the old numbers cannot be carried
        // over and the pair is replaced as a whole.
        c.GPG_RPM_Petrol = on ? LoadPetrol : SpeedPetrol;
        c.GPG_RPM_Gas = on ? LoadGas : SpeedGas;
    } else if (is(key, "Inject_Delay_ON")) {
        filterPush(c);
    }
}

// The delay editor shows the total delay; the ECU gets the part after the filtered impulse.
void ConfigCouplings::manualDelayRule(Configuration_Class &c, int delayPosition, bool filterWasOn) {
    if (c.Petrol_Filter_ON) {
        // A total of 2050 with a filter time of 2000 is below 2100, so the delay becomes 100 and
        // the total grows to 2100. At exactly 2100 the subtraction gives the same 100.
        if (delayPosition < c.Petrol_Filter_Time + ManualDelayMin)
            c.Inject_Delay = ManualDelayMin;
        else
            c.Inject_Delay = delayPosition - c.Petrol_Filter_Time;
    } else if (filterWasOn) {
        c.Inject_Delay += c.Petrol_Filter_Time;
    }
}

// The filter must end at least one step before the manual delay.
void ConfigCouplings::filterPush(Configuration_Class &c) {
    if (!c.Petrol_Filter_ON)
        return;
    // The total is captured before the filter shrinks, so manualDelayRule() can hand the freed
    // time to the delay. With step 100, filter 2000 and total 2050, the filter drops to 1900 and
    // the delay becomes 150.
    const int delayPosition = c.Inject_Delay + c.Petrol_Filter_Time;
    const int step = stepOf("Petrol_Filter_Time");
    if (c.Petrol_Filter_Time + step < delayPosition)
        return;
    const int lowered = clampTo("Petrol_Filter_Time", c.Petrol_Filter_Time - step);
    // Already at the lower end of its range, the filter cannot give way, and the delay is left as
    // stored.
    if (lowered == c.Petrol_Filter_Time)
        return;
    c.Petrol_Filter_Time = lowered;
    manualDelayRule(c, delayPosition, true);
}

void ConfigCouplings::applyInjectionMode(Configuration_Class &c, InjectionMode mode) {
    c.NoSequentInject = mode == InjectionMode::NoSequential;
    c.MonoInject = mode == InjectionMode::Mono;
    if (mode != InjectionMode::NoSequential)
        c.Petrol_Pass_ON = false;
    if (mode == InjectionMode::Sequential) {
        // Switched through applyBool() and not by assignment, so that the stored delay is
        // converted along with the filter state.
        applyBool(c, QStringLiteral("Petrol_Filter_ON"), true);
        return;
    }
    applyBool(c, QStringLiteral("Petrol_Filter_ON"), false);
    c.MAZDA_Mode_ON = false;
    c.Inject_Delay_ON = false;
}

// MonoInject is tested first, so a record with both flags set reads as Mono.
ConfigCouplings::InjectionMode ConfigCouplings::injectionMode(const Configuration_Class &c) {
    if (c.MonoInject)
        return InjectionMode::Mono;
    return c.NoSequentInject ? InjectionMode::NoSequential : InjectionMode::Sequential;
}
