/*
 * Maps a panel state to a colour and fills the panel's background with it through the palette.
 */
#include "PanelPalette.h"

#include <QStyle>
#include <QWidget>

namespace PanelPalette {

QColor colourOf(SetupPanelColour colour, const QPalette &palette) {
    switch (colour) {
    case SetupPanelColour::Good:
        return {255, 255, 155};
    case SetupPanelColour::Bad:
        return {255, 206, 187};
    case SetupPanelColour::Success:
        return {0, 255, 0};
    case SetupPanelColour::Running:
        return {255, 255, 0};
    case SetupPanelColour::RunningOn:
        return {255, 0, 0};
    case SetupPanelColour::Neutral:
        break;
    }
    // Neutral has no fixed colour and takes the given palette's button colour.
    return palette.color(QPalette::Button);
}

void paint(QWidget *panel, SetupPanelColour colour) {
    QPalette palette = panel->palette();
    // Neutral reads the style's standard palette, not the panel's own, which may be changed or
    // inherited.
    palette.setColor(
        QPalette::Window,
        colourOf(colour, panel->style() ? panel->style()->standardPalette() : palette));
    // Without this a child widget does not fill itself with its Window colour.
    panel->setAutoFillBackground(true);
    panel->setPalette(palette);
    panel->setProperty("panelColour", int(colour));
}

} // namespace PanelPalette
