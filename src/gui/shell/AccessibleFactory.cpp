/*
 * Picks an accessibility interface for a widget by its type, testing for a painted value before a
 * combo box.
 */
#include "AccessibleFactory.h"

#include "AccessibleValue.h"
#include "ComboBoxAccessible.h"
#include "PaintedAccessible.h"

#include <QAccessible>
#include <QComboBox>

QAccessibleInterface *AccessibleFactory::create(const QString &, QObject *object) {
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    // AccessibleValue is not a QObject, so qobject_cast could not find it.
    if (const auto *source = dynamic_cast<const AccessibleValue *>(widget))
        return new PaintedAccessible(widget, *source);
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        return new ComboBoxAccessible(combo);
    // Null lets Qt go on to other factories.
    return nullptr;
}

void AccessibleFactory::install() {
    static const bool installed = [] {
        QAccessible::installFactory(&AccessibleFactory::create);
        return true;
    }();
    Q_UNUSED(installed);
}
