/*
 * Gives controls their accessible names in three passes over a widget tree, from the weakest
 * source to the strongest: group titles, then labels, then the control's own language key. Later
 * passes overwrite earlier ones, so their order decides which name stays. Nothing is remembered
 * between calls, so apply can be repeated whenever the texts change.
 */
#include "AccessibleNames.h"

#include "TextApplier.h"
#include "settings/Language.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

AccessibleNames::AccessibleNames(const Language &language)
    : m_language(language) {}

QString AccessibleNames::spoken(const QString &caption) {
    QString text = caption;
    // "&&" is a literal ampersand; a single one marks the mnemonic.
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    // With the pairs parked as \x01, each ampersand still here is a mnemonic: "R&&D &List" ends as
    // "R&D List".
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text.simplified();
}

QWidget *AccessibleNames::singleField(QWidget *group) {
    QWidget *field = nullptr;
    const auto children = group->findChildren<QWidget *>();
    for (QWidget *child : children) {
        // A combo box's pop-up is a window of its own, part of the combo box.
        if (child->window() != group->window() || qobject_cast<QAbstractButton *>(child) ||
            qobject_cast<QGroupBox *>(child) || !(child->focusPolicy() & Qt::TabFocus))
            continue;
        // findChildren lists a parent before its descendants, so an inner part of the field, such
        // as a spin box's line edit, is passed over. A second, separate field means the title
        // cannot name just one.
        if (field && !field->isAncestorOf(child))
            return nullptr;
        if (!field)
            field = child;
    }
    return field;
}

void AccessibleNames::nameByLabels(QWidget *root) {
    const auto widgets = root->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        const auto *label = qobject_cast<const QLabel *>(widget);
        if (label && label->buddy())
            label->buddy()->setAccessibleName(spoken(label->text()));
        const QStringList labels = widget->property(LabelsProperty).toStringList();
        if (labels.isEmpty())
            continue;
        QStringList parts;
        for (const QString &name : labels) {
            // A label name not found below root is skipped; if none is found, the accessible name
            // becomes empty.
            if (const auto *caption = root->findChild<QLabel *>(name))
                parts << spoken(caption->text());
        }
        widget->setAccessibleName(parts.join(QLatin1Char(' ')));
    }
}

void AccessibleNames::apply(QWidget *root) const {
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    // findChildren leaves out root itself, which may carry a key or hint too.
    widgets.prepend(root);
    // A group around a single field captions it: the title names it.
    for (QWidget *widget : std::as_const(widgets)) {
        if (auto *group = qobject_cast<QGroupBox *>(widget)) {
            if (QWidget *field = singleField(group))
                field->setAccessibleName(spoken(group->title()));
        }
    }
    // Then labels, so that a key of the control's own wins over its label.
    nameByLabels(root);
    for (QWidget *widget : std::as_const(widgets)) {
        const QString key = widget->property(NameKeyProperty).toString();
        // A key the language does not know keeps the name from the earlier passes.
        if (!key.isEmpty() && m_language.knows(key))
            widget->setAccessibleName(spoken(m_language.text(key)));
        const QString hint = TextApplier::hintOf(widget);
        if (!hint.isEmpty())
            widget->setAccessibleDescription(hint.simplified());
    }
}
