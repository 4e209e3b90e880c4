/*
 * Turns lambda readings into pixel rows as they arrive, dropping the oldest at capacity, and
 * builds the curve from them.
 */
#include "LambdaHistory.h"

#include <algorithm>

namespace {
// Full scale of the lambda input in 0.01 V.
constexpr int FullScale = 500;
} // namespace

LambdaHistory::LambdaHistory(int capacity, QSize pictureSize, int lambdaScale)
    : m_capacity(std::max(1, capacity))
    , m_size(pictureSize)
    , m_lambdaScale(lambdaScale > 0 ? lambdaScale : DefaultLambdaScale) {}

void LambdaHistory::setLambdaScale(int lambdaScale) {
    m_lambdaScale = lambdaScale > 0 ? lambdaScale : DefaultLambdaScale;
    // Stored positions were computed with the old scale and cannot be mixed with new ones.
    clear();
}

void LambdaHistory::append(int lambdaVolt) {
    if (count() >= m_capacity)
        m_ys.removeFirst();
    // Higher voltages lie nearer the top: at height 104 and scale 5, a reading of 50 gives 104 -
    // 50 - 2 = 52.
    m_ys.append(m_size.height() - int(lambdaVolt * verticalScale()) - 2);
}

double LambdaHistory::verticalScale() const {
    const int range = std::max(1, FullScale / m_lambdaScale);
    return double(m_size.height() - 4) / range;
}

double LambdaHistory::horizontalStep() const {
    return double(m_size.width()) / m_capacity;
}

QList<QPointF> LambdaHistory::polyline() const {
    QList<QPointF> points;
    if (m_ys.isEmpty())
        return points;
    points.reserve(count() + 1);
    // Repeats the first value at x = 0, so even one reading draws a line.
    points.append(QPointF(0, m_ys.first()));
    const double step = horizontalStep();
    for (int k = 1; k <= count(); ++k)
        points.append(QPointF(int(k * step), m_ys.at(k - 1)));
    return points;
}
