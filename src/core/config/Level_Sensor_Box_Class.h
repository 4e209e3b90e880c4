#pragma once

#include <QString>
#include <array>

// A gas level sensor of the catalogue: its flags and the five LED thresholds.
struct Level_Sensor_Box_Class {
    QString Name;
    bool Level_Invert = false;
    bool Level_90 = false;
    std::array<int, 5> Level{}; // Level1 .. Level5
};
