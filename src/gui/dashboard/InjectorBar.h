#pragma once

#include <QColor>
#include <QWidget>

// A horizontal bar of an injection time against its range.
class InjectorBar : public QWidget {
    Q_OBJECT
public:
    InjectorBar(int maximum, const QColor &colour, QWidget *parent = nullptr);

    int value() const { return m_value; }
    int maximum() const { return m_maximum; }
    void setValue(int value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int filledWidth(int value) const;

    int m_maximum;
    QColor m_colour;
    int m_value = 0;
};
