/*
 * Paints a ring of spokes and asks for a repaint only when the marked spoke changes.
 */
#include "SpokeWheel.h"

#include <QPainter>
#include <QtMath>

SpokeWheel::SpokeWheel(QColor spokes, QColor current, QWidget *parent)
    : QWidget(parent)
    , m_spokes(spokes)
    , m_current(current) {}

void SpokeWheel::setStep(int step) {
    // Steps wrap, so a running counter may be passed: 21 becomes 0.
    if (m_step == step % Spokes)
        return;
    m_step = step % Spokes;
    update();
}

void SpokeWheel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    // The margin leaves room for the round caps; at 48 by 48 the spokes run from radius 8.4 to 21.
    const double outer = std::min(width(), height()) / 2.0 - 3;
    const double inner = outer / 2.5;
    for (int i = 0; i < Spokes; ++i) {
        const double angle = qDegreesToRadians(360.0 - 18.0 * i);
        // Widget y grows downwards, hence the minus: spoke 5, at 270 degrees, points straight
        // down.
        const QPointF dir(std::cos(angle), -std::sin(angle));
        p.setPen(QPen(i == m_step ? m_current : m_spokes, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(centre + dir * inner, centre + dir * outer);
    }
}
