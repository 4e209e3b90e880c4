#include "LambdaPicture.h"

#include "DashboardColours.h"
#include "dashboard/LambdaHistory.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal LineWidth = 2;
const QColor Purple(128, 0, 128);
} // namespace

LambdaPicture::LambdaPicture(QWidget *parent)
    : QWidget(parent)
    , m_background(DashboardColours::buttonFace()) {
    // Paints every pixel of itself: the parent need not be repainted under each new value.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void LambdaPicture::setHistory(const LambdaHistory *history) {
    m_history = history;
    update();
}

void LambdaPicture::setBackground(const QColor &colour) {
    if (colour == m_background)
        return;
    m_background = colour;
    update();
}

void LambdaPicture::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    if (!m_history || m_history->count() == 0)
        return;
    const QSize design = m_history->pictureSize();
    if (design.isEmpty())
        return;
    const QList<QPointF> points = m_history->polyline();
    QPainterPath path(points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        path.lineTo(points.at(i));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(qreal(width()) / design.width(), qreal(height()) / design.height());
    QPen pen(Purple, LineWidth);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.drawPath(path);
}
