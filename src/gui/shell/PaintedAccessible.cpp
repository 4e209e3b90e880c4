#include "PaintedAccessible.h"

#include "AccessibleValue.h"

#include <QWidget>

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

QAccessibleInterface *PaintedAccessible::create(const QString &, QObject *object) {
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    if (const auto *source = dynamic_cast<const AccessibleValue *>(widget))
        return new PaintedAccessible(widget, *source);
    return nullptr;
}

void PaintedAccessible::install() {
    static const bool installed = [] {
        QAccessible::installFactory(&PaintedAccessible::create);
        return true;
    }();
    Q_UNUSED(installed);
}
