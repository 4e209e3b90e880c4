#include "ValuePanel.h"

#include "shell/TabPage.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <cmath>

namespace {
constexpr int TextMargin = 3;
constexpr int MaxSpriteSets = 8;
} // namespace

ValuePanel::ValuePanel(QWidget *parent)
    : QWidget(parent) {
    // A filled panel covers itself: its parent is not repainted under it on every new value.
    setAttribute(Qt::WA_OpaquePaintEvent, m_filled);
}

void ValuePanel::setCaptions(const QList<const ValuePanel *> &captions) {
    m_captions.clear();
    for (const ValuePanel *caption : captions)
        m_captions.append(caption);
}

QString ValuePanel::accessibleCaption() const {
    if (m_captions.isEmpty())
        return m_text;
    QStringList parts;
    for (const auto &caption : m_captions) {
        if (caption)
            parts.append(caption->text());
    }
    return parts.join(QLatin1Char(' '));
}

QString ValuePanel::accessibleValue() const {
    // A panel named from elsewhere shows a value; one without captions is its own caption.
    return m_captions.isEmpty() && accessibleName().isEmpty() ? QString() : m_text;
}

void ValuePanel::setText(const QString &text) {
    if (text == m_text)
        return;
    m_text = text;
    m_layout.reset();
    // Values change a digit or two per live-data reply: only those glyphs are repainted.
    if (const std::optional<QRect> changed = glyphsChangedSincePaint())
        update(*changed);
    else
        update();
}

ValuePanel::Frame ValuePanel::currentFrame() const {
    return Frame{size(), devicePixelRatioF(), m_fontGeneration, m_alignment, m_filled};
}

const ValuePanel::TextLayout &ValuePanel::currentLayout() {
    if (!m_layout || m_layout->frame != currentFrame())
        m_layout = layOut(m_text);
    return *m_layout;
}

std::optional<QRect> ValuePanel::glyphsChangedSincePaint() {
    // A panel on a page not shown is painted whole when it shows again.
    if (!m_shown || !isVisible())
        return {};
    const TextLayout &layout = currentLayout();
    const TextLayout &shown = *m_shown;
    if (layout.frame != shown.frame)
        return {};
    const bool sameSize = layout.sizeKey == shown.sizeKey;
    QRect changed;
    for (qsizetype i = 0; i < std::max(m_text.size(), m_shownText.size()); ++i) {
        const bool kept = sameSize && i < m_text.size() && i < m_shownText.size() &&
                          m_text.at(i) == m_shownText.at(i) &&
                          layout.places.at(i) == shown.places.at(i);
        if (kept)
            continue;
        if (i < m_shownText.size())
            changed |= shown.boxes.at(i);
        if (i < m_text.size())
            changed |= layout.boxes.at(i);
    }
    return changed;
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
    setAttribute(Qt::WA_OpaquePaintEvent, filled || m_pageGround);
    update();
}

void ValuePanel::setPageGround(bool on) {
    if (on == m_pageGround)
        return;
    m_pageGround = on;
    setAttribute(Qt::WA_OpaquePaintEvent, m_filled || on);
    update();
}

void ValuePanel::setAlignment(Qt::Alignment alignment) {
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    update();
}

void ValuePanel::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    const QRect dirty = event->rect();
    if (m_filled) {
        painter.fillRect(dirty, m_background);
    } else if (m_pageGround) {
        painter.fillRect(dirty, TabPage::pageColour(this));
    }
    // The sunken edge as filled one-pixel strips: stroked lines cost more than the rest.
    if (m_filled && !rect().adjusted(1, 1, -1, -1).contains(dirty)) {
        const int w = width();
        const int h = height();
        const QColor shade = m_background.darker(160);
        const QColor light = m_background.lighter(130);
        painter.fillRect(0, 0, w, 1, shade);
        painter.fillRect(0, 0, 1, h, shade);
        painter.fillRect(0, h - 1, w, 1, light);
        painter.fillRect(w - 1, 1, 1, h - 1, light);
    }
    const TextLayout &layout = currentLayout();
    if (!m_text.isEmpty())
        useSpriteSet(layout.sizeKey);
    for (qsizetype i = 0; i < m_text.size(); ++i) {
        if (layout.boxes.at(i).intersects(dirty))
            painter.drawPixmap(layout.places.at(i), sprite(m_text.at(i)));
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(2, 2, -2, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
    m_shownText = m_text;
    m_shown = layout;
}

QRectF ValuePanel::textBox() const {
    return QRectF(rect()).adjusted(TextMargin, 0, -TextMargin, 0);
}

int ValuePanel::fittedSizeKey(const QString &text) {
    // The text shrinks to fit: measured in the panel's font, drawn in the fitted one.
    if (m_baseGeneration != m_fontGeneration) {
        m_sets.clear();
        m_baseGeneration = m_fontGeneration;
        m_baseFont = font();
        m_baseMetrics = QFontMetricsF(m_baseFont);
        m_baseAdvances.clear();
    }
    qreal wide = 0;
    for (const QChar c : text) {
        auto found = m_baseAdvances.constFind(c);
        if (found == m_baseAdvances.cend())
            found = m_baseAdvances.insert(c, m_baseMetrics.horizontalAdvance(c));
        wide += *found;
    }
    const QRectF box = textBox();
    const qreal high = m_baseMetrics.height();
    const qreal fit =
        std::min({1.0, box.width() / std::max(wide, 1.0), box.height() / std::max(high, 1.0)});
    const qreal size = m_baseFont.pointSizeF();
    if (fit < 1.0 && size > 0)
        return qRound(std::max(1.0, std::floor(size * fit * 4) / 4) * 4);
    return qRound(size * 4);
}

ValuePanel::TextLayout ValuePanel::layOut(const QString &text) {
    TextLayout layout;
    layout.frame = currentFrame();
    if (text.isEmpty())
        return layout;
    layout.sizeKey = fittedSizeKey(text);
    useSpriteSet(layout.sizeKey);

    const QRectF box = textBox();
    const QFontMetricsF &metrics = m_set->metrics;
    qreal width = 0;
    for (const QChar c : text)
        width += advance(c);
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
    const qreal pad = spritePad();
    // Sprites land on whole device pixels: a fractional place makes the painter filter every
    // sprite pixel.
    const qreal ratio = m_spriteRatio;
    const auto snap = [ratio](qreal v) { return std::round(v * ratio) / ratio; };
    top = snap(top);
    // A sprite is one device pixel larger than its glyph's box (see sprite()).
    const qreal extra = 1 / ratio;
    layout.places.reserve(text.size());
    layout.boxes.reserve(text.size());
    for (const QChar c : text) {
        const QPointF place(snap(x - pad), top);
        const QSizeF size(advance(c) + 2 * pad + extra, metrics.height() + extra);
        layout.places.append(place);
        layout.boxes.append(QRectF(place, size).toAlignedRect());
        x += advance(c);
    }
    return layout;
}

void ValuePanel::useSpriteSet(int sizeKey) {
    const qreal ratio = devicePixelRatioF();
    // A filled panel's glyphs are drawn on its background: copied, not blended, at each paint.
    const QColor ground = m_filled ? m_background : QColor(Qt::transparent);
    if (m_textColour != m_spriteColour || ground != m_spriteGround || ratio != m_spriteRatio) {
        m_sets.clear();
        m_spriteColour = m_textColour;
        m_spriteGround = ground;
        m_spriteRatio = ratio;
    }
    // A value whose width changes picks another fitted size now and then: a few sizes are
    // kept, so switching back and forth draws no glyph anew.
    auto found = m_sets.find(sizeKey);
    if (found == m_sets.end()) {
        if (m_sets.size() >= MaxSpriteSets)
            m_sets.clear();
        QFont font = m_baseFont;
        if (sizeKey != qRound(m_baseFont.pointSizeF() * 4))
            font.setPointSizeF(sizeKey / 4.0);
        found = m_sets.insert(sizeKey, SpriteSet{font, QFontMetricsF(font), {}, {}});
    }
    m_set = &*found;
}

qreal ValuePanel::advance(QChar c) {
    auto found = m_set->advances.constFind(c);
    if (found == m_set->advances.cend())
        found = m_set->advances.insert(c, m_set->metrics.horizontalAdvance(c));
    return *found;
}

const QPixmap &ValuePanel::sprite(QChar c) {
    auto found = m_set->sprites.constFind(c);
    if (found != m_set->sprites.cend())
        return *found;
    const QFontMetricsF &metrics = m_set->metrics;
    const qreal pad = spritePad();
    const QSizeF size(advance(c) + 2 * pad, metrics.height());
    QPixmap pixmap((size * m_spriteRatio).toSize() + QSize(1, 1));
    pixmap.setDevicePixelRatio(m_spriteRatio);
    pixmap.fill(m_spriteGround);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(m_set->font);
    painter.setPen(m_textColour);
    painter.drawText(QPointF(pad, metrics.ascent()), QString(c));
    painter.end();
    return *m_set->sprites.insert(c, pixmap);
}

qreal ValuePanel::spritePad() const {
    // Room on both sides for glyphs that reach past their advance. Opaque glyphs have none:
    // their margin would cover the neighbour's edge.
    return m_spriteGround.alpha() == 0 ? m_set->metrics.height() / 8 : 0;
}

void ValuePanel::changeEvent(QEvent *event) {
    if (event->type() == QEvent::FontChange)
        ++m_fontGeneration;
    QWidget::changeEvent(event);
}

void ValuePanel::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit pressed();
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void ValuePanel::focusInEvent(QFocusEvent *event) {
    update();
    QWidget::focusInEvent(event);
}

void ValuePanel::focusOutEvent(QFocusEvent *event) {
    update();
    QWidget::focusOutEvent(event);
}

void ValuePanel::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        emit pressed();
    QWidget::mousePressEvent(event);
}
