#pragma once

#include <QString>

// A gas pump of the catalogue with the values choosing it fills in.
struct Pump_Type_Box_Class {
    QString Name;
    int Pump_PressRise = 0;
    int Pump_Time = 0;
    int GP_PressDrop = 0;
    int GP_PressRise = 0;
};
