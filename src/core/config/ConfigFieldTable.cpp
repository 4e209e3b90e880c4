/*
 * Builds the single table that describes the fields of a configuration record: key, type, group,
 * parameter code, limits, factory rule and an accessor that finds the member in any given record.
 * One function per block of rows appends to a shared list, and a last pass over the finished list
 * adds display format, sending and firmware rules by key. The list is built on first use and then
 * stays constant, so find() and ofParam() can hand out pointers into it. Row order matters,
 * because ConfigFile.cpp walks the table in order and reacts when the group changes.
 * setErrorRecordDefaults() bypasses the table and writes to the record directly.
 */
#include "config/ConfigFieldTable.h"

#include "config/Configuration_Class.h"

#include <QHash>

namespace {

using Type = ConfigField::Type;
using Group = ConfigField::Group;
using Factory = ConfigField::Factory;

// Builders of table rows. The key is the member's name, so it is written once.
#define KG_REF(member) [](Configuration_Class &c) -> ConfigField::Ref { return &c.member; }
// The stringised member becomes the key and the same token feeds the accessor, so renaming a
// member of Configuration_Class also changes the key that is written to and looked for in saved
// files.
#define KG_TEXT(g, member, p) text(QStringLiteral(#member), g, p, KG_REF(member))
#define KG_BOOL(g, member, p) flag(QStringLiteral(#member), g, p, KG_REF(member))
// The lambda from KG_REF captures nothing and receives the record as its argument, which is why
// one row can serve every record.
#define KG_INT(g, member, p, lo, hi, st)                                                           \
    number(QStringLiteral(#member), g, p, lo, hi, st, KG_REF(member))

// Base of the other two builders: flag() and number() call it and then overwrite the type.
// Whatever is not set here keeps the default that ConfigField gives it.
ConfigField text(const QString &key, Group group, int param, ConfigField::Accessor access) {
    ConfigField f;
    f.key = key;
    f.type = Type::Text;
    f.group = group;
    f.param = param;
    f.access = std::move(access);
    return f;
}

ConfigField flag(const QString &key, Group group, int param, ConfigField::Accessor access) {
    ConfigField f = text(key, group, param, std::move(access));
    f.type = Type::Bool;
    return f;
}

// The limits are only stored. They are not compared with each other, so the pair NoRangeMin and
// NoRangeMax passes through unchanged.
ConfigField number(const QString &key, Group group, int param, int min, int max, int step,
                   ConfigField::Accessor access) {
    ConfigField f = text(key, group, param, std::move(access));
    f.type = Type::Int;
    f.min = min;
    f.max = max;
    f.step = step;
    return f;
}

// Takes the row by value and returns the changed copy, so the wrappers can be nested, as in
// width(factory(KG_INT(...), 0), 8). The rule defaults to Always; rows that depend on the firmware
// pass another one.
ConfigField factory(ConfigField f, const QVariant &value, Factory rule = Factory::Always) {
    f.factory = rule;
    f.factoryValue = value;
    return f;
}

// Leaves factoryValue unset, since the rule says the value comes from the catalogue. For text rows
// the catalogue flag also has an effect on loading: ConfigFile::readConfigurationKeys stores the
// text only if the matching catalogue list accepts it.
ConfigField fromCatalogue(ConfigField f) {
    f.catalogue = true;
    f.factory = Factory::FromCatalogue;
    return f;
}

// On loading, ConfigFile masks an integer to this width when it is 8 or 16 and leaves it alone for
// other widths. A file value of 300 in an 8-bit row is therefore taken as 44.
ConfigField width(ConfigField f, int bits) {
    f.bits = bits;
    return f;
}

// A maximum below the minimum cannot be a real range, so the pair marks a number without limits
// and no extra flag is needed.
constexpr int NoRangeMin = 0;
constexpr int NoRangeMax = -1;

// ConfigFile::readIdentification fetches these five by literal key and not through the rows, so a
// renamed or added member has to be changed there as well. The limit 16777215 is 0xFFFFFF, the
// largest 24-bit value.
void addIdentification(QList<ConfigField> &t) {
    const Group g = Group::Identification;
    const int id = ConfigField::IdentParam;
    t << KG_TEXT(g, Program_Name, id) << KG_TEXT(g, Program_Version, id)
      << KG_TEXT(g, Program_Date, id) << KG_INT(g, Work_Gas, id, 0, 16777215, 1)
      << KG_INT(g, Work_Petrol, id, 0, 16777215, 1);
}

// Parameter codes are not unique: the flags crowd onto 65, 66 and 88, and small numbers often
// share one. PG_Time and PG_Delay both name 95, so ofParam(95) returns the two of them.
void addEngineAndSwitching(QList<ConfigField> &t) {
    const Group g = Group::Configuration;
    ConfigField divider = KG_TEXT(g, RPM_Divider, 94);
    // The flag is set by hand instead of through fromCatalogue(), so the text is checked against
    // the divider list on loading while the row's factory rule stays at its default.
    divider.catalogue = true;
    // Numbers and limits are raw integers in the units of the record. How an editor shows them is
    // decided later, by key, in addEditorMetadata().
    t << divider << KG_INT(g, RPM_Sensitiv, 70, 10, 2000, 10)
      << KG_INT(g, RPM_Filter, 71, 1, 100, 1) << KG_BOOL(g, RPM_AutoFilter_ON, 65)
      << KG_BOOL(g, RPM_Virtual_ON, 66) << factory(KG_BOOL(g, PG_DualFuelInject_ON, 65), false)
      << factory(KG_INT(g, PG_PressInject, 72, 100, 1500, 10), 300)
      << factory(KG_INT(g, PG_RPM, 73, 500, 8000, 100), 600)
      << factory(KG_INT(g, PG_Time, 95, 0, 50, 1), 20)
      << factory(KG_INT(g, PG_Delay, 95, 1, 60, 1), 5)
      << factory(KG_INT(g, PG_PrimingTime, 96, 2, 500, 2), 40)
      << factory(KG_BOOL(g, PG_GAS_Accident_ON, 66), true)
      << factory(KG_INT(g, PG_GAS_Accident_Num, 96, 0, 255, 1), 0)
      << factory(KG_BOOL(g, PG_GAS_Hot_Engine_ON, 66), false)
      << factory(KG_BOOL(g, GP_Buzzer_ON, 88), true)
      << factory(KG_BOOL(g, GP_PressMore_ON, 65), true, Factory::Before20)
      << factory(KG_INT(g, GP_PressMore, 74, 15, 30, 1), 30, Factory::Before20)
      << factory(KG_BOOL(g, GP_PressLess_ON, 65), false, Factory::Before20)
      << factory(KG_INT(g, GP_PressLess, 75, 10, 1000, 10), 300, Factory::Before20)
      << factory(KG_INT(g, GP_Time, 100, 1, 20, 1), 5, Factory::Before20)
      << factory(KG_BOOL(g, GP_PressLow_ON, 65), true)
      << fromCatalogue(KG_INT(g, GP_PressDrop, 76, 10, 600, 10))
      << fromCatalogue(KG_INT(g, GP_PressRise, 77, 10, 500, 10))
      << factory(KG_INT(g, GP_PressInit, 78, 0, 1000, 10), 50)
      << factory(KG_INT(g, GP_MinPetTime, 97, 0, 50, 1), 50)
      << factory(KG_INT(g, GP_MinGasTime, 97, 0, 50, 1), 10)
      << factory(KG_INT(g, GP_MaxPetTime, 98, 0, 200, 1), 100)
      << factory(KG_INT(g, GP_StoreInterval, 99, 0, 20, 1), 10)
      << factory(KG_INT(g, GP_BackStepNum, 99, 1, 15, 1), 6)
      << factory(KG_BOOL(g, GPG_RPM_Temp_ON, 65), true)
      << factory(KG_INT(g, GPG_RPM_Petrol, 79, 3000, 7000, 100), 5000)
      << factory(KG_INT(g, GPG_RPM_Gas, 80, 2000, 6000, 100), 4900)
      << factory(KG_BOOL(g, GPG_RPM_Idle_ON, 66), false)
      << factory(KG_INT(g, GPG_RPM_Idle, 81, 500, 1500, 100), 500)
      << factory(KG_BOOL(g, GPG_CutOff_Cycles_ON, 66), false)
      << factory(KG_INT(g, GPG_CutOff_Cycles, 100, 1, 255, 1), 20);
}

// Level_Type must stay ahead of Level_Invert, Level_90 and Level1 to Level5. The reader decides at
// Level_Type whether the file's sensor is known and, if not, skips those seven keys; a row placed
// earlier would already have been overwritten.
void addInjectorsPumpLevel(QList<ConfigField> &t) {
    const Group g = Group::Configuration;
    t << fromCatalogue(KG_TEXT(g, Inject_Type, 101)) << KG_INT(g, Inject_Num, 101, 2, 8, 1)
      << factory(KG_INT(g, Inject_Range, 82, 20, 32, 1), 32)
      << KG_INT(g, Inject_Start, 83, 0, 32767, 100) << KG_INT(g, Inject_Duty, 84, 0, 32000, 1)
      << KG_INT(g, Inject_Period, 85, 1, 32000, 1)
      << factory(KG_BOOL(g, Polarity_Pulse_ON, 65), false)
      << factory(KG_BOOL(g, NoSequentInject, 65), false)
      << factory(KG_BOOL(g, MonoInject, 65), false)
      << factory(KG_BOOL(g, Petrol_Filter_ON, 65), true)
      << factory(KG_INT(g, Petrol_Filter_Time, 86, 100, 2500, 100), 1200)
      << factory(KG_INT(g, Petrol_Filter_Factor, 102, 0, 199, 1), 50)
      << factory(KG_BOOL(g, Petrol_Pass_ON, 65), false)
      << factory(KG_BOOL(g, MAZDA_Mode_ON, 66), false)
      << factory(KG_INT(g, MAZDA_Mode_Factor, 102, 1, 199, 1), 100)
      << fromCatalogue(KG_TEXT(g, Pump_Type, 103))
      << factory(KG_BOOL(g, Pump_Dry_Test_ON, 65), true)
      << factory(KG_INT(g, Pump_MeasureDelay, 98, 0, 250, 10), 25)
      << fromCatalogue(KG_INT(g, Pump_PressRise, 87, 10, 1000, 10))
      << fromCatalogue(KG_INT(g, Pump_Time, 103, 0, 100, 1))
      << fromCatalogue(KG_TEXT(g, Level_Type, 94)) << fromCatalogue(KG_BOOL(g, Level_Invert, 88))
      << fromCatalogue(KG_BOOL(g, Level_90, 88)) << fromCatalogue(KG_INT(g, Level1, 88, 0, 1023, 1))
      << fromCatalogue(KG_INT(g, Level2, 89, 0, 1023, 1))
      << fromCatalogue(KG_INT(g, Level3, 90, 0, 1023, 1))
      << fromCatalogue(KG_INT(g, Level4, 91, 0, 1023, 1))
      << fromCatalogue(KG_INT(g, Level5, 92, 0, 1023, 1))
      << factory(KG_BOOL(g, Level_Buzzer_ON, 88), true)
      << width(KG_INT(g, GF_ETALON, 93, 0, 65535, 1), 16);
}

// MAP_Sensor_Aver_Freq has no parameter code but belongs to the Configuration group, so it is
// still read from a file like its neighbours. Lambda_Type does more than store a name on loading:
// it also makes the catalogue choose the lambda sensor, which brings the scale.
void addSensors(QList<ConfigField> &t) {
    const Group g = Group::Configuration;
    t << fromCatalogue(KG_TEXT(g, MAP_Sensor_Type, 104))
      << fromCatalogue(KG_INT(g, MAP_Sensor_C1, 67, 100, 10000, 10))
      << fromCatalogue(KG_INT(g, MAP_Sensor_C2, 68, 100, 10000, 1))
      << KG_INT(g, MAP_OffSet, 69, NoRangeMin, NoRangeMax, 1)
      << factory(KG_INT(g, MAP_Sensor_Aver_Freq, ConfigField::NoParam, NoRangeMin, NoRangeMax, 1),
                 100)
      << fromCatalogue(KG_TEXT(g, Lambda_Type, 104)) << factory(KG_BOOL(g, Lambda_ON, 65), true);
}

// These rows must stay text rows, because ConfigFile::readCarAndOwner hands the file's string to
// each row of this group without looking at its type.
void addCarAndOwner(QList<ConfigField> &t) {
    const Group g = Group::CarOwner;
    const int none = ConfigField::NoParam;
    t << KG_TEXT(g, Car_Model, none) << KG_TEXT(g, Car_Engine, none) << KG_TEXT(g, Car_Jet, none)
      << KG_TEXT(g, Date_Mounting, none) << KG_TEXT(g, User_Name, none)
      << KG_TEXT(g, User_Phone, none) << KG_TEXT(g, User_Address, none)
      << KG_TEXT(g, Car_Comments, none) << KG_TEXT(g, Date_Save, none);
}

// RPM_Brown_Wire and PG_Yellow_Wire share code 66 with a number of flags and are cut to 8 bits on
// loading. Offset_Adjust_CLB may be negative and so must not get a width: masked to 8 bits, -100
// would turn into 156.
void addExtended(QList<ConfigField> &t) {
    const Group g = Group::Extended;
    t << factory(KG_BOOL(g, Pump_Hydr_Cond_ON, 65), true)
      << factory(KG_INT(g, Pump_Hydr_Cond_Time_On, 108, 0, 200, 1), 150)
      << factory(KG_INT(g, Pump_Hydr_Cond_Time_Off, 108, 0, 200, 1), 30)
      << factory(KG_BOOL(g, Inject_Delay_ON, 65), false)
      << factory(KG_INT(g, Inject_Delay, 109, 200, 32000, 100), 800)
      << factory(KG_BOOL(g, GPG_2Fuel_ON, 65), false)
      << factory(KG_INT(g, GPG_2Fuel_Temp, 110, 30, 120, 1), 70)
      << factory(KG_INT(g, GPG_2Fuel_Period, 111, 1, 255, 1), 30)
      << factory(KG_INT(g, GPG_2Fuel_RPM_1, 112, 1000, 5000, 100), 1500)
      << factory(KG_INT(g, GPG_2Fuel_RPM_2, 113, 1100, 8000, 100), 4000)
      << factory(KG_INT(g, GPG_2Fuel_Petrol_1, 114, 1000, 31000, 100), 3000)
      << factory(KG_INT(g, GPG_2Fuel_Petrol_2, 115, 1100, 32000, 100), 6500)
      << factory(KG_INT(g, GPG_2Fuel_Time_11, 116, 1, 255, 1), 1)
      << factory(KG_INT(g, GPG_2Fuel_Time_12, 116, 1, 255, 1), 2)
      << factory(KG_INT(g, GPG_2Fuel_Time_21, 117, 1, 255, 1), 3)
      << factory(KG_INT(g, GPG_2Fuel_Time_22, 117, 1, 255, 1), 4)
      << factory(KG_INT(g, GPG_2Fuel_Delay, 111, 0, 255, 1), 30)
      << factory(KG_BOOL(g, PG_Dry_Start_ON, 66), false) << KG_BOOL(g, OBD_ON, 66)
      << KG_BOOL(g, RPM_Virtual_Logic_ON, 66) << KG_BOOL(g, RPM_Virtual_Logic_BS, 66)
      << width(KG_INT(g, RPM_Brown_Wire, 66, 1, 3, 1), 8)
      << KG_INT(g, RPM_Virtual_Power_Volt, 118, 10, 2000, 1)
      << KG_INT(g, RPM_Virtual_Logic_Volt, 119, 10, 2000, 1)
      << width(factory(KG_INT(g, PG_Yellow_Wire, 66, 0, 2, 1), 0), 8)
      << width(KG_INT(g, PG_YW_Timer_1, 123, 0, 255, 1), 8)
      << width(KG_INT(g, PG_YW_Timer_2, 123, 0, 255, 1), 8)
      << factory(KG_BOOL(g, RPM_GI_Close_ON, 66), true)
      << factory(KG_BOOL(g, PI_StartStopMode_ON, 66), false)
      << KG_INT(g, Offset_Adjust_CLB, 124, -1000, 1000, 100) << KG_BOOL(g, GPG_INJ_On, 88)
      << KG_BOOL(g, DIS_Active_ON, 66);
}

// Makes the rows in pairs, DIS_PI_1, DIS_GI_1, DIS_PI_2 and so on, which is also their order in a
// saved file. The macros cannot be used here since the members are array elements and the keys
// count from 1.
void addDualInjection(QList<ConfigField> &t) {
    for (int n = 0; n < 8; ++n) {
        // Integer division puts four elements on each code: n = 0 to 3 gives 125 and 127, n = 4 to
        // 7 gives 126 and 128. The accessors capture n by value because they are called long after
        // the loop has ended.
        t << width(number(QStringLiteral("DIS_PI_%1").arg(n + 1), Group::DualInjection, 125 + n / 4,
                          0, 15, 1,
                          [n](Configuration_Class &c) -> ConfigField::Ref { return &c.DIS_PI[n]; }),
                   8)
          << width(number(QStringLiteral("DIS_GI_%1").arg(n + 1), Group::DualInjection, 127 + n / 4,
                          0, 15, 1,
                          [n](Configuration_Class &c) -> ConfigField::Ref { return &c.DIS_GI[n]; }),
                   8);
    }
}

// The first row of this group makes ConfigFile write or read the RC_Level keys, so the group has
// to stay in one unbroken run. The enrichment rows belong to the same group and cause no second
// change.
void addShiftOrderAndEnrichment(QList<ConfigField> &t) {
    const Group g = Group::ShiftOrder;
    t << factory(KG_INT(g, GI_Ratio_12, 161, 0, 255, 1), 0x21)
      << factory(KG_INT(g, GI_Ratio_34, 161, 0, 255, 1), 0x43)
      << factory(KG_INT(g, GI_Ratio_56, 162, 0, 255, 1), 0x65)
      << factory(KG_INT(g, GI_Ratio_78, 162, 0, 255, 1), 0x87)
      << factory(KG_BOOL(g, GV_PWM_ON, 88), false)
      << factory(KG_INT(g, GV_Period, 163, 1, 250, 1), 20)
      << factory(KG_INT(g, GV_Speed, 163, 1, 100, 1), 50)
      << factory(KG_INT(g, GV_Acceleration, 164, 100, 2500, 100), 1000)
      << factory(KG_BOOL(g, PI_Enrichment_ON, 89), false)
      << factory(KG_INT(g, PI_Enrichment_RPM, 165, 600, 8000, 100), 1000)
      << factory(KG_INT(g, PI_Enrichment_MS, 166, 1, 32, 1), 10);
}

// The first row of this group makes ConfigFile write the error snapshot and the correction tables
// ahead of it. The rows must all be integers, because readConfiguration fetches the whole group
// with Store_Get_Int.
void addPrimingAndDryStart(QList<ConfigField> &t) {
    const Group g = Group::PrimingDryStart;
    t << factory(KG_INT(g, PG_PrimingTime_1, 105, 2, 500, 2), 210)
      << factory(KG_INT(g, PG_Dry_Start_Count_1, 120, 0, 255, 1), 8)
      << factory(KG_INT(g, PG_PrimingTime_2, 105, 2, 500, 2), 120)
      << factory(KG_INT(g, PG_Dry_Start_Count_2, 120, 0, 255, 1), 8)
      << factory(KG_INT(g, PG_PrimingTime_3, 106, 2, 500, 2), 60)
      << factory(KG_INT(g, PG_Dry_Start_Count_3, 121, 0, 255, 1), 8)
      << factory(KG_INT(g, PG_PrimingTime_4, 106, 2, 500, 2), 40)
      << factory(KG_INT(g, PG_Dry_Start_Count_4, 121, 0, 255, 1), 8)
      << factory(KG_INT(g, PG_PrimingTime_5, 107, 2, 500, 2), 20)
      << factory(KG_INT(g, PG_Dry_Start_Count_5, 122, 0, 255, 1), 8)
      << factory(KG_INT(g, PG_PrimingTime_6, 107, 2, 500, 2), 14)
      << factory(KG_INT(g, PG_Dry_Start_Count_6, 122, 0, 255, 1), 8);
}

// Adds one row for each error kind, with a key made of "OBD_", the kind's name and the suffix. The
// caller's member function picks the setting inside one OBD_Kind_Settings, and the accessor built
// here picks the kind first.
void addObdKindFamily(QList<ConfigField> &t, const QString &suffix, Type type, int param, int min,
                      int max, int step, int bits,
                      const std::function<ConfigField::Ref(OBD_Kind_Settings &)> &member) {
    const auto &names = Configuration_Class::OBD_Kind_Names();
    for (int k = 0; k < Configuration_Class::OBD_Kind_Count; ++k) {
        // A code below 149 is shared by all kinds, while from 149 on each kind gets its own: with
        // 131 every kind stays at 131, with 149 the kind at index 3 gets 152. The lambda copies
        // member, since the reference may point to a temporary that ends with the call.
        ConfigField f =
            number(QStringLiteral("OBD_%1%2").arg(QLatin1String(names[k]), suffix),
                   Group::ErrorRecords, param < 149 ? param : param + k, min, max, step,
                   [k, member](Configuration_Class &c) { return member(c.OBD_Kind[k]); });
        // number() has marked the row as an integer, so the type is replaced for the flag
        // families. Those pass 0 and -1 as limits, the same pair that means no range.
        f.type = type;
        f.bits = bits;
        t << f;
    }
}

// The single thresholds come first and the families follow. Each family runs through all the kinds
// before the next begins, so a saved file is ordered by setting and not by kind.
void addErrorRecords(QList<ConfigField> &t) {
    const Group g = Group::ErrorRecords;
    t << KG_INT(g, OBD_Gas_Pulse, 130, 0, 65, 1) << KG_TEXT(g, OBD_Clear_Date, 129)
      << KG_INT(g, OBD_Inject_Volt_Min, 135, 0, 500, 1)
      << KG_INT(g, OBD_Inject_Volt_Max, 136, 0, 500, 1)
      << KG_INT(g, OBD_Pump_Volt_Min, 137, 0, 500, 1)
      << KG_INT(g, OBD_Pump_Volt_Max, 138, 0, 500, 1)
      << KG_INT(g, OBD_Solenoid_Volt_Min, 139, 0, 500, 1)
      << KG_INT(g, OBD_Solenoid_Volt_Max, 140, 0, 500, 1)
      << KG_INT(g, OBD_Press_Volt_Min, 141, 0, 500, 1)
      << KG_INT(g, OBD_Press_Volt_Max, 142, 0, 500, 1)
      << KG_INT(g, OBD_Pressure_Low, 143, NoRangeMin, NoRangeMax, 1)
      << KG_INT(g, OBD_Pressure_High, 144, NoRangeMin, NoRangeMax, 1)
      << KG_INT(g, OBD_Voltage_Low, 145, 0, 2000, 1) << KG_INT(g, OBD_Voltage_High, 146, 0, 2000, 1)
      << KG_INT(g, OBD_Temper_Low, 147, NoRangeMin, NoRangeMax, 1)
      << KG_INT(g, OBD_Temper_High, 148, NoRangeMin, NoRangeMax, 1);
    using S = OBD_Kind_Settings;
    using R = ConfigField::Ref;
    // The four flag families use 131 to 134, one code per setting with all kinds on it. The width
    // of 32 has no masking effect.
    addObdKindFamily(t, QStringLiteral("_ON"), Type::Bool, 131, 0, -1, 1, 32,
                     [](S &s) -> R { return &s.ON; });
    addObdKindFamily(t, QStringLiteral("_GP_ON"), Type::Bool, 132, 0, -1, 1, 32,
                     [](S &s) -> R { return &s.GP_ON; });
    addObdKindFamily(t, QStringLiteral("_RC_ON"), Type::Bool, 133, 0, -1, 1, 32,
                     [](S &s) -> R { return &s.RC_ON; });
    addObdKindFamily(t, QStringLiteral("_Save_ON"), Type::Bool, 134, 0, -1, 1, 32,
                     [](S &s) -> R { return &s.Save_ON; });
    // Filter and Delay both start at 149, so the two settings of one kind share a code and
    // ofParam() returns them together. Delay needs 16 bits because it goes up to 600; with 8 bits
    // a delay of 300 would load as 44.
    addObdKindFamily(t, QStringLiteral("_Filter"), Type::Int, 149, 0, 255, 1, 8,
                     [](S &s) -> R { return &s.Filter; });
    addObdKindFamily(t, QStringLiteral("_Delay"), Type::Int, 149, 0, 600, 5, 16,
                     [](S &s) -> R { return &s.Delay; });
}

// ConfigFile::holdsConfiguration does not count names of this group, so a file with only such a
// name is refused as a configuration. Lambda_Scale gets its value when Lambda_Type is loaded, and
// ST_Block_Gas is the one row here that has a parameter code.
void addMemoryOnly(QList<ConfigField> &t) {
    const Group g = Group::Memory;
    const int none = ConfigField::NoParam;
    t << factory(KG_BOOL(g, MAP_Sensor_C2_Absolute, none), false)
      << fromCatalogue(width(KG_INT(g, Lambda_Scale, none, 1, 5, 1), 8))
      << KG_TEXT(g, Car_Num, none) << KG_INT(g, ST_Set, none, 0, 32000, 1)
      << KG_INT(g, ST_Remains, none, NoRangeMin, NoRangeMax, 1)
      << KG_INT(g, ST_Speed, none, 5, 200, 1) << KG_BOOL(g, ST_Block_Gas, 66)
      << factory(KG_INT(g, PG_Dry_Start_Count, none, 0, 255, 1), 8)
      << KG_INT(g, DIS_Scheme, none, 0, 2, 1);
}

// What the editors of the Configuration, Calibration and Errors tabs do with each field.
// An edit sends the field's own parameter unless listed here.
void addEditorMetadata(QList<ConfigField> &t) {
    using F = ConfigField::Format;
    // The keys are plain strings that the compiler cannot check against the members. After a
    // rename, an entry left behind here matches nothing and the field silently falls back to
    // Plain; the tables below depend on the exact spelling in the same way.
    const QHash<QString, F> formats{
        {QStringLiteral("PG_Time"), F::Tenths},
        {QStringLiteral("Inject_Period"), F::Frequency},
        {QStringLiteral("GP_MinPetTime"), F::Tenths},
        {QStringLiteral("GP_MinGasTime"), F::Tenths},
        {QStringLiteral("GP_MaxPetTime"), F::Tenths},
        {QStringLiteral("GP_StoreInterval"), F::Tenths},
        {QStringLiteral("PG_YW_Timer_1"), F::Tenths},
        {QStringLiteral("PG_YW_Timer_2"), F::Tenths},
        {QStringLiteral("Pump_Time"), F::Tenths},
        {QStringLiteral("Pump_Hydr_Cond_Time_On"), F::Tenths},
        {QStringLiteral("Pump_Hydr_Cond_Time_Off"), F::Tenths},
        {QStringLiteral("PG_PressInject"), F::Bar},
        {QStringLiteral("GP_PressLess"), F::Bar},
        {QStringLiteral("GP_PressDrop"), F::Bar},
        {QStringLiteral("GP_PressRise"), F::Bar},
        {QStringLiteral("GP_PressInit"), F::Bar},
        {QStringLiteral("Pump_PressRise"), F::Bar},
        {QStringLiteral("RPM_Sensitiv"), F::Volts},
        {QStringLiteral("RPM_Virtual_Power_Volt"), F::Volts},
        {QStringLiteral("RPM_Virtual_Logic_Volt"), F::Volts},
        {QStringLiteral("GPG_2Fuel_Petrol_1"), F::Ms2},
        {QStringLiteral("GPG_2Fuel_Petrol_2"), F::Ms2},
        {QStringLiteral("Offset_Adjust_CLB"), F::Ms2},
        {QStringLiteral("RPM_Filter"), F::ShortTenths},
        {QStringLiteral("Petrol_Filter_Factor"), F::ShortHundredths},
        {QStringLiteral("MAZDA_Mode_Factor"), F::ShortHundredths},
        {QStringLiteral("Petrol_Filter_Time"), F::ShortThousandths},
        {QStringLiteral("Inject_Delay"), F::ShortThousandths},
        {QStringLiteral("MAP_Sensor_C1"), F::Coefficient},
        {QStringLiteral("MAP_Sensor_C2"), F::NegativeCoefficient},
    };
    // Kept apart from the formats above because the pass below tests this list first and gives its
    // members LevelVolts whatever the hash says.
    const QStringList levelThresholds{QStringLiteral("Level1"), QStringLiteral("Level2"),
                                      QStringLiteral("Level3"), QStringLiteral("Level4"),
                                      QStringLiteral("Level5")};
    // Editors that send another parameter than the one carrying the field, or nothing.
    const QHash<QString, int> sends{
        {QStringLiteral("PG_RPM"), 80},
        {QStringLiteral("GPG_INJ_On"), 65},
        {QStringLiteral("MAP_Sensor_C1"), 69},
        {QStringLiteral("MAP_Sensor_C2"), 69},
        {QStringLiteral("Pump_Time"), ConfigField::NoParam},
        {QStringLiteral("GF_ETALON"), ConfigField::NoParam}, // its Set button sends 94
    };
    using R = FirmwareRule;
    // Rules for single fields that neither a group nor a key prefix can express. The list is
    // applied after those broader tests and would win over them; if a key stood in two entries,
    // the later one would count.
    const QList<std::pair<QStringList, R>> rules{
        {{QStringLiteral("Inject_Delay_ON"), QStringLiteral("Inject_Delay"),
          QStringLiteral("Pump_Hydr_Cond_ON"), QStringLiteral("Pump_Hydr_Cond_Time_On"),
          QStringLiteral("Pump_Hydr_Cond_Time_Off")},
         R::Rule_16},
        {{QStringLiteral("PI_StartStopMode_ON"), QStringLiteral("RPM_GI_Close_ON")}, R::Rule_22},
        {{QStringLiteral("PG_Yellow_Wire"), QStringLiteral("PG_Dry_Start_ON")}, R::Rule_20},
        {{QStringLiteral("GPG_INJ_On"), QStringLiteral("DIS_Active_ON")}, R::Rule_27},
        {{QStringLiteral("GV_PWM_ON"), QStringLiteral("GV_Period"), QStringLiteral("GV_Speed"),
          QStringLiteral("GV_Acceleration")},
         R::Rule_30},
        {{QStringLiteral("PI_Enrichment_ON"), QStringLiteral("PI_Enrichment_RPM"),
          QStringLiteral("PI_Enrichment_MS")},
         R::Rule_30_Dated},
    };
    // Changes the rows in place, so it must run after every other function has appended its rows;
    // a row added later would keep the defaults of ConfigField.
    for (ConfigField &f : t) {
        // Rows without a positive code keep the default. The others send their own code unless the
        // hash names another: RPM_Filter sends its 71, while PG_RPM is carried by 73 but sends 80.
        if (f.param > 0)
            f.sends = sends.value(f.key, f.param);
        f.format = levelThresholds.contains(f.key) ? F::LevelVolts : formats.value(f.key, F::Plain);
        // Every error-record row is marked, plus two single fields from other groups.
        if (f.group == Group::ErrorRecords || f.key == QLatin1String("OBD_ON") ||
            f.key == QLatin1String("RPM_Divider"))
            f.sendsAlways = true;
        // The first match decides, so the two whole groups are tested before the key prefixes. A
        // row that matches nothing keeps the default rule, unless the list below names it.
        if (f.group == Group::ErrorRecords)
            f.enabledBy = R::Rule_20;
        else if (f.group == Group::DualInjection)
            f.enabledBy = R::Rule_27;
        else if (f.group == Group::ShiftOrder && f.key.startsWith(QLatin1String("GI_Ratio")))
            f.enabledBy = R::Rule_29;
        else if (f.key.startsWith(QLatin1String("GPG_2Fuel")))
            f.enabledBy = R::Rule_17;
        // GV_PWM_ON shows why this step is needed: it is in the ShiftOrder group but lacks the
        // GI_Ratio prefix, so the tests above give it nothing and Rule_30 comes from here.
        for (const auto &[keys, rule] : rules) {
            if (keys.contains(f.key))
                f.enabledBy = rule;
        }
    }
}

// The order of these calls is the order of the keys in a saved file. Each group must form one
// unbroken run, since ConfigFile inserts its extra sections at the change of group and would
// insert them again if a group came back. The metadata pass goes last because it needs all the
// rows.
QList<ConfigField> buildTable() {
    QList<ConfigField> t;
    addIdentification(t);
    addEngineAndSwitching(t);
    addInjectorsPumpLevel(t);
    addSensors(t);
    addCarAndOwner(t);
    addExtended(t);
    addDualInjection(t);
    addShiftOrderAndEnrichment(t);
    addPrimingAndDryStart(t);
    addErrorRecords(t);
    addMemoryOnly(t);
    addEditorMetadata(t);
    return t;
}

#undef KG_REF
#undef KG_TEXT
#undef KG_BOOL
#undef KG_INT

} // namespace

// The local static is built on the first call, once even if several threads arrive together. It is
// never changed afterwards, so references and pointers to rows stay valid for as long as the
// program runs.
const QList<ConfigField> &ConfigFieldTable::fields() {
    static const QList<ConfigField> table = buildTable();
    return table;
}

// Both the stored keys and the one asked for are turned to upper case, which makes the match
// independent of case. The returned pointer refers to the static table and must not be deleted.
const ConfigField *ConfigFieldTable::find(QStringView key) {
    static const QHash<QString, int> index = [] {
        QHash<QString, int> byKey;
        const auto &all = fields();
        // The hash keeps positions in the list. Keys that differ only in case would collide here,
        // and the later row would replace the earlier one.
        for (int i = 0; i < all.size(); ++i)
            byKey.insert(all[i].key.toUpper(), i);
        return byKey;
    }();
    const auto it = index.constFind(key.toString().toUpper());
    return it == index.cend() ? nullptr : &fields()[*it];
}

// Scans the whole table and returns the matches in table order, or an empty list if there are
// none. The pointers refer to the static table. Asking for NoParam returns the rows that have no
// code.
QList<const ConfigField *> ConfigFieldTable::ofParam(int code) {
    QList<const ConfigField *> found;
    for (const ConfigField &f : fields()) {
        if (f.param == code)
            found << &f;
    }
    return found;
}

// The error-record rows have no factory rule in the table, so their defaults are kept here.
// Everything in that group is set except OBD_Clear_Date, which keeps its value; OBD_ON is switched
// on too, although its row is in the Extended group.
void ConfigFieldTable::setErrorRecordDefaults(Configuration_Class &c, bool pumpAndSolenoidRows) {
    // Positions in OBD_Kind, which must agree with the order of the kinds there. Positions 6 and 7
    // have no name because they need no special treatment and take the general case in the loop.
    enum { Injectors, Pump, Solenoid, PressSensor, PressLow, PressHigh, Rpm = 8 };
    c.OBD_ON = true;
    c.OBD_Gas_Pulse = 18;
    c.OBD_Inject_Volt_Min = 10;
    c.OBD_Inject_Volt_Max = 500;
    c.OBD_Pump_Volt_Min = 20;
    c.OBD_Pump_Volt_Max = 200;
    c.OBD_Solenoid_Volt_Min = 10;
    c.OBD_Solenoid_Volt_Max = 200;
    c.OBD_Press_Volt_Min = 20;
    c.OBD_Press_Volt_Max = 460;
    c.OBD_Pressure_Low = 400;
    c.OBD_Pressure_High = 2800;
    c.OBD_Voltage_Low = 900;
    c.OBD_Voltage_High = 1600;
    c.OBD_Temper_Low = -40;
    c.OBD_Temper_High = 110;
    for (int k = 0; k < Configuration_Class::OBD_Kind_Count; ++k) {
        OBD_Kind_Settings &s = c.OBD_Kind[std::size_t(k)];
        const bool pressure = k == PressLow || k == PressHigh;
        // Pump and Solenoid follow the argument, and all other kinds are on. With the default
        // argument these two start switched off.
        s.ON = (k != Pump && k != Solenoid) || pumpAndSolenoidRows;
        s.GP_ON = k == Rpm;
        // On for every kind except Injectors and Rpm; GP_ON and Save_ON are the reverse case and
        // are on for Rpm alone.
        s.RC_ON = k != Injectors && k != Rpm;
        s.Save_ON = k == Rpm;
        // The conditions are read from left to right: Rpm gets 10, PressLow and PressHigh get 30,
        // and the rest get 1.
        s.Filter = k == Rpm ? 10 : pressure ? 30 : 1;
        // PressLow and PressHigh get 60, PressSensor gets 2, and the others, Rpm included, get 0.
        s.Delay = pressure ? 60 : k == PressSensor ? 2 : 0;
    }
}
