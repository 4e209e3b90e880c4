#pragma once

#include <QList>
#include <QString>

class Configuration_Class;

// The parameter lists of the transfer: what a full read and write carry for the connected
// firmware, and what goes out after one edit.
class ParamLists {
public:
    // Codes of the first block, in the order the ECU sends them; empty outside the 4xx, 6xx
    // and 8xx families.
    static QList<int> Param_Block_List(const Configuration_Class &config);
    static QList<int> Param_Block_List(int versionCode, const QString &programDate);
    // 129..158 under feature level .20, else empty.
    static QList<int> Param_Block2_List(const Configuration_Class &config);
    static QList<int> Param_Block2_List(int versionCode);

    // The code first, then the codes whose bytes depend on the same fields.
    // manualDelayEditorEnabled: the manual injection delay editor is enabled (feature .16).
    static QList<int> Change_List(int code, const Configuration_Class &config,
                                  bool manualDelayEditorEnabled);
    // As above with the editor enabled exactly when feature level .16 holds.
    static QList<int> Change_List(int code, const Configuration_Class &config);

    // Frame length of a Write_Params / Write_Params2 frame of count entries.
    static int writeLength(qsizetype count) { return int(3 * count + 3); }
};
