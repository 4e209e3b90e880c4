/*
 * Sorts parameter codes into 16-bit words and byte pairs, and swaps the bytes of a word to turn a
 * request into its reply.
 */
#include "config/ParamKindTable.h"

namespace {
bool in(int code, int first, int last) {
    return code >= first && code <= last;
}
} // namespace

ParamKindTable::Kind ParamKindTable::kindOf(int code) {
    if (code == 36)
        return Kind::Word;
    if (!isParameterCode(code))
        return Kind::None;
    // Parameter codes not listed here count as pairs, so a new word code must be added.
    const bool word = in(code, 67, 93) || code == 109 || code == 110 || in(code, 112, 115) ||
                      code == 118 || code == 119 || code == 124 || in(code, 129, 148) ||
                      code == 165 || code == 166;
    return word ? Kind::Word : Kind::Pair;
}

std::array<std::uint8_t, 2> ParamKindTable::replyOf(int code, std::uint8_t a, std::uint8_t b) {
    if (kindOf(code) == Kind::Word)
        return {b, a};
    return {a, b};
}
