#pragma once

#include <array>
#include <cstdint>

// How the two value bytes of each configuration parameter travel. Shared by the program and
// the simulated ECU so both agree on every code.
//
// Pair: two independent bytes; A goes out first and comes back first (R0).
// Word: one 16-bit word; requests carry it high byte first (A), replies low byte first (R0).
class ParamKindTable {
public:
    enum class Kind { None, Pair, Word };

    // Kind of a parameter code 65..158 or 161..166 (and 36, the service actions that can ride
    // in a change list); None for any other code.
    static Kind kindOf(int code);
    static bool isParameterCode(int code) {
        return (code >= 65 && code <= 158) || (code >= 161 && code <= 166);
    }

    // The reply bytes (R0, R1) that give back what a request entry (A, B) of code sent.
    static std::array<std::uint8_t, 2> replyOf(int code, std::uint8_t a, std::uint8_t b);
};
