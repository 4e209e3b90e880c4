// The view settings' link to the settings file, apart so that the file format code builds
// without the settings.
#include "scope/TraceViewSettings.h"

#include "settings/Settings_Class.h"

// Copies the raw settings first and clamps them together at the end, so an out-of-range entry in
// the file cannot reach stepMs(), which indexes its table with stepGrid - 1.
TraceViewSettings TraceViewSettings::fromSettings(const Settings_Class &s, int rows) {
    TraceViewSettings v;
    v.maxMls = s.OSC_Max_mls;
    v.maxRpm = s.OSC_Max_RPM;
    v.maxDeg = s.OSC_Max_Deg;
    v.maxBar = s.OSC_Max_Bar;
    v.maxVolt = s.OSC_Max_Volt;
    // This list is filled by position, so its order must match the TraceSample channel indices
    // that storeIn() uses by name; otherwise a load and a store would swap visibility flags.
    v.visible = {s.OSC_View_RPM,         s.OSC_View_Gas,   s.OSC_View_Petrol, s.OSC_View_DegAUX1,
                 s.OSC_View_PressInject, s.OSC_View_Power, s.OSC_View_Lambda};
    v.grid = s.OSC_View_Grid;
    v.stepGrid = s.OSC_Step_Grid;
    v.degreeVoltPos = s.OSC_Degree_Volt_Pos;
    return v.clamped(rows);
}

// Writes the values as they are, without clamping; the ranges are applied when fromSettings()
// reads them back.
void TraceViewSettings::storeIn(Settings_Class &s) const {
    using S = Settings_Class;
    s.set(&S::OSC_Max_mls, maxMls);
    s.set(&S::OSC_Max_RPM, maxRpm);
    s.set(&S::OSC_Max_Deg, maxDeg);
    s.set(&S::OSC_Max_Bar, maxBar);
    s.set(&S::OSC_Max_Volt, maxVolt);
    s.set(&S::OSC_View_RPM, visible[TraceSample::ChRpm]);
    s.set(&S::OSC_View_Gas, visible[TraceSample::ChGas]);
    s.set(&S::OSC_View_Petrol, visible[TraceSample::ChPetrol]);
    s.set(&S::OSC_View_DegAUX1, visible[TraceSample::ChTempAux1]);
    s.set(&S::OSC_View_PressInject, visible[TraceSample::ChPressInject]);
    s.set(&S::OSC_View_Power, visible[TraceSample::ChPower]);
    s.set(&S::OSC_View_Lambda, visible[TraceSample::ChLambda]);
    s.set(&S::OSC_View_Grid, grid);
    s.set(&S::OSC_Step_Grid, stepGrid);
    s.set(&S::OSC_Degree_Volt_Pos, degreeVoltPos);
}
