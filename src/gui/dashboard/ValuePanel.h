#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include "shell/AccessibleValue.h"

#include <optional>

// A sunken panel showing one value in large text. The text shrinks to fit the panel, so a
// long value never spills; drawing is in logical coordinates and stays sharp on any screen.
class QPainter;

class ValuePanel : public QWidget, public AccessibleValue {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    explicit ValuePanel(QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QColor background() const { return m_background; }
    void setBackground(const QColor &colour);
    QColor textColour() const { return m_textColour; }
    void setTextColour(const QColor &colour);
    // Without a background the panel is only its text (a label over a coloured parent).
    void setFilled(bool filled);
    // An unfilled panel on a tab page may take the page's colour as its background: it then
    // covers itself, and a new value repaints the panel alone, not the page under it.
    void setPageGround(bool on);
    void setAlignment(Qt::Alignment alignment);
    // The panels whose texts caption this one (read together); a panel without any is a
    // caption itself, or a value that says what it is.
    void setCaptions(const QList<const ValuePanel *> &captions);
    QString accessibleCaption() const override;
    QString accessibleValue() const override;

signals:
    // A left click; with the keyboard focus (a panel that opens something takes it), Space
    // or Enter as well.
    void pressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // What a layout depends on besides the text.
    struct Frame {
        QSize size;
        qreal ratio = 0;
        int fontGeneration = 0;
        Qt::Alignment alignment;
        bool filled = false;
        bool operator==(const Frame &) const = default;
    };
    // Where a text's glyphs land: the fitted size (point size x 4), each glyph's corner and
    // the pixels its sprite covers.
    struct TextLayout {
        Frame frame;
        int sizeKey = 0;
        QList<QPointF> places;
        QList<QRect> boxes;
    };

    Frame currentFrame() const;
    QRectF textBox() const;
    // The point size (x 4) at which text fits the text box.
    int fittedSizeKey(const QString &text);
    TextLayout layOut(const QString &text);
    // The layout of the current text, worked out once per text and frame.
    const TextLayout &currentLayout();
    // The glyphs that differ from what the last paint showed; none when the whole panel must
    // be repainted.
    std::optional<QRect> glyphsChangedSincePaint();

    // Text is drawn from a pixmap per character and measured by cached advances: the values
    // change on every live-data reply, and shaping and rasterising the text each time (large
    // glyphs even as outlines) would cost more than everything else of the reply.
    void useSpriteSet(int sizeKey);
    qreal advance(QChar c);
    const QPixmap &sprite(QChar c);
    qreal spritePad() const;

    QString m_text;
    QList<QPointer<const ValuePanel>> m_captions;
    std::optional<TextLayout> m_layout;
    // The text and layout of the last paint, so that a new value repaints only the glyphs it
    // changes.
    QString m_shownText;
    std::optional<TextLayout> m_shown;
    int m_fontGeneration = 0;
    int m_baseGeneration = -1;
    QFont m_baseFont;
    QFontMetricsF m_baseMetrics{QFont()};
    QHash<QChar, qreal> m_baseAdvances;
    // The glyphs of one text size.
    struct SpriteSet {
        QFont font;
        QFontMetricsF metrics;
        QHash<QChar, QPixmap> sprites;
        QHash<QChar, qreal> advances;
    };
    QHash<int, SpriteSet> m_sets; // by point size x 4
    SpriteSet *m_set = nullptr;   // the one in use while painting
    QColor m_spriteColour;
    QColor m_spriteGround; // what the glyphs are drawn on: the background or nothing
    qreal m_spriteRatio = 0;
    QColor m_background = Qt::white;
    QColor m_textColour = Qt::black;
    bool m_filled = true;
    bool m_pageGround = false;
    Qt::Alignment m_alignment = Qt::AlignCenter;
};
