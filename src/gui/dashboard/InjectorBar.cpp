#include "InjectorBar.h"

#include "ValuePanel.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

InjectorBar::InjectorBar(int maximum, const QColor &colour, QWidget *parent)
    : QWidget(parent)
    , m_maximum(std::max(1, maximum))
    , m_colour(colour) {
    // Paints every pixel of itself: the parent need not be repainted under each new value.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void InjectorBar::setValue(int value) {
    value = std::clamp(value, 0, m_maximum);
    if (value == m_value)
        return;
    const int before = filledWidth(m_value);
    m_value = value;
    const int after = filledWidth(value);
    // Only the strip between the bar's old and new end changes; a pixel either side covers
    // the rounding of the fill.
    update(QRect(std::min(before, after) - 1, 0, std::abs(after - before) + 3, height()));
}

void InjectorBar::setCaptionAndValue(const ValuePanel *caption, int cylinder,
                                     const ValuePanel *value) {
    m_caption = caption;
    m_cylinder = cylinder;
    m_valuePanel = value;
}

QString InjectorBar::accessibleCaption() const {
    const QString number = QString::number(m_cylinder);
    return m_caption ? m_caption->text() + QLatin1Char(' ') + number : number;
}

QString InjectorBar::accessibleValue() const {
    return m_valuePanel ? m_valuePanel->text() : QString::number(m_value);
}

int InjectorBar::filledWidth(int value) const {
    return int(std::lround(qreal(width()) * value / m_maximum));
}

void InjectorBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const qreal filled = qreal(width()) * m_value / m_maximum;
    painter.fillRect(QRectF(0, 0, filled, height()), m_colour);
    painter.setPen(QColor(128, 128, 128));
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
