/*
 * Holds the built-in component lists and copies a chosen entry's parameters into a configuration.
 * The fixed lists are filled once in the constructor, while the others are rebuilt by applyRules
 * from the firmware rules. Positions are 1-based throughout and depend on list order, so a choice
 * must be made against lists built for the current rules. Each choice checks its position before
 * it writes anything.
 */
#include "config/Catalogues.h"

#include "config/Configuration_Class.h"

namespace {
// Accepts any entry type with a Name and keeps the list's order, so index + 1 in the result is the
// entry's position.
template <typename Entry> QStringList namesOf(const QList<Entry> &entries) {
    QStringList names;
    for (const Entry &e : entries)
        names << e.Name;
    return names;
}

// Position 0, which positionOf returns for an unknown text, is rejected here, so its result can go
// straight to textAt or a choice.
bool inRange(qsizetype count, int position) {
    return position >= 1 && position <= count;
}
} // namespace

// Ends with applyRules on a default configuration, so the rule-dependent lists are never empty
// after construction.
Catalogues::Catalogues() {
    RPM_Dividers = {QStringLiteral("1:1"), QStringLiteral("1:2"), QStringLiteral("1:3"),
                    QStringLiteral("1:4"), QStringLiteral("1:5"), QStringLiteral("1:6")};
    Inject_Types = {{QStringLiteral("Dorvex injector type \"V\" (old type)"), 0, 0, 0},
                    {QStringLiteral("Dorvex injector type \"K\"(new type)"), 3500, 322, 800},
                    {QStringLiteral("ANOTHER"), 3000, 240, 800}};
    Pump_Types = {{QStringLiteral("PTS-40"), 130, 95, 240, 200},
                  {QStringLiteral("PTS-70"), 300, 95, 400, 300}};
    MAP_Sensors = {{QStringLiteral("KELLER 30 BAR"), 6600, 307, 1307},
                   {QStringLiteral("ANOTHER"), 6600, 307, 1307}};
    Lambda_Types = {{QStringLiteral("0 - 1 V"), 5},
                    {QStringLiteral("0 - 5 V +"), 1},
                    {QStringLiteral("0,8 - 1,6 V"), 3}};
    applyRules(Configuration_Class{}, false);
}

// Only the first entry varies, and both variants stay at position 1, so the later positions are
// the same for any firmware. Their names differ, however, so a stored name of one variant is not
// found while the other is listed.
void Catalogues::buildLevelSensors(bool firstIsAdjustable) {
    const Level_Sensor_Box_Class first =
        firstIsAdjustable ? Level_Sensor_Box_Class{QStringLiteral("Dorvex TLS 3-wires adjustable"),
                                                   false,
                                                   false,
                                                   {61, 174, 286, 399, 512}}
                          : Level_Sensor_Box_Class{
                                QStringLiteral("Dorvex"), false, true, {28, 103, 177, 244, 614}};
    // The order is part of the contract: "SOFTWARE" must remain seventh to match
    // SoftwareLevelSensor, so new sensors belong at the end.
    Level_Sensors = {first,
                     {QStringLiteral("AEB 1050"), true, false, {806, 512, 306, 213, 47}},
                     {QStringLiteral("HANA"), true, true, {295, 238, 183, 148, 42}},
                     {QStringLiteral("90 - 0 Om"), false, true, {248, 184, 147, 104, 55}},
                     {QStringLiteral("AEB 806"), true, false, {930, 773, 634, 429, 235}},
                     {QStringLiteral("0 - 90 Om"), false, true, {55, 104, 147, 184, 248}},
                     {QStringLiteral("SOFTWARE"), true, false, {850, 680, 510, 340, 170}},
                     {QStringLiteral("Dorvex TLS 2-wires"), false, true, {29, 102, 178, 244, 614}}};
}

// Each list is assigned afresh before anything is appended, so repeated calls do not pile up
// entries. Stored choices in config are not touched.
void Catalogues::applyRules(const Configuration_Class &config, bool ecuConnected) {
    // The adjustable sensor is replaced only when an ECU is connected and its firmware lacks
    // Rule_26. Without an ECU the rule is not even asked.
    buildLevelSensors(!ecuConnected || config.ruleHolds(FirmwareRule::Rule_26));

    Brown_Wire_Functions = {QStringLiteral("BW_Physical_RPM_Wire"),
                            QStringLiteral("BW_Virtual_RPM_With_Power_Level")};
    // Appended last, so positions 1 and 2 keep their meaning. Without Rule_20 the list has two
    // entries and Choose_Brown_Wire refuses position 3.
    if (config.ruleHolds(FirmwareRule::Rule_20))
        Brown_Wire_Functions << QStringLiteral("BW_Virtual_RPM_With_Logic_Level");

    // The off entry must come first, because Choose_Yellow_Wire stores position - 1 and so writes
    // 0 for it.
    YW_Functions = {{QStringLiteral("YW_Function_Off"), QStringLiteral("YW_Function_Off_Hint"),
                     false, false, QString(), QString(), QString(), 0, 0},
                    {QStringLiteral("YW_TMR_ON_After_Set"),
                     QStringLiteral("YW_TMR_ON_After_Set_Hint"), true, false,
                     QStringLiteral("YW_TMR_ON_After_Set_Timer_1"),
                     QStringLiteral("YW_TMR_ON_After_Set_Timer_2"), QString(), 20, 0}};
    // Becomes position 3, stored as 2. Without Rule_27 that position is refused.
    if (config.ruleHolds(FirmwareRule::Rule_27)) {
        YW_Functions << YW_Function_record{QStringLiteral("YW_Gas_Increaser_Name"),
                                           QStringLiteral("YW_Gas_Increaser_Hint"),
                                           true,
                                           false,
                                           QStringLiteral("YW_Gas_Increaser_PerCent"),
                                           QString(),
                                           QStringLiteral(", %"),
                                           70,
                                           0};
    }
}

QStringList Catalogues::injectTypeNames() const {
    return namesOf(Inject_Types);
}
QStringList Catalogues::pumpNames() const {
    return namesOf(Pump_Types);
}
QStringList Catalogues::levelSensorNames() const {
    return namesOf(Level_Sensors);
}
QStringList Catalogues::mapSensorNames() const {
    return namesOf(MAP_Sensors);
}
QStringList Catalogues::lambdaNames() const {
    return namesOf(Lambda_Types);
}

// indexOf gives -1 for a missing text, which becomes 0. The match is exact and case-sensitive.
int Catalogues::positionOf(const QStringList &names, const QString &text) {
    return int(names.indexOf(text)) + 1;
}

QString Catalogues::textAt(const QStringList &names, int position) {
    return inRange(names.size(), position) ? names.at(position - 1) : errorText();
}

// Overwrites the three injection values along with the type, so choosing the same type again
// discards manual changes to them.
bool Catalogues::Choose_Inject_Type(Configuration_Class &config, int position) const {
    if (!inRange(Inject_Types.size(), position))
        return false;
    const Inject_Type_Entry &e = Inject_Types.at(position - 1);
    config.Inject_Type = e.Name;
    config.Inject_Start = e.Inject_Start;
    config.Inject_Duty = e.Inject_Duty;
    config.Inject_Period = e.Inject_Period;
    return true;
}

// The pump brings its gas pressure limits with it, so GP_PressDrop and GP_PressRise change along
// with the two pump values.
bool Catalogues::Choose_Pump(Configuration_Class &config, int position) const {
    if (!inRange(Pump_Types.size(), position))
        return false;
    const Pump_Type_Box_Class &e = Pump_Types.at(position - 1);
    config.Pump_Type = e.Name;
    config.Pump_PressRise = e.Pump_PressRise;
    config.Pump_Time = e.Pump_Time;
    config.GP_PressDrop = e.GP_PressDrop;
    config.GP_PressRise = e.GP_PressRise;
    return true;
}

// Copies the sensor's two flags and its five level thresholds in list order. The thresholds rise
// for some sensors and fall for others, so code using them must not assume a direction.
bool Catalogues::Choose_Level_Sensor(Configuration_Class &config, int position) const {
    if (!inRange(Level_Sensors.size(), position))
        return false;
    const Level_Sensor_Box_Class &e = Level_Sensors.at(position - 1);
    config.Level_Type = e.Name;
    config.Level_Invert = e.Level_Invert;
    config.Level_90 = e.Level_90;
    config.Level1 = e.Level[0];
    config.Level2 = e.Level[1];
    config.Level3 = e.Level[2];
    config.Level4 = e.Level[3];
    config.Level5 = e.Level[4];
    // Other sensors leave GF_ETALON as it was.
    if (position == SoftwareLevelSensor)
        config.GF_ETALON = 0;
    return true;
}

bool Catalogues::Choose_MAP_Sensor(Configuration_Class &config, int position) const {
    if (!inRange(MAP_Sensors.size(), position))
        return false;
    const MAP_Sensor_Box_Class &e = MAP_Sensors.at(position - 1);
    config.MAP_Sensor_Type = e.Name;
    config.MAP_Sensor_C1 = e.MAP_Sensor_C1;
    // MAP_Sensor_C2_Absolute is read, not set, so it must be right before the call. Changing it
    // later leaves C2 at the old kind until the sensor is chosen again.
    config.MAP_Sensor_C2 =
        config.MAP_Sensor_C2_Absolute ? e.MAP_Sensor_C2_Abs : e.MAP_Sensor_C2_Rel;
    return true;
}

bool Catalogues::Choose_Lambda(Configuration_Class &config, int position) const {
    if (!inRange(Lambda_Types.size(), position))
        return false;
    config.Lambda_Type = Lambda_Types.at(position - 1).Name;
    config.Lambda_Scale = Lambda_Types.at(position - 1).Lambda_Scale;
    return true;
}

// Spreads one position over several fields. Position 1 clears both virtual flags, 2 sets only
// RPM_Virtual_ON, and 3 sets both.
bool Catalogues::Choose_Brown_Wire(Configuration_Class &config, int position,
                                   bool greaterChosen) const {
    if (!inRange(Brown_Wire_Functions.size(), position))
        return false;
    config.RPM_Brown_Wire = position;
    config.RPM_Virtual_ON = position >= 2;
    config.RPM_Virtual_Logic_ON = position == 3;
    // For positions 1 and 2 greaterChosen is ignored and the earlier threshold choice is kept.
    if (position == 3)
        config.RPM_Virtual_Logic_BS = greaterChosen;
    return true;
}

bool Catalogues::Choose_Yellow_Wire(Configuration_Class &config, int position) const {
    if (!inRange(YW_Functions.size(), position))
        return false;
    // Stored 0-based, unlike RPM_Brown_Wire, which keeps the 1-based position: choosing position 2
    // stores 1. Both timers are reset to the function's preset values.
    config.PG_Yellow_Wire = position - 1;
    config.PG_YW_Timer_1 = YW_Functions.at(position - 1).Timer_1;
    config.PG_YW_Timer_2 = YW_Functions.at(position - 1).Timer_2;
    return true;
}
