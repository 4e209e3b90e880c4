#pragma once

#include <QAccessibleWidget>

class QComboBox;

// A combo box as a screen reader should hear it: its caption (accessible name, bound label or
// group title) as the name and the current choice as the value. Qt's own interface reports
// the choice as the name on Linux, so "1:1" or "No" would be all a user hears.
class ComboBoxAccessible : public QAccessibleWidget {
public:
    explicit ComboBoxAccessible(QComboBox *combo);

    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

private:
    QComboBox *combo() const;
};
