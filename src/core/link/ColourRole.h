#pragma once

// How a status panel or status text is coloured; the gui maps each role to its colours.
enum class ColourRole {
    Neutral, // design colours
    Good,    // lime background, blue text: open, connected, valid reply
    Failed,  // red background, white text: closed, not connected, failed
    Busy,    // blue: a request is on its way
    Notice,  // aqua: a transfer is running
};
