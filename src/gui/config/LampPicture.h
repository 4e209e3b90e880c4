#pragma once

#include <QColor>
#include <QWidget>

// One lamp of a mimic: a filled disc inset by a quarter of the picture's size.
class LampPicture : public QWidget {
    Q_OBJECT
public:
    static constexpr int Size = 24;

    explicit LampPicture(QWidget *parent = nullptr);

    void setColour(const QColor &colour);
    QColor colour() const { return m_colour; }
    QSize sizeHint() const override { return {Size, Size}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour;
};
