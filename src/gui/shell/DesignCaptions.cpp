/*
 * Finds widgets by object name and writes each caption to the property that the widget's type
 * displays, with the window title as the last resort.
 */
#include "DesignCaptions.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

void DesignCaptions::setCaption(QWidget *widget, const QString &caption) {
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        button->setText(caption);
    else if (auto *label = qobject_cast<QLabel *>(widget))
        label->setText(caption);
    else if (auto *group = qobject_cast<QGroupBox *>(widget))
        group->setTitle(caption);
    else if (auto *edit = qobject_cast<QLineEdit *>(widget))
        edit->setText(caption);
    else
        widget->setWindowTitle(caption);
    // A tab sheet's caption is its tab's text.
    for (QWidget *p = widget->parentWidget(); p; p = p->parentWidget()) {
        // The walk passes the tab widget's inner containers and stops at the nearest QTabWidget.
        // indexOf gives -1 unless the widget is itself a page, so captioning a button inside a
        // page leaves the tab's text alone.
        if (auto *tabs = qobject_cast<QTabWidget *>(p)) {
            const int index = tabs->indexOf(widget);
            if (index >= 0)
                tabs->setTabText(index, caption);
            break;
        }
    }
}

void DesignCaptions::apply(QWidget *root, std::initializer_list<Caption> captions) {
    for (const auto &[name, caption] : captions) {
        // root is tested separately because findChild searches only its descendants.
        QWidget *widget = root->objectName() == QLatin1String(name)
                              ? root
                              : root->findChild<QWidget *>(QLatin1String(name));
        if (widget)
            setCaption(widget, QString::fromUtf8(caption));
    }
}
