#pragma once

#include "config/Inject_Type_Entry.h"
#include "config/Lambda_Type_Box_Class.h"
#include "config/Level_Sensor_Box_Class.h"
#include "config/MAP_Sensor_Box_Class.h"
#include "config/Pump_Type_Box_Class.h"
#include "config/YW_Function_record.h"

#include <QList>
#include <QStringList>

class Configuration_Class;

// The built-in component lists. A choice is stored by its text and sent by its 1-based
// position. Choosing a component fills the parameters that belong to it.
class Catalogues {
public:
    // The text a position outside a catalogue reads back as.
    static QString errorText() { return QStringLiteral("Error"); }

    // Build_Catalogues, as at start-up with no ECU connected.
    Catalogues();

    // Rebuilds the rule-dependent lists (Level_Sensors, Brown_Wire_Functions, YW_Functions)
    // after identification, a file load or at start-up.
    void applyRules(const Configuration_Class &config, bool ecuConnected);

    QStringList RPM_Dividers;
    QList<Inject_Type_Entry> Inject_Types;
    QList<Pump_Type_Box_Class> Pump_Types;
    QList<Level_Sensor_Box_Class> Level_Sensors;
    QList<MAP_Sensor_Box_Class> MAP_Sensors;
    QList<Lambda_Type_Box_Class> Lambda_Types;
    QStringList Brown_Wire_Functions; // text keys
    QList<YW_Function_record> YW_Functions;

    QStringList injectTypeNames() const;
    QStringList pumpNames() const;
    QStringList levelSensorNames() const;
    QStringList mapSensorNames() const;
    QStringList lambdaNames() const;

    // 1-based position of text in names, 0 when it is not there.
    static int positionOf(const QStringList &names, const QString &text);
    // The text at a 1-based position; errorText() for 0 or beyond the list.
    static QString textAt(const QStringList &names, int position);

    // The choice operations: false (and nothing changed) for a position outside the list.
    bool Choose_Inject_Type(Configuration_Class &config, int position) const;
    bool Choose_Pump(Configuration_Class &config, int position) const;
    bool Choose_Level_Sensor(Configuration_Class &config, int position) const;
    bool Choose_MAP_Sensor(Configuration_Class &config, int position) const;
    bool Choose_Lambda(Configuration_Class &config, int position) const;
    // greaterChosen: the ">" choice of the brown-wire threshold (used for function 3).
    bool Choose_Brown_Wire(Configuration_Class &config, int position, bool greaterChosen) const;
    bool Choose_Yellow_Wire(Configuration_Class &config, int position) const;

    // Position of the software level sensor, whose full-tank reference starts at 0.
    static constexpr int SoftwareLevelSensor = 7;

private:
    void buildLevelSensors(bool firstIsAdjustable);
};
