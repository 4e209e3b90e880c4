#pragma once

#include <QString>

// A gas injector type and the PWM data choosing it sets.
struct Inject_Type_Entry {
    QString Name;
    int Inject_Start = 0;
    int Inject_Duty = 0;
    int Inject_Period = 0;
};
