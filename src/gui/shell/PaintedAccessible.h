#pragma once

#include <QAccessibleWidget>

class AccessibleValue;

// The accessible side of a painted widget: its caption as the name (unless the widget has an
// accessible name of its own) and what it shows as the value, read on demand.
class PaintedAccessible : public QAccessibleWidget {
public:
    PaintedAccessible(QWidget *widget, const AccessibleValue &source);

    QString text(QAccessible::Text t) const override;

    // The factory for QAccessible: an interface for widgets that implement AccessibleValue.
    static QAccessibleInterface *create(const QString &className, QObject *object);
    // Installs the factory once per process.
    static void install();

private:
    const AccessibleValue &m_source;
};
