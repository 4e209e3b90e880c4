#include "AccessibleNames.h"

#include "TextApplier.h"
#include "settings/Language.h"

#include <QLabel>
#include <QWidget>

AccessibleNames::AccessibleNames(const Language &language)
    : m_language(language) {}

QString AccessibleNames::spoken(const QString &caption) {
    QString text = caption;
    // "&&" is a literal ampersand; a single one marks the mnemonic.
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text.simplified();
}

void AccessibleNames::apply(QWidget *root) const {
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    // Labels first, so that a key of the control's own wins over its label.
    for (QWidget *widget : std::as_const(widgets)) {
        const auto *label = qobject_cast<const QLabel *>(widget);
        if (label && label->buddy())
            label->buddy()->setAccessibleName(spoken(label->text()));
    }
    for (QWidget *widget : std::as_const(widgets)) {
        const QString key = widget->property(NameKeyProperty).toString();
        if (!key.isEmpty() && m_language.knows(key))
            widget->setAccessibleName(spoken(m_language.text(key)));
        const QString hint = TextApplier::hintOf(widget);
        if (!hint.isEmpty())
            widget->setAccessibleDescription(hint.simplified());
    }
}
