#include "scope/TraceViewSettings.h"

#include "settings/Settings_Class.h"

#include <algorithm>

TraceViewSettings TraceViewSettings::fromSettings(const Settings_Class &s, int rows) {
    TraceViewSettings v;
    v.maxMls = s.OSC_Max_mls;
    v.maxRpm = s.OSC_Max_RPM;
    v.maxDeg = s.OSC_Max_Deg;
    v.maxBar = s.OSC_Max_Bar;
    v.maxVolt = s.OSC_Max_Volt;
    v.visible = {s.OSC_View_RPM,         s.OSC_View_Gas,   s.OSC_View_Petrol, s.OSC_View_DegAUX1,
                 s.OSC_View_PressInject, s.OSC_View_Power, s.OSC_View_Lambda};
    v.grid = s.OSC_View_Grid;
    v.stepGrid = s.OSC_Step_Grid;
    v.degreeVoltPos = s.OSC_Degree_Volt_Pos;
    return v.clamped(rows);
}

TraceViewSettings TraceViewSettings::clamped(int rows) const {
    TraceViewSettings v = *this;
    v.maxMls = std::clamp(maxMls, MlsMin, MlsMax);
    v.maxRpm = std::clamp(maxRpm, RpmMin, RpmMax);
    v.maxDeg = std::clamp(maxDeg, DegMin, DegMax);
    v.maxBar = std::clamp(maxBar, BarMin, BarMax);
    v.maxVolt = std::clamp(maxVolt, VoltMin, VoltMax);
    v.stepGrid = std::clamp(stepGrid, StepGridMin, StepGridMax);
    v.degreeVoltPos = std::clamp(degreeVoltPos, 1, std::max(1, rows - 2));
    return v;
}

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
