#include "ValuePanel.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int TextMargin = 3;
// Glyphs above this size miss Qt's glyph cache.
constexpr int LargeTextPixels = 48;
} // namespace

ValuePanel::ValuePanel(QWidget *parent)
    : QWidget(parent) {
    // A filled panel covers itself: its parent is not repainted under it on every new value.
    setAttribute(Qt::WA_OpaquePaintEvent, m_filled);
}

void ValuePanel::setText(const QString &text) {
    if (text == m_text)
        return;
    m_text = text;
    update();
}

// Values are set on every live-data reply: only a real change repaints.
void ValuePanel::setBackground(const QColor &colour) {
    if (colour == m_background)
        return;
    m_background = colour;
    update();
}

void ValuePanel::setTextColour(const QColor &colour) {
    if (colour == m_textColour)
        return;
    m_textColour = colour;
    update();
}

void ValuePanel::setFilled(bool filled) {
    if (filled == m_filled)
        return;
    m_filled = filled;
    setAttribute(Qt::WA_OpaquePaintEvent, filled);
    update();
}

void ValuePanel::setAlignment(Qt::Alignment alignment) {
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    update();
}

void ValuePanel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_filled) {
        painter.fillRect(rect(), m_background);
        painter.setPen(QPen(m_background.darker(160), 1));
        painter.drawLine(area.topLeft(), area.topRight());
        painter.drawLine(area.topLeft(), area.bottomLeft());
        painter.setPen(QPen(m_background.lighter(130), 1));
        painter.drawLine(area.bottomLeft(), area.bottomRight());
        painter.drawLine(area.topRight(), area.bottomRight());
    }
    if (m_text.isEmpty())
        return;
    QFont textFont = font();
    const QRectF box = QRectF(rect()).adjusted(TextMargin, 0, -TextMargin, 0);
    const QFontMetricsF metrics(textFont);
    const qreal wide = metrics.horizontalAdvance(m_text);
    const qreal high = metrics.height();
    const qreal fit =
        std::min({1.0, box.width() / std::max(wide, 1.0), box.height() / std::max(high, 1.0)});
    if (fit < 1.0 && textFont.pointSizeF() > 0)
        textFont.setPointSizeF(std::max(1.0, textFont.pointSizeF() * fit));
    if (QFontInfo(textFont).pixelSize() > LargeTextPixels) {
        drawLargeText(painter, box, textFont);
        return;
    }
    painter.setFont(textFont);
    painter.setPen(m_textColour);
    painter.drawText(box, int(m_alignment), m_text);
}

const QPixmap &ValuePanel::sprite(QChar c, const QFont &font, const QFontMetricsF &metrics) {
    auto found = m_sprites.constFind(c);
    if (found != m_sprites.cend())
        return *found;
    // Room on both sides for glyphs that reach past their advance.
    const qreal pad = metrics.height() / 8;
    const QSizeF size(metrics.horizontalAdvance(c) + 2 * pad, metrics.height());
    QPixmap pixmap((size * m_spriteRatio).toSize() + QSize(1, 1));
    pixmap.setDevicePixelRatio(m_spriteRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(m_textColour);
    painter.drawText(QPointF(pad, metrics.ascent()), QString(c));
    painter.end();
    return *m_sprites.insert(c, pixmap);
}

void ValuePanel::drawLargeText(QPainter &painter, const QRectF &box, const QFont &font) {
    const qreal ratio = devicePixelRatioF();
    if (font != m_spriteFont || m_textColour != m_spriteColour || ratio != m_spriteRatio) {
        m_sprites.clear();
        m_spriteFont = font;
        m_spriteColour = m_textColour;
        m_spriteRatio = ratio;
    }
    const QFontMetricsF metrics(font);
    qreal width = 0;
    for (const QChar c : std::as_const(m_text))
        width += metrics.horizontalAdvance(c);
    qreal x = box.center().x() - width / 2;
    if (m_alignment & Qt::AlignLeft)
        x = box.left();
    else if (m_alignment & Qt::AlignRight)
        x = box.right() - width;
    qreal top = box.center().y() - metrics.height() / 2;
    if (m_alignment & Qt::AlignTop)
        top = box.top();
    else if (m_alignment & Qt::AlignBottom)
        top = box.bottom() - metrics.height();
    const qreal pad = metrics.height() / 8;
    for (const QChar c : std::as_const(m_text)) {
        painter.drawPixmap(QPointF(x - pad, top), sprite(c, font, metrics));
        x += metrics.horizontalAdvance(c);
    }
}

void ValuePanel::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        emit pressed();
    QWidget::mousePressEvent(event);
}
