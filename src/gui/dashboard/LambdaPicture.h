#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include "shell/AccessibleValue.h"

class ValuePanel;

class LambdaHistory;

// Draws a lambda history. The history is kept in the picture's design coordinates; the
// drawing is scaled to the widget, so it stays smooth at any size.
class LambdaPicture : public QWidget, public AccessibleValue {
    Q_OBJECT
public:
    explicit LambdaPicture(QWidget *parent = nullptr);

    void setHistory(const LambdaHistory *history);
    void setBackground(const QColor &colour);
    // The panels that caption the picture and show the value it draws.
    void setCaptionAndValue(const ValuePanel *caption, const ValuePanel *value);
    QString accessibleCaption() const override;
    QString accessibleValue() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const LambdaHistory *m_history = nullptr;
    QColor m_background;
    QPointer<const ValuePanel> m_caption;
    QPointer<const ValuePanel> m_value;
};
