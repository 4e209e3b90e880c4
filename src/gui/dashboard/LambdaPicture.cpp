#include "LambdaPicture.h"

#include "DashboardColours.h"
#include "ValuePanel.h"
#include "dashboard/LambdaHistory.h"

#include <QLabel>
#include <QPainter>

#include <algorithm>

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
    const qreal sx = qreal(width()) / design.width();
    const qreal sy = qreal(height()) / design.height();
    QList<QPointF> points = m_history->polyline();
    for (QPointF &p : points)
        p = QPointF(p.x() * sx, p.y() * sy);
    // The line is thickened by drawing its one-pixel polyline again a pixel lower: a stroked
    // wide line was the dearest part of a live-data reply's repaint, and the history is
    // redrawn on every reply.
    painter.setPen(QPen(Purple, 0));
    const int strokes = std::max(1, qRound(LineWidth * std::min(sx, sy)));
    for (int i = 0; i < strokes; ++i) {
        painter.drawPolyline(points.constData(), int(points.size()));
        painter.translate(0, 1);
    }
}

void LambdaPicture::setCaptionAndValue(const QWidget *caption, const QWidget *value) {
    m_caption = caption;
    m_value = value;
}

QString LambdaPicture::accessibleCaption() const {
    return shownText(m_caption);
}

QString LambdaPicture::accessibleValue() const {
    return shownText(m_value);
}

QString LambdaPicture::shownText(const QWidget *widget) {
    if (const auto *panel = qobject_cast<const ValuePanel *>(widget))
        return panel->text();
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    return QString();
}
