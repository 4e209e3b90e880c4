#pragma once

#include <QList>
#include <QRect>
#include <QSize>

// Where the per-cylinder rows of the General tab go: one row per cylinder inside the petrol
// panel, the same positions inside the gas panel.
struct InjectorRow {
    QRect value;
    QRect bar;
    bool operator==(const InjectorRow &) const = default;
};

class InjectorRowLayout {
public:
    static constexpr int Margin = 8;
    static constexpr int RowGap = 3;
    // Client height at which a maximised window keeps the doubled design font.
    static constexpr int MaximisedReferenceHeight = 853;
    // Offset of the gas injector number inside its bar.
    static constexpr int NumberInset = 2;

    static int baseFontSize(int cylinders);
    static int valueWidthPercent(int cylinders);
    static int fontSize(int cylinders, bool maximised, int clientHeight, int graphDataSize);
    static QList<InjectorRow> rows(int cylinders, QSize panel);
};
