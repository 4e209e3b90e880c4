#pragma once

#include <QString>

// Which display size of the font window a control of the General, Calibration and
// AutoCalibration tabs follows, by its name: caption labels the graphic text size, value
// panels and edits (and the pump-status texts) the graphic data size.
class FontGroups {
public:
    enum class Size { None, Text, Data };

    static Size sizeGroup(const QString &objectName);
    // The point-size step the control takes from Graph_Text_Size / Graph_Data_Size.
    static int sizeOffset(const QString &objectName, int graphTextSize, int graphDataSize);
    // Sizes below this are not drawn readably; a sum of steps never goes lower.
    static constexpr int MinimumPointSize = 4;
};
