/*
 * Builds two fixed tables, one of editor rows and one of sections, and answers from them which
 * field a control edits, over what range, and whether it is usable for a given record. The tables
 * are filled on first use and then stay unchanged, while the answers are worked out from the
 * record passed in on each call. offered() looks at firmware rules alone; allowed() starts from it
 * and adds the injection mode, the injector type and the row's switch. range() goes through
 * fieldFor(), because a row can edit a different field depending on the record.
 */
#include "config/ConfigEditorTable.h"

#include "config/ConfigFieldTable.h"
#include "config/ConfigGroups.h"
#include "config/Configuration_Class.h"

#include <QStringList>

namespace {

// The injector type whose PWM data the installer sets by hand.
constexpr const char *TunableInjectorType = "ANOTHER";

using Kind = ConfigEditorRow::Kind;

// The 5 skips the length of "_CFG_", so "UpDown_CFG_PG_RPM" yields "PG_RPM". Each Builder prefix
// contains that marker, which this relies on.
QString role(const QString &name) {
    return name.mid(name.indexOf(QLatin1String("_CFG_")) + 5);
}

// Collects rows through chained calls. The section number is sticky: it is stamped on each row
// added until it is changed, so it must be set before the rows of a section.
struct Builder {
    QList<ConfigEditorRow> rows;
    int section = 1;

    // Without a key the role name doubles as the field key; a key is passed where control and
    // field are named differently. A null switchKey leaves the row's string empty, which allowed()
    // reads as no switch. Passing switchOn as false makes the editor usable while the switch is
    // off.
    Builder &add(Kind kind, const char *prefix, const char *roleName, const char *key = nullptr,
                 const char *switchKey = nullptr, bool switchOn = true) {
        ConfigEditorRow row;
        row.kind = kind;
        row.name = QLatin1String(prefix) + QLatin1String(roleName);
        row.key = QLatin1String(key ? key : roleName);
        row.section = section;
        if (switchKey)
            row.switchKey = QLatin1String(switchKey);
        row.switchOn = switchOn;
        rows << row;
        return *this;
    }
    Builder &upDown(const char *r, const char *key = nullptr, const char *sw = nullptr,
                    bool on = true) {
        return add(Kind::UpDown, "UpDown_CFG_", r, key, sw, on);
    }
    Builder &check(const char *r, const char *key = nullptr, const char *sw = nullptr) {
        return add(Kind::CheckBox, "CheckBox_CFG_", r, key, sw);
    }
    Builder &combo(const char *r, const char *key) {
        return add(Kind::ComboBox, "ComboBox_CFG_", r, key);
    }
    Builder &track(const char *r) { return add(Kind::TrackBar, "TrackBar_CFG_", r); }
};

QList<ConfigEditorRow> buildRows() {
    Builder b;
    b.section = 1; // R.P.M. source
    b.combo("RPM_Divider", "RPM_Divider")
        .combo("Brown_Wire", "RPM_Brown_Wire")
        .upDown("RPM_Sensitiv")
        .upDown("RPM_Filter", nullptr, "RPM_AutoFilter_ON", false)
        .check("RPM_AutoFilter", "RPM_AutoFilter_ON")
        .check("RPM_GI_Close", "RPM_GI_Close_ON");
    b.section = 2; // petrol -> gas
    b.check("PG_DualFuelInject", "PG_DualFuelInject_ON")
        .upDown("PG_PressInject")
        .upDown("PG_RPM")
        .upDown("PG_Time")
        .upDown("PG_Delay")
        .upDown("PG_PrimingTime")
        .check("PG_GAS_Accident", "PG_GAS_Accident_ON")
        .upDown("PG_GAS_Accident_Num", nullptr, "PG_GAS_Accident_ON")
        .check("PG_GAS_Hot_Engine", "PG_GAS_Hot_Engine_ON")
        .check("PG_Dry_Start", "PG_Dry_Start_ON")
        .combo("PG_Yellow_Wire", "PG_Yellow_Wire")
        .upDown("PG_YW_Timer_1")
        .upDown("PG_YW_Timer_2");
    b.section = 3; // gas -> petrol
    // The same role can appear twice: the check box GP_PressMore edits GP_PressMore_ON, and the
    // up/down GP_PressMore edits the value behind it. The prefixes keep the control names
    // distinct, and the explicit key keeps the fields distinct.
    b.check("GP_Buzzer", "GP_Buzzer_ON")
        .check("GP_PressMore", "GP_PressMore_ON")
        .upDown("GP_PressMore", nullptr, "GP_PressMore_ON")
        .check("GP_PressLess", "GP_PressLess_ON")
        .upDown("GP_PressLess", nullptr, "GP_PressLess_ON")
        .upDown("GP_Time")
        .check("GP_PressLow", "GP_PressLow_ON");
    // These rows share one switch and use their role as key, so a new value of this group needs
    // only its name in the list.
    for (const char *r : {"GP_PressDrop", "GP_PressRise", "GP_PressInit", "GP_MinPetTime",
                          "GP_MinGasTime", "GP_MaxPetTime", "GP_StoreInterval", "GP_BackStepNum"})
        b.upDown(r, nullptr, "GP_PressLow_ON");
    b.section = 4; // temporary gas <-> petrol
    // GPG_INJ_On also decides the unit of the two threshold rows that follow; range() gives them a
    // percent range while it is on.
    b.check("GPG_RPM", "GPG_RPM_Temp_ON")
        .check("GPG_INJ", "GPG_INJ_On", "GPG_RPM_Temp_ON")
        .upDown("GPG_RPM_Petrol", nullptr, "GPG_RPM_Temp_ON")
        .upDown("GPG_RPM_Gas", nullptr, "GPG_RPM_Temp_ON")
        .check("GPG_RPM_Idle_ON")
        .upDown("GPG_RPM_Idle", nullptr, "GPG_RPM_Idle_ON")
        .check("GPG_CutOff_Cycles_ON")
        .upDown("GPG_CutOff_Cycles", nullptr, "GPG_CutOff_Cycles_ON")
        .check("GPG_2Fuel_ON");
    for (const char *r :
         {"GPG_2Fuel_Temp", "GPG_2Fuel_Period", "GPG_2Fuel_RPM_1", "GPG_2Fuel_RPM_2",
          "GPG_2Fuel_Petrol_1", "GPG_2Fuel_Petrol_2", "GPG_2Fuel_Time_11", "GPG_2Fuel_Time_12",
          "GPG_2Fuel_Time_21", "GPG_2Fuel_Time_22"})
        b.upDown(r, nullptr, "GPG_2Fuel_ON");
    b.section = 5; // gas injectors
    b.combo("Inject_Type", "Inject_Type").upDown("Inject_Num").upDown("Inject_Range");
    // The PWM data of an injector type the catalogue does not know.
    b.upDown("Inject_Start")
        .upDown("Inject_PWM_DutyCycle", "Inject_Duty")
        .upDown("Inject_PWM_Freq", "Inject_Period");
    b.section = 6; // petrol injection
    // The three switches of sequential injection and Petrol_Pass_ON carry no switchKey here,
    // because allowed() ties them to the injection mode by their field keys. Renaming one of those
    // keys means changing it there too.
    b.check("Petrol_Filter_ON")
        .upDown("Petrol_Filter", "Petrol_Filter_Time", "Petrol_Filter_ON")
        .upDown("Petrol_Filter_Factor", nullptr, "Petrol_Filter_ON")
        .check("Petrol_Pass_ON")
        .check("MAZDA_Mode_ON")
        .upDown("MAZDA_Mode_Factor", nullptr, "MAZDA_Mode_ON")
        .check("Inject_Delay_ON")
        .upDown("Inject_Delay", nullptr, "Inject_Delay_ON")
        .check("PI_StartStopMode", "PI_StartStopMode_ON")
        .check("Enrichment_ON", "PI_Enrichment_ON")
        .upDown("Enrichment_RPM", "PI_Enrichment_RPM", "PI_Enrichment_ON")
        .upDown("Enrichment_MS", "PI_Enrichment_MS", "PI_Enrichment_ON");
    b.section = 7; // gas pump
    // Pump_Hydr_Cond_ON plays both parts: it depends on Pump_Dry_Test_ON and is itself the switch
    // of the two time rows after it.
    b.combo("Pump_Type", "Pump_Type")
        .check("Pump_Dry_Test_ON")
        .upDown("Pump_MeasureDelay", nullptr, "Pump_Dry_Test_ON")
        .upDown("Pump_PressRise", nullptr, "Pump_Dry_Test_ON")
        .upDown("Pump_Time", nullptr, "Pump_Dry_Test_ON")
        .check("Pump_Hydr_Cond_ON", nullptr, "Pump_Dry_Test_ON")
        .upDown("Pump_Hydr_Cond_Time_On", nullptr, "Pump_Hydr_Cond_ON")
        .upDown("Pump_Hydr_Cond_Time_Off", nullptr, "Pump_Hydr_Cond_ON")
        .check("Pump_GV_PWM_ON", "GV_PWM_ON")
        .upDown("Pump_GV_Period", "GV_Period", "GV_PWM_ON")
        .upDown("Pump_GV_Speed", "GV_Speed", "GV_PWM_ON")
        .upDown("Pump_GV_Acceleration", "GV_Acceleration", "GV_PWM_ON");
    b.section = 8; // gas level sensor
    b.combo("Level_Type", "Level_Type")
        .check("Level_Buzzer", "Level_Buzzer_ON")
        .check("Level_Invert")
        .check("Level_90");
    for (const char *r : {"Level1", "Level2", "Level3", "Level4", "Level5"})
        b.track(r);
    b.section = 9; // pressure sensor
    b.combo("Map_Type", "MAP_Sensor_Type")
        .upDown("Pressure_Sensor_C1", "MAP_Sensor_C1")
        .upDown("Pressure_Sensor_C2", "MAP_Sensor_C2");
    b.section = 10; // lambda sensor
    b.combo("Lambda_Type", "Lambda_Type").check("Lambda_ON");
    return b.rows;
}

// Section numbers come from the order of this list, while buildRows() writes its numbers 1 to 10
// by hand. Inserting or moving an entry among the first ten therefore needs the same change there.
// Sections 11 to 16 have no editor rows.
QList<ConfigSection> buildSections() {
    const QList<std::tuple<const char *, const char *, const char *>> list{
        {"RPM_Source", "R.P.M.", "RPM_Source"},
        {"Switch_PG", "Petrol/Gas", "Switch_PG"},
        {"Switch_GP", "Gas/Petrol", "Switch_GP"},
        {"Switch_GPG", "Gas/Petrol/Gas", "Switch_GPG"},
        {"Gas_Injectors", "Gas injectors", "Gas_Injectors"},
        {"Petrol_Injection", "Petrol injection", "Petrol_Injection"},
        {"Gas_Pump", "Gas pump", "Gas_Pump"},
        {"Gas_Level_Sensor", "Gas level sensor", "Gas_Level_Sensor"},
        {"Pressure_Sensor", "Pressure sensor", "Pressure_Sensor"},
        {"Lambda_Sensor", "Lambda sensor", "Lambda_Sensor"},
        {"Factor_Press_Petrol", "Pressure factors", nullptr},
        {"Factor_Press_Power", "Offset gas", nullptr},
        {"Factor_OffSet_Petrol", "Offset petrol", nullptr},
        {"DTB_Car", "Car", "Car"},
        {"DTB_User", "Owner", "Owner"},
        {"DTB_Comments", "Comments", "Comments"},
    };
    QList<ConfigSection> sections;
    for (const auto &[key, caption, group] : list) {
        ConfigSection s;
        // Read before the append, so the first entry gets 1 and the numbering has no gaps.
        s.number = int(sections.size()) + 1;
        s.captionKey = QLatin1String("CFG_Option_") + QLatin1String(key);
        s.caption = QString::fromUtf8(caption);
        // The three correction-table sections show panels of the Calibration part.
        s.groupName = group ? QLatin1String("GroupBox_CFG_") + QLatin1String(group)
                            : QLatin1String("Panel_CFG_") + QLatin1String(key);
        sections << s;
    }
    return sections;
}

} // namespace

// Not unique per row: the check box and the up/down of GP_PressMore both yield
// "Label_CFG_GP_PressMore", so the two share one caption.
QString ConfigEditorRow::labelName() const {
    return QLatin1String("Label_CFG_") + role(name);
}

QString ConfigEditorRow::displayName() const {
    return QLatin1String("Edit_CFG_") + role(name);
}

// The row's key must exist in ConfigFieldTable, since the result is dereferenced without a test. A
// misspelt key in buildRows() shows up only when the row is used.
const ConfigField &ConfigEditorRow::field() const {
    return *ConfigFieldTable::find(key);
}

// The list is built once and never altered, so references to rows and the pointers find() returns
// stay valid while the program runs.
const QList<ConfigEditorRow> &ConfigEditorTable::rows() {
    static const QList<ConfigEditorRow> table = buildRows();
    return table;
}

const QList<ConfigSection> &ConfigEditorTable::sections() {
    static const QList<ConfigSection> table = buildSections();
    return table;
}

// Matches the control's objectName and not the field key, and returns null for a control that has
// no row.
const ConfigEditorRow *ConfigEditorTable::find(const QString &name) {
    for (const ConfigEditorRow &row : rows()) {
        if (row.name == name)
            return &row;
    }
    return nullptr;
}

bool ConfigEditorTable::offered(const ConfigEditorRow &row, const Configuration_Class &config) {
    // From .20 on the ECU decides these pressures itself.
    static const QStringList retiredBy20{QStringLiteral("GP_PressMore_ON"),
                                         QStringLiteral("GP_PressMore"),
                                         QStringLiteral("GP_PressLess_ON"),
                                         QStringLiteral("GP_PressLess"), QStringLiteral("GP_Time")};
    // The test uses field keys, so the check boxes named GP_PressMore and GP_PressLess are caught
    // through their _ON keys.
    if (retiredBy20.contains(row.key) && config.ruleHolds(FirmwareRule::Rule_20))
        return false;
    // A field with no enabledBy rule is offered on each firmware.
    const ConfigField &f = row.field();
    return !f.enabledBy || config.ruleHolds(*f.enabledBy);
}

// Rules tied to a particular key come first and return at once, so for those rows the generic
// switch test at the end is not reached. A row that needs both has to combine them in its own
// branch, as RPM_Filter does.
bool ConfigEditorTable::allowed(const ConfigEditorRow &row, const Configuration_Class &config) {
    if (!offered(row, config))
        return false;
    // The petrol-side switches depend on the injection mode.
    const bool sequential = !config.NoSequentInject && !config.MonoInject;
    // MonoInject has to be off as well, because ConfigCouplings::injectionMode() treats a record
    // with both flags as Mono. applyInjectionMode() clears this switch in the other two modes.
    if (row.key == QLatin1String("Petrol_Pass_ON"))
        return config.NoSequentInject && !config.MonoInject;
    if (row.key == QLatin1String("Petrol_Filter_ON") || row.key == QLatin1String("MAZDA_Mode_ON") ||
        row.key == QLatin1String("Inject_Delay_ON"))
        return sequential;
    // These are field keys: the controls for duty and period are named after Inject_PWM_DutyCycle
    // and Inject_PWM_Freq.
    if (row.key == QLatin1String("Inject_Start") || row.key == QLatin1String("Inject_Duty") ||
        row.key == QLatin1String("Inject_Period"))
        return config.Inject_Type == QLatin1String(TunableInjectorType);
    // The filter acts on the virtual R.P.M. signal only, and only while the ECU does not filter
    // by itself.
    if (row.key == QLatin1String("RPM_Filter"))
        return config.RPM_Virtual_ON && !config.RPM_AutoFilter_ON;
    // The virtual brown-wire thresholds are set only from .20 on.
    if (row.key == QLatin1String("RPM_Sensitiv"))
        return config.RPM_Brown_Wire == 1 || config.ruleHolds(FirmwareRule::Rule_20);
    if (row.switchKey.isEmpty())
        return true;
    // Looks for the check box that edits the switch field, because offered() needs a row. It may
    // stay null, and then only the stored value counts.
    const ConfigEditorRow *switchRow = nullptr;
    for (const ConfigEditorRow &r : rows()) {
        if (r.kind == ConfigEditorRow::Kind::CheckBox && r.key == row.switchKey)
            switchRow = &r;
    }
    // A switch the firmware does not offer is shown off, so its editors are off too.
    if (switchRow && !offered(*switchRow, config))
        return false;
    const ConfigField *sw = ConfigFieldTable::find(row.switchKey);
    // The state is read from the record and not from the control, so an edit must be stored before
    // the dependent editors are evaluated again.
    return sw->value(config).toBool() == row.switchOn;
}

// For the other rows the caption follows offered() and not allowed(), so it stays enabled when
// merely the row's switch is off.
bool ConfigEditorTable::labelEnabled(const ConfigEditorRow &row,
                                     const Configuration_Class &config) {
    if (row.key == QLatin1String("RPM_Filter"))
        return allowed(row, config);
    return offered(row, config);
}

// Code that shows or stores a row's value should take the field from here; row.field() gives the
// table's fixed field, which for these two rows can be another one.
const ConfigField &ConfigEditorTable::fieldFor(const ConfigEditorRow &row,
                                               const Configuration_Class &config) {
    if (row.key == QLatin1String("GPG_2Fuel_Temp") && config.ruleHolds(FirmwareRule::Rule_19))
        return *ConfigFieldTable::find(u"GPG_2Fuel_Delay");
    if (row.key == QLatin1String("RPM_Sensitiv"))
        return ConfigGroups::sensitivityField(config);
    return row.field();
}

ConfigEditorTable::Range ConfigEditorTable::range(const ConfigEditorRow &row,
                                                  const Configuration_Class &config) {
    const ConfigField &f = fieldFor(row, config);
    // Starts from the field actually edited, so the two-fuel row gets the limits of
    // GPG_2Fuel_Delay once Rule_19 holds. The cases below change only what the editor is given;
    // ConfigCouplings::apply() clamps to the field's own range.
    Range r{f.min, f.max, f.step};
    if (config.GPG_INJ_On &&
        (row.key == QLatin1String("GPG_RPM_Petrol") || row.key == QLatin1String("GPG_RPM_Gas")))
        r = {1, 100, 1}; // percent of injector load
    else if (row.key == QLatin1String("Inject_Num") && config.Petrol_Pass_ON)
        r.step = 2;
    else if (row.key == QLatin1String("Inject_Duty"))
        r = {0, 100, 1}; // percent of the period
    return r;
}
