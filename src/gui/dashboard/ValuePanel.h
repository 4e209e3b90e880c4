#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QString>
#include <QWidget>

// A sunken panel showing one value in large text. The text shrinks to fit the panel, so a
// long value never spills; drawing is in logical coordinates and stays sharp on any screen.
class QFontMetricsF;
class QPainter;

class ValuePanel : public QWidget {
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
    void setAlignment(Qt::Alignment alignment);

signals:
    void pressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    // Large text is drawn from a pixmap per character: Qt draws glyphs that big as outlines,
    // which would cost more than everything else of a live-data reply.
    void drawLargeText(QPainter &painter, const QRectF &box, const QFont &font);
    const QPixmap &sprite(QChar c, const QFont &font, const QFontMetricsF &metrics);

    QString m_text;
    QHash<QChar, QPixmap> m_sprites;
    QFont m_spriteFont;
    QColor m_spriteColour;
    qreal m_spriteRatio = 0;
    QColor m_background = Qt::white;
    QColor m_textColour = Qt::black;
    bool m_filled = true;
    Qt::Alignment m_alignment = Qt::AlignCenter;
};
