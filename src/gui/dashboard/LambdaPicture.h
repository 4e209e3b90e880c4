#pragma once

#include <QColor>
#include <QWidget>

class LambdaHistory;

// Draws a lambda history. The history is kept in the picture's design coordinates; the
// drawing is scaled to the widget, so it stays smooth at any size.
class LambdaPicture : public QWidget {
    Q_OBJECT
public:
    explicit LambdaPicture(QWidget *parent = nullptr);

    void setHistory(const LambdaHistory *history);
    void setBackground(const QColor &colour);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const LambdaHistory *m_history = nullptr;
    QColor m_background;
};
