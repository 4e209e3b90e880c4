/*
 * Answers name and value queries from the widget's AccessibleValue side and leaves the rest to Qt.
 */
#include "PaintedAccessible.h"

#include "AccessibleValue.h"

#include <QWidget>

// source is held by reference; the factory passes the widget itself as source.
PaintedAccessible::PaintedAccessible(QWidget *widget, const AccessibleValue &source)
    : QAccessibleWidget(widget, QAccessible::StaticText)
    , m_source(source) {}

QString PaintedAccessible::text(QAccessible::Text t) const {
    switch (t) {
    case QAccessible::Name: {
        const QString own = widget()->accessibleName();
        return own.isEmpty() ? m_source.accessibleCaption() : own;
    }
    case QAccessible::Value:
        return m_source.accessibleValue();
    default:
        return QAccessibleWidget::text(t);
    }
}
