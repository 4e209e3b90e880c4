#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// Hands QAccessible our interfaces: PaintedAccessible for widgets that implement
// AccessibleValue, ComboBoxAccessible for combo boxes. Interfaces are made on demand and owned
// by Qt's cache.
class AccessibleFactory {
public:
    static QAccessibleInterface *create(const QString &className, QObject *object);
    // Installs the factory once per process.
    static void install();
};
