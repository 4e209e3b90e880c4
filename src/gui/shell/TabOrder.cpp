#include "TabOrder.h"

#include <QEvent>
#include <QStackedWidget>
#include <QWidget>

#include <algorithm>

namespace {

bool takesTab(const QWidget *widget) {
    return (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy();
}

// Rows by their first top, then left to right in each row.
void sortForReading(QList<QWidget *> &widgets) {
    std::stable_sort(widgets.begin(), widgets.end(), [](const QWidget *a, const QWidget *b) {
        return a->geometry().top() < b->geometry().top();
    });
    auto row = widgets.begin();
    while (row != widgets.end()) {
        const int top = (*row)->geometry().top();
        auto end = std::find_if(row, widgets.end(), [top](const QWidget *w) {
            return w->geometry().top() - top >= TabOrder::RowTolerance;
        });
        std::stable_sort(row, end, [](const QWidget *a, const QWidget *b) {
            return a->geometry().left() < b->geometry().left();
        });
        row = end;
    }
}

void collect(QWidget *parent, QList<QWidget *> &order) {
    QList<QWidget *> children;
    for (QObject *object : parent->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (child && !child->isWindow())
            children << child;
    }
    sortForReading(children);
    // A control's own parts (a tab bar's scroll arrows) follow it; the parts that hand the
    // focus on (a spin box's field) stand for it.
    for (QWidget *child : std::as_const(children)) {
        if (takesTab(child))
            order << child;
        collect(child, order);
    }
}

} // namespace

TabOrder::TabOrder(QWidget *window)
    : QObject(window)
    , m_window(window) {
    window->installEventFilter(this);
}

void TabOrder::follow(QWidget *window) {
    new TabOrder(window);
}

bool TabOrder::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_window && event->type() == QEvent::Show)
        apply();
    return QObject::eventFilter(watched, event);
}

void TabOrder::apply() {
    // A new page (a tab, a section, a wizard step) is laid out where the old one stood.
    for (QStackedWidget *pages : m_window->findChildren<QStackedWidget *>())
        connect(pages, &QStackedWidget::currentChanged, this, &TabOrder::apply,
                Qt::UniqueConnection);
    chain(readingOrder(m_window));
}

QList<QWidget *> TabOrder::readingOrder(QWidget *root) {
    QList<QWidget *> order;
    collect(root, order);
    return order;
}

void TabOrder::chain(const QList<QWidget *> &controls) {
    for (qsizetype i = 1; i < controls.size(); ++i)
        QWidget::setTabOrder(controls.at(i - 1), controls.at(i));
}
