#pragma once

#include "autocal/AutoCalibration.h"

#include <QWidget>

// Image_ACB_Run: one column per compare of the run: the petrol average (blue), the gas
// average (orange) and, below, the factor change it caused (up, down, accepted, blocked).
// Drawn in design coordinates and scaled, so it stays crisp at any size.
class AcbRunPicture : public QWidget {
    Q_OBJECT
public:
    static constexpr int DesignWidth = 400;
    static constexpr int DesignHeight = 160;
    // Columns shown; older compares scroll out to the left.
    static constexpr int MaxColumns = 24;

    explicit AcbRunPicture(const AutoCalibration &run, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {DesignWidth, DesignHeight}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const AutoCalibration &m_run;
};
