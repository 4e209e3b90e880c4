#pragma once

#include "dashboard/TextLookup.h"

#include <QString>
#include <array>

struct LiveData;

// What the General tab shows after one live data reply, already formatted.
struct GeneralPageValues {
    static constexpr int Cylinders = 8;
    // Bar ranges: the map's petrol time range and the longest gas time.
    static constexpr int PetrolBarMaximum = 25000;
    static constexpr int GasBarMaximum = 32000;

    QString rpm = QStringLiteral("0");
    QString power = QStringLiteral("0.00");
    QString pressure = QStringLiteral("0.00");
    QString lambda = QStringLiteral("0.00");
    QString aux1Temp = QStringLiteral("0.0");
    QString ecuTemp;
    std::array<QString, Cylinders> petrolText;
    std::array<QString, Cylinders> gasText;
    std::array<int, Cylinders> petrolBar{};
    std::array<int, Cylinders> gasBar{};
    // The assigned gas injector's number on each gas row; 0 hides the number.
    std::array<int, Cylinders> gasNumber{};
    int injectorsLoad = 0;
    bool increaserVisible = false;
    bool ecuTempVisible = true;
    // Period, injector load and its bar.
    bool injectorLoadVisible = true;
    bool increaserActive = false;
    bool infoVisible = false;
    QString infoText;
    QString periodText;
    QString loadText;

    // What else decides what the page shows.
    struct Options {
        bool aux1Usable = true; // TempAUX1_OK of the error status
        bool dualInjection = false;
        bool increaserWire = false; // the yellow wire drives the gas increaser
        // Firmware feature levels .20 (ECU temperature) and .27 (period, load, increaser).
        bool ecuTempShown = true;
        bool injectorLoadShown = true;
        TextLookup tr = keyAsText;
    };

    GeneralPageValues();
    static GeneralPageValues fromLiveData(const LiveData &data, const Options &options);

    // µs as ms with two decimals, the tenth of a µs dropped first.
    static QString milliseconds(int microseconds);
    static QString hundredths(int value);
    static QString tenths(int value);
};
