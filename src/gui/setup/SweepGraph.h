#pragma once

#include <QWidget>

#include <array>

// The Level_Sweep's graph: the speed measured at each threshold index 1 ... 64, joined by a
// blue line, with a dotted guide to the latest sample. Drawn in the widget's own coordinates
// so it stays crisp at any size.
class SweepGraph : public QWidget {
    Q_OBJECT
public:
    explicit SweepGraph(QWidget *parent = nullptr);

    void setSamples(const std::array<int, 64> &samples, int shown);
    QSize sizeHint() const override { return {480, 300}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::array<int, 64> m_samples{};
    int m_shown = 0;
};
