/*
 * Builds the lists of control names that are switched together with the ECU connection. names()
 * puts the result of forceGasButtons() in front of the other buttons, so the force-gas names are
 * spelled in one place here. The lists hold only names, and they are built anew on each call.
 */
#include "EcuControls.h"

QStringList EcuControls::forceGasButtons() {
    QStringList names;
    // Cylinders count from 1, giving Button_Gas_Fors1 to Button_Gas_Fors8, the same names
    // HotKeyTable builds for its cylinder keys.
    for (int i = 1; i <= 8; ++i)
        names << QStringLiteral("Button_Gas_Fors%1").arg(i);
    names << QStringLiteral("Button_Gas_Fors_All");
    return names;
}

QStringList EcuControls::names() {
    // Button_CFG_DIS and Button_CFG_RC are left out, since they also depend on the firmware
    // feature level.
    return forceGasButtons() + QStringList{
                                   QStringLiteral("Button_WorkMode"),
                                   QStringLiteral("Button_CFG_Receiv"),
                                   QStringLiteral("Button_CFG_Transmitt"),
                                   QStringLiteral("Button_CLB_Receiv"),
                                   QStringLiteral("Button_CLB_Transmitt"),
                                   QStringLiteral("Button_OSC_StartStop"),
                                   QStringLiteral("Button_OSC_Test_Drive"),
                                   QStringLiteral("Button_ACB_StartStop"),
                                   QStringLiteral("Button_ERR_Clear"),
                                   QStringLiteral("Button_GEN_Pump_Run"),
                                   QStringLiteral("Button_CFG_RPM_set"),
                                   QStringLiteral("Button_CFG_RPM_Scaler"),
                                   QStringLiteral("Button_Inject_Detect"),
                                   QStringLiteral("Button_CFG_LevelSensor_Clr"),
                                   QStringLiteral("Button_CFG_LevelSensor_Set"),
                                   QStringLiteral("Button_CFG_ST_Refresh"),
                                   QStringLiteral("Button_CFG_ST_Clr"),
                                   QStringLiteral("Button_CFG_ST_Set"),
                                   QStringLiteral("Button_CFG_Car_Password"),
                                   QStringLiteral("Button_OBD_Clear"),
                               };
}
