#pragma once

#include "shell/AccessibleValue.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class ValuePanel;

// A horizontal bar of an injection time against its range.
class InjectorBar : public QWidget, public AccessibleValue {
    Q_OBJECT
public:
    InjectorBar(int maximum, const QColor &colour, QWidget *parent = nullptr);

    int value() const { return m_value; }
    int maximum() const { return m_maximum; }
    void setValue(int value);
    // Said as "<caption> <cylinder>", with the time the value panel shows.
    void setCaptionAndValue(const ValuePanel *caption, int cylinder, const ValuePanel *value);
    QString accessibleCaption() const override;
    QString accessibleValue() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int filledWidth(int value) const;

    int m_maximum;
    QColor m_colour;
    int m_value = 0;
    QPointer<const ValuePanel> m_caption;
    int m_cylinder = 0;
    QPointer<const ValuePanel> m_valuePanel;
};
