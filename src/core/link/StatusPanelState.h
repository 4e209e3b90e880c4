#pragma once

#include "link/ColourRole.h"

#include <QString>

// What a status panel shows; core keeps it, the panel paints it.
struct StatusPanelState {
    QString caption;
    ColourRole role = ColourRole::Neutral;
    bool visible = true;

    friend bool operator==(const StatusPanelState &, const StatusPanelState &) = default;
};
