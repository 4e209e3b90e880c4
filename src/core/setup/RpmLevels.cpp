/*
 * Turns threshold levels into sample indexes and moves them by one click. The bands surround the
 * sweep's levels, so walking 10 ... 300 in tens and on to 2000 in fifties meets each of the 64
 * indexes once.
 */
#include "RpmLevels.h"

#include <algorithm>

namespace RpmLevels {

int Level_Index(int level, int previous) {
    if (level < 5)
        return previous;
    if (level <= 294)
        return (level + 5) / 10;
    if (level <= 324)
        return 30;
    if (level <= 374)
        return 31;
    if (level <= 425)
        return 32;
    if (level <= 474)
        return 33;
    if (level <= 524)
        return 34;
    if (level <= 574)
        return 35;
    if (level <= 625)
        return 36;
    if (level <= 675)
        return 37;
    // Level 700 gives 38, and 2000 gives 38 + 26 = 64.
    return std::min(SampleCount, 38 + (level - 676) / 50);
}

int stepUp(int level) {
    return std::min(Highest, level + (level >= FineStepBelow ? CoarseStep : FineStep));
}

// The step changes at 300 itself: from there one click down gives 290, while one click up gives
// 350.
int stepDown(int level) {
    return std::max(Lowest, level - (level > FineStepBelow ? CoarseStep : FineStep));
}

} // namespace RpmLevels
