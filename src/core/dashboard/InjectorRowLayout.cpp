/*
 * Computes font sizes and row rectangles for the per-cylinder display from one table indexed by
 * cylinder count. rows() takes its value width from the same entry that gives fontSize() its base
 * size, so text and column change together.
 */
#include "InjectorRowLayout.h"

#include <iterator>

namespace {
struct SizeEntry {
    int cylinders;
    int fontSize;
    int widthPercent;
};

// 7 cylinders cannot be chosen in the Configuration tab; a file or the ECU may still bring it,
// and then it sits between 6 and 8.
constexpr SizeEntry SizeTable[] = {
    {2, 35, 45}, {3, 32, 40}, {4, 28, 35}, {5, 24, 30}, {6, 20, 25}, {7, 18, 22}, {8, 16, 20},
};

// Counts below 2 use the first entry and counts above 8 fall through to the last, so callers
// always get a valid entry.
const SizeEntry &entryFor(int cylinders) {
    if (cylinders <= SizeTable[0].cylinders)
        return SizeTable[0];
    for (const SizeEntry &entry : SizeTable) {
        if (entry.cylinders == cylinders)
            return entry;
    }
    return SizeTable[std::size(SizeTable) - 1];
}
} // namespace

int InjectorRowLayout::baseFontSize(int cylinders) {
    return entryFor(cylinders).fontSize;
}

int InjectorRowLayout::valueWidthPercent(int cylinders) {
    return entryFor(cylinders).widthPercent;
}

int InjectorRowLayout::fontSize(int cylinders, bool maximised, int clientHeight,
                                int graphDataSize) {
    int size = baseFontSize(cylinders);
    // Multiplies before dividing to keep precision in integers: 6 cylinders at height 853 give 20
    // * 2 * 853 / 853 = 40.
    if (maximised)
        size = size * 2 * clientHeight / MaximisedReferenceHeight;
    return size + graphDataSize;
}

QList<InjectorRow> InjectorRowLayout::rows(int cylinders, QSize panel) {
    QList<InjectorRow> result;
    if (cylinders <= 0)
        return result;
    const int n = cylinders;
    // Reserves 3 pixels for each gap between rows and 10 for the outer edges. Four rows in a
    // height of 119 leave 100, so h is 25 and the tops are 5, 33, 61 and 89.
    const int free = panel.height() - (3 * n + 7);
    const int h = free / n;
    const int top0 = (free % n + 10) / 2;
    const int valueWidth = panel.width() * valueWidthPercent(n) / 100;
    const int barLeft = Margin + valueWidth + Margin;
    const int barWidth = panel.width() - Margin - barLeft;
    for (int i = 1; i <= n; ++i) {
        const int top = (h + RowGap) * (i - 1) + top0;
        result.append({QRect(Margin, top, valueWidth, h), QRect(barLeft, top, barWidth, h)});
    }
    return result;
}
