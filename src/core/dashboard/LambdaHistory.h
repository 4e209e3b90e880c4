#pragma once

#include <QList>
#include <QPointF>
#include <QSize>

// The recent lambda voltages of one picture, kept as y positions in the picture's own
// coordinates (its design size); the widget scales the drawing to its real size.
class LambdaHistory {
public:
    static constexpr int GeneralPoints = 150;
    static constexpr int CalibrationPoints = 150;
    static constexpr int AutoCalibrationPoints = 400;
    // Lambda_Scale of the default sensor type.
    static constexpr int DefaultLambdaScale = 5;

    LambdaHistory(int capacity, QSize pictureSize, int lambdaScale = DefaultLambdaScale);

    // A new sensor type starts the history afresh with its scale.
    void setLambdaScale(int lambdaScale);
    void append(int lambdaVolt);
    void clear() { m_ys.clear(); }

    int capacity() const { return m_capacity; }
    int count() const { return int(m_ys.size()); }
    const QList<int> &ys() const { return m_ys; }
    QSize pictureSize() const { return m_size; }
    double verticalScale() const;
    double horizontalStep() const;
    // The line to draw: from the left edge through the points at trunc(k * step), k = 1 ...
    QList<QPointF> polyline() const;

private:
    int m_capacity;
    QSize m_size;
    int m_lambdaScale;
    QList<int> m_ys;
};
