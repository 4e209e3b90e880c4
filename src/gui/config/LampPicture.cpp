/*
 * Draws a coloured disc on a fixed square, light grey until setColour() gives it another colour.
 */
#include "LampPicture.h"

#include <QPainter>

LampPicture::LampPicture(QWidget *parent)
    : QWidget(parent)
    , m_colour(Qt::lightGray) {
    setFixedSize(Size, Size);
}

void LampPicture::setColour(const QColor &colour) {
    // Repainted only when the colour changes.
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
}

void LampPicture::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colour);
    // For the 24 pixel square the inset is 6, which leaves a disc 12 pixels across.
    const int inset = std::min(width(), height()) / 4;
    painter.drawEllipse(rect().adjusted(inset, inset, -inset, -inset));
}
