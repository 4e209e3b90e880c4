#pragma once

// Colours of the setup windows' panels, as states; the windows paint them.
enum class SetupPanelColour {
    Neutral,   // the button face colour
    Good,      // light yellow RGB (255, 255, 155): a good reading
    Bad,       // pink RGB (255, 206, 187): a bad reading
    Success,   // lime: a result found
    Running,   // yellow: the detection's running light
    RunningOn, // red: the running light's current panel
};
