#pragma once

#include <QAccessibleWidget>

class AccessibleValue;

// The accessible side of a painted widget: its caption as the name (unless the widget has an
// accessible name of its own) and what it shows as the value, read on demand.
class PaintedAccessible : public QAccessibleWidget {
public:
    PaintedAccessible(QWidget *widget, const AccessibleValue &source);

    QString text(QAccessible::Text t) const override;

private:
    const AccessibleValue &m_source;
};
