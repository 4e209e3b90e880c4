#pragma once

#include <QList>
#include <QString>

// Which parameter codes the simulated ECU knows, in which order a full block lists them and how
// each carries its two bytes. Kept in one place so it can follow the program's own parameter
// table once that exists.
class SimParameterTable {
public:
    enum class Kind {
        BytePair, // two independent bytes: A comes back first
        Word,     // one 16-bit word: sent high byte first, read back low byte first
    };

    // Codes of the first block for a firmware version code (major * 100 + minor) and date
    // ("yyyy.mm.dd"), in the order the ECU sends them.
    static QList<int> blockList(int versionCode, const QString &firmwareDate);
    // Codes of the second block (empty without feature level .20).
    static QList<int> block2List(int versionCode);

    static bool isParameterCode(int code);
    static Kind kind(int code);

    // True when the version code is in a model family (4xx, 6xx, 8xx) and its minor part is at
    // least `level`.
    static bool hasFeatureLevel(int versionCode, int level);
};
