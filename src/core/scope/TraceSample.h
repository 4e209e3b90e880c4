#pragma once

#include <QtGlobal>

#include <array>

struct LiveData;

// One point of a trace: eight signed 16-bit values in the ECU's units, the order of the .osc
// file. Value 4 is a reserved second temperature: always written as 0, never shown.
struct TraceSample {
    enum Value {
        Rpm = 0,         // 1 rpm
        Gas = 1,         // 10 us, average over the cylinders on gas
        Petrol = 2,      // 10 us, average over the working cylinders
        TempAux1 = 3,    // 0.1 degC
        Reserved = 4,    // 0.1 degC, unused
        PressInject = 5, // 0.01 bar
        Power = 6,       // 0.01 V
        Lambda = 7,      // 0.01 V
    };
    static constexpr int ValueCount = 8;
    static constexpr int Bytes = 16;

    // The seven channels that have a curve, check box and value edit, in their order.
    enum Channel { ChRpm, ChGas, ChPetrol, ChTempAux1, ChPressInject, ChPower, ChLambda };
    static constexpr int ChannelCount = 7;
    static constexpr std::array<Value, ChannelCount> ChannelValue = {
        Rpm, Gas, Petrol, TempAux1, PressInject, Power, Lambda};

    std::array<qint16, ValueCount> values{};

    // The sample of a decoded live data reply, each value truncated to 16 bits.
    static TraceSample fromLiveData(const LiveData &data);
    // Little-endian, 16 bytes; the reserved value is written as 0.
    void writeTo(char *out) const;
    // Reads 16 bytes; the reserved value is ignored (0).
    static TraceSample readFrom(const char *in);

    // A channel's value; injection times count as unsigned (they are never negative).
    int channel(int ch) const;

    bool operator==(const TraceSample &) const = default;
};
