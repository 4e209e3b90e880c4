#pragma once

#include <cstdint>

// Colours of a status panel as 0xRRGGBB, so core can decide them without Qt Gui.
struct PanelColours {
    static constexpr std::uint32_t Lime = 0x00ff00;
    static constexpr std::uint32_t Red = 0xff0000;
    static constexpr std::uint32_t Blue = 0x0000ff;
    static constexpr std::uint32_t White = 0xffffff;
    static constexpr std::uint32_t Aqua = 0x00ffff;
    static constexpr std::uint32_t Black = 0x000000;

    std::uint32_t background = Red;
    std::uint32_t text = White;

    static constexpr PanelColours good() { return {Lime, Blue}; }
    static constexpr PanelColours bad() { return {Red, White}; }
    bool operator==(const PanelColours &) const = default;
};
