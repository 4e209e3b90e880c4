#pragma once

#include <QString>

#include <array>

// The decoded snapshot of the last live data reply, with the smoothed and averaged values.
// Units are the ECU's: us, 0.01 V, 0.01 bar, 0.1 degC, rpm, 1/10000.
struct LiveData {
    static constexpr int Cylinders = 8;
    using Times = std::array<int, Cylinders>;

    enum WorkModeValue { Petrol = 1, Automat = 2, Gas = 4 };

    int workModeByte = 0;
    int workMode = 0; // bits 0 ... 2 of the mode byte
    bool cpuClockHigh = false;
    int gasMask = 0;
    // Rows shown on gas (their force-gas buttons down): cylinders, or with the dual injection
    // system gas injectors.
    int forceGasMask = 0;
    int statusWord = 0;
    int obdErrorMode = 0;
    int obdFaultMode = 0;
    int obdErrorInjectors = 0;
    int variantCode = 0;
    int infoFlags = 0;
    int infoValue = 0;

    Times petrolTime{};
    Times gasTime{};
    Times petrolTimeAvg{};
    Times gasTimeAvg{};
    // With the dual injection system: the gas injector number assigned to each gas row, 0 none.
    Times gasInjectorNumber{};

    int auxVolt1 = 0;
    int auxVolt2 = 0;
    int auxVolt3 = 0;
    int rpm = 0;
    int supplyVolt = 0;
    int lambdaVolt = 0;
    int ecuTemp = 0;
    int aux1Temp = 0;
    // False while no temperature table is loaded: the two temperatures above mean nothing.
    bool temperaturesKnown = false;
    int pressVolt = 0;
    int pressure = 0;
    int levelRaw = 0;
    int levelMode = 0;
    int gasFactor = 0;
    int pumpLevel = 0;
    quint32 levelCounter = 0;
    int pumpPressure = 0;
    quint32 period = 0;
    int injectorsLoad = 0;
    bool increaserOff = false;

    int petrolAvg = 0;
    int gasAvg = 0;
    int petrolAvg10 = 0;
    int gasAvg10 = 0;

    // Label_GEN_Info: hidden while infoFlags is 0.
    bool infoVisible = false;
    QString infoText;
    QString periodText;
    QString loadText;

    bool gasMode() const { return workMode == Gas; }
};
