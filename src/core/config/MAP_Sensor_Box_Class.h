#pragma once

#include <QString>

// A pressure sensor of the catalogue: C1 and the two C2 values (absolute, relative pressure).
struct MAP_Sensor_Box_Class {
    QString Name;
    int MAP_Sensor_C1 = 0;
    int MAP_Sensor_C2_Abs = 0;
    int MAP_Sensor_C2_Rel = 0;
};
