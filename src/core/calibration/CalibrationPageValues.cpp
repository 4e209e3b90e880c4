/*
 * Turns one live data reply into the display texts of the calibration panels, leaving the number
 * formats to GeneralPageValues.
 */
#include "calibration/CalibrationPageValues.h"

#include "dashboard/GeneralPageValues.h"
#include "link/LiveData.h"

// Multiplies before dividing so the fraction survives: 192 gives 19200 / 128 = 150, and 100 gives
// 78.
QString CalibrationPageValues::factorText(int factorByte) {
    return GeneralPageValues::hundredths(factorByte * 100 / 128);
}

CalibrationPageValues CalibrationPageValues::fromLiveData(const LiveData &d) {
    CalibrationPageValues v;
    v.rpm = QString::number(d.rpm);
    v.petrol = GeneralPageValues::milliseconds(d.petrolAvg);
    v.gas = GeneralPageValues::milliseconds(d.gasAvg);
    v.factor = factorText(d.gasFactor);
    v.pressure = GeneralPageValues::hundredths(d.pressure);
    v.power = GeneralPageValues::hundredths(d.supplyVolt);
    v.lambda = GeneralPageValues::hundredths(d.lambdaVolt);
    return v;
}
