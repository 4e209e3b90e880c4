#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// A sunken panel showing one value in large text. The text shrinks to fit the panel, so a
// long value never spills; drawing is in logical coordinates and stays sharp on any screen.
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
    QString m_text;
    QColor m_background = Qt::white;
    QColor m_textColour = Qt::black;
    bool m_filled = true;
    Qt::Alignment m_alignment = Qt::AlignCenter;
};
