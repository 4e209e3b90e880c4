/*
 * Turns one live data reply and the configuration into display texts, level picture values and a
 * two-fuel cell. The software level sensor is read from a running counter, other sensors from the
 * raw input, and both then share the same voltage scaling.
 */
#include "ConfigPageValues.h"

#include "config/Configuration_Class.h"
#include "link/LiveData.h"

namespace {

QString hundredths(int value) {
    return QString::number(value / 100.0, 'f', 2);
}

// The software level sensor counts injector work in units of 32 us.
constexpr double CounterUnitsPerHour = 3.6e9 / 32;

} // namespace

int ConfigPageValues::band(int value, int first, int second) {
    if (value > second)
        return 2;
    if (value > first)
        return 1;
    return 0;
}

ConfigPageValues ConfigPageValues::fromLiveData(const LiveData &d, const Configuration_Class &c,
                                                bool softwareLevel) {
    ConfigPageValues v;
    v.pressVolt = hundredths(d.pressVolt);
    v.pressBar = hundredths(d.pressure);
    v.rpmSource = QString::number(d.rpm);
    v.switchingValue = QString::number(c.GPG_INJ_On ? d.injectorsLoad : d.rpm);
    v.onGas = d.gasMode();
    if (softwareLevel) {
        // A counter of 112500000 is one hour, "1.00000", and its level value is 53 after the shift
        // by 21 bits.
        v.levelHours = QString::number(d.levelCounter / CounterUnitsPerHour, 'f', 5);
        v.levelValue = v.onGas ? int(d.levelCounter >> SoftwareLevelShift) : 0;
        v.levelFullScale = c.GF_ETALON;
    } else {
        v.levelValue = d.levelRaw;
    }
    v.level0 = QString::number(v.levelValue * 5.0 / LevelRawFullScale, 'f', 2);
    v.levelPictureShown = v.onGas && v.levelFullScale != 0;
    if (c.GPG_2Fuel_ON) {
        v.fuelColumn = band(d.rpm, c.GPG_2Fuel_RPM_1, c.GPG_2Fuel_RPM_2);
        v.fuelRow = band(d.petrolAvg, c.GPG_2Fuel_Petrol_1, c.GPG_2Fuel_Petrol_2);
        // A cell needs both readings above their first limit: with limits 1500 and 3000, speed
        // 2000 and petrol time 2500 give column 1 but row 0, so both become 0.
        if (v.fuelRow == 0 || v.fuelColumn == 0)
            v.fuelRow = v.fuelColumn = 0;
    }
    return v;
}
