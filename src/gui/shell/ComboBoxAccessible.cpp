/*
 * Presents a combo box with its current choice as the value and its parts as children. childCount,
 * child and indexOfChild must keep to one numbering, 0 for the list view and 1 for the line edit,
 * or a client would land on the wrong part. Other queries go to the base class.
 */
#include "ComboBoxAccessible.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

ComboBoxAccessible::ComboBoxAccessible(QComboBox *combo)
    : QAccessibleWidget(combo, QAccessible::ComboBox) {}

QComboBox *ComboBoxAccessible::combo() const {
    // The cast holds because the constructor accepts nothing but a QComboBox.
    return static_cast<QComboBox *>(widget());
}

QString ComboBoxAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Value)
        return combo()->isEditable() ? combo()->lineEdit()->text() : combo()->currentText();
    return QAccessibleWidget::text(t);
}

// The pop-up list first (it holds the choices), then the text field of an editable box.
int ComboBoxAccessible::childCount() const {
    return combo()->isEditable() && combo()->lineEdit() ? 2 : 1;
}

QAccessibleInterface *ComboBoxAccessible::child(int index) const {
    if (index == 0)
        return QAccessible::queryAccessibleInterface(combo()->view());
    if (index == 1 && combo()->isEditable())
        return QAccessible::queryAccessibleInterface(combo()->lineEdit());
    return nullptr;
}

int ComboBoxAccessible::indexOfChild(const QAccessibleInterface *child) const {
    if (!child)
        return -1;
    if (child->object() == combo()->view())
        return 0;
    if (combo()->isEditable() && child->object() == combo()->lineEdit())
        return 1;
    // Not one of the two direct children.
    return -1;
}

QStringList ComboBoxAccessible::actionNames() const {
    return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
}

void ComboBoxAccessible::doAction(const QString &actionName) {
    // Press opens the list too, so both action names have the same effect.
    if (actionName == showMenuAction() || actionName == pressAction())
        combo()->showPopup();
    else
        QAccessibleWidget::doAction(actionName);
}
