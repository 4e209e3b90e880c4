#pragma once

#include <QString>

struct LiveData;

// What the live panels of the Calibration tab show after one live data reply, already
// formatted: speed, the average petrol and gas times (ms), the gas factor, pressure and
// battery voltage, lambda.
struct CalibrationPageValues {
    QString rpm = QStringLiteral("0");
    QString petrol = QStringLiteral("0.00");
    QString gas = QStringLiteral("0.00");
    QString factor = QStringLiteral("0.00");
    QString pressure = QStringLiteral("0.00");
    QString power = QStringLiteral("0.00");
    QString lambda = QStringLiteral("0.00");

    static CalibrationPageValues fromLiveData(const LiveData &data);
    // The factor byte (factor x 128) in whole hundredths, rounded down.
    static QString factorText(int factorByte);

    friend bool operator==(const CalibrationPageValues &, const CalibrationPageValues &) = default;
};
