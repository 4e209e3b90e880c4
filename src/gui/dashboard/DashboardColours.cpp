/*
 * Turns the dashboard's colour roles into concrete colours: fixed RGB values, except for the
 * button face, which comes from the application palette.
 */
#include "DashboardColours.h"

#include <QGuiApplication>
#include <QPalette>

QColor DashboardColours::toColor(StatusColour colour) {
    switch (colour) {
    case StatusColour::ButtonFace:
        return buttonFace();
    case StatusColour::Lime:
        return QColor(0, 255, 0);
    case StatusColour::Red:
        return QColor(255, 0, 0);
    case StatusColour::Aqua:
        return QColor(0, 255, 255);
    case StatusColour::Fuchsia:
        return QColor(255, 0, 255);
    case StatusColour::Yellow:
        return QColor(255, 255, 0);
    case StatusColour::Blue:
        return QColor(0, 0, 255);
    case StatusColour::White:
        return QColor(255, 255, 255);
    case StatusColour::Black:
        return QColor(0, 0, 0);
    case StatusColour::Silver:
        return QColor(192, 192, 192);
    }
    // Reached only by a value outside the enumerators handled above; it falls back to the neutral
    // face.
    return buttonFace();
}

// Read afresh on each call, so a changed application palette takes effect at the next painting.
QColor DashboardColours::buttonFace() {
    return QGuiApplication::palette().color(QPalette::Button);
}
