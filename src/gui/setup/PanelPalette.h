#pragma once

#include "setup/SetupPanelColour.h"

#include <QColor>
#include <QPalette>

class QWidget;

// The setup windows' panel colours.
namespace PanelPalette {
QColor colourOf(SetupPanelColour colour, const QPalette &palette);
void paint(QWidget *panel, SetupPanelColour colour);
} // namespace PanelPalette
