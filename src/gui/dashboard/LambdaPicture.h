#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include "shell/AccessibleValue.h"

class LambdaHistory;

// Draws a lambda history. The history is kept in the picture's design coordinates; the
// drawing is scaled to the widget, so it stays smooth at any size.
class LambdaPicture : public QWidget, public AccessibleValue {
    Q_OBJECT
public:
    explicit LambdaPicture(QWidget *parent = nullptr);

    void setHistory(const LambdaHistory *history);
    void setBackground(const QColor &colour);
    // The panels or labels that caption the picture and show the value it draws; without a
    // caption the picture is named by its accessible name.
    void setCaptionAndValue(const QWidget *caption, const QWidget *value);
    QString accessibleCaption() const override;
    QString accessibleValue() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // What a caption or value widget shows.
    static QString shownText(const QWidget *widget);

    const LambdaHistory *m_history = nullptr;
    QColor m_background;
    QPointer<const QWidget> m_caption;
    QPointer<const QWidget> m_value;
};
