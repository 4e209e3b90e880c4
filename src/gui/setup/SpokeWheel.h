#pragma once

#include <QColor>
#include <QWidget>

// A wait picture of 21 spokes at 360 - 18 i degrees, pen width 4: all in one colour, the
// current spoke in another. Drawn at the widget's size.
class SpokeWheel : public QWidget {
    Q_OBJECT
public:
    static constexpr int Spokes = 21;

    SpokeWheel(QColor spokes, QColor current, QWidget *parent = nullptr);

    void setStep(int step);
    int step() const { return m_step; }
    QSize sizeHint() const override { return {48, 48}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_spokes;
    QColor m_current;
    int m_step = 0;
};
