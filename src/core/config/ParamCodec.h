#pragma once

#include <array>
#include <cstdint>

class Catalogues;
class Configuration_Class;
class TemperatureTable;

// One configuration parameter as it travels: code and the two value bytes.
struct ParamEntry {
    std::uint8_t code = 0;
    std::uint8_t a = 0;
    std::uint8_t b = 0;

    bool operator==(const ParamEntry &) const = default;
};

// Build_Param / Decode_Param: which fields of the record go into the two bytes of each
// parameter code and how a reply pair is put back. Firmware rules are taken from the record.
class ParamCodec {
public:
    // temperatures may be null or not loaded: temperature parameters then cannot be sent and
    // a read leaves their fields as they are.
    ParamCodec(Configuration_Class &config, Catalogues &catalogues,
               const TemperatureTable *temperatures = nullptr);

    void setTemperatureTable(const TemperatureTable *temperatures) { temperatures_ = temperatures; }
    bool hasTemperatureTable() const;
    // False for a temperature parameter while no table is loaded: a made-up raw value would
    // overwrite the ECU's own, so the lists leave it out.
    bool canSend(int code) const;
    // Bit 7 of parameter 70's first byte is set while an RPM measurement runs.
    void setRpmSearchRunning(bool running) { rpmSearchRunning_ = running; }

    // The entry of a parameter code (65..158, 161..166); {code, 0, 0} for any other code.
    ParamEntry Build_Param(int code) const;
    // Sets the fields of code from a reply pair (r0 first on the wire). Unknown codes change
    // nothing.
    void Decode_Param(int code, std::uint8_t r0, std::uint8_t r1);

    // Factor bytes of parameter 102: the smallest byte from trunc(v x 1.28) on whose
    // trunc(b / 1.28) is at least v.
    static std::uint8_t factorByte(int hundredths);
    static int factorOfByte(std::uint8_t b);

private:
    std::array<std::uint8_t, 2> buildWord(int code) const;
    std::array<std::uint8_t, 2> buildPair(int code) const;
    void decodeWord(int code, int w, std::uint8_t r1);
    void decodePair(int code, std::uint8_t r0, std::uint8_t r1);
    int pressureOf(int w) const;
    int pressureRaw(int v) const;
    int temperatureOf(int w) const;
    int temperatureRaw(int t) const;

    Configuration_Class &config_;
    Catalogues &catalogues_;
    const TemperatureTable *temperatures_;
    bool rpmSearchRunning_ = false;
};
