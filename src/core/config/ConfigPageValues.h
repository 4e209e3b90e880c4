#pragma once

#include <QString>

class Configuration_Class;
struct LiveData;

// What the Configuration tab shows of one live data reply, already formatted: the pressure
// sensor, the speed the switching rules see, the level sensor and the two-fuel cell in use.
struct ConfigPageValues {
    // The level input's full scale (5 V).
    static constexpr int LevelRawFullScale = 1023;
    static constexpr int SoftwareLevelShift = 21;

    QString pressVolt = QStringLiteral("0.00");
    QString pressBar = QStringLiteral("0.00");
    QString rpmSource = QStringLiteral("0");
    // Edit_CFG_GPG_RPM_Current: the injector load while the switching follows it, else RPM.
    QString switchingValue = QStringLiteral("0");
    QString level0 = QStringLiteral("0.00");
    // Hours of gas injection the software level sensor counted (empty for other sensors).
    QString levelHours;
    int levelValue = 0;
    int levelFullScale = LevelRawFullScale;
    bool levelPictureShown = false;
    // The two-fuel time cell of the current speed and petrol time, 1 or 2; 0 for none.
    int fuelRow = 0;
    int fuelColumn = 0;
    bool onGas = false;

    static ConfigPageValues fromLiveData(const LiveData &data, const Configuration_Class &config,
                                         bool softwareLevel);
    // 1 above the first limit, 2 above the second, 0 at or below the first.
    static int band(int value, int first, int second);
};
