#pragma once

#include "dashboard/StatusColour.h"

#include <QColor>

// The colours behind the dashboard's colour roles.
class DashboardColours {
public:
    static QColor toColor(StatusColour colour);
    static QColor buttonFace();
};
