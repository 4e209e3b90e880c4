#pragma once

// Colours the dashboard's rules hand to the widgets. Core holds no QColor (no Gui module);
// the widgets map each role to the colour the installer knows from the ECU tools.
enum class StatusColour {
    ButtonFace,
    Lime,
    Red,
    Aqua,
    Fuchsia,
    Yellow,
    Blue,
    White,
    Black,
    Silver,
};
