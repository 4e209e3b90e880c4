/*
 * Fills a tab sheet with the colour the style gives the middle of a tab frame, and finds the sheet
 * a widget sits on. paintEvent and pageColour both take the colour from paneColour, which samples
 * it once and keeps it until changeEvent drops it on a style or palette change. Page keys count as
 * unused unless a subclass overrides the handlers.
 */
#include "TabPage.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabWidget>

TabPage::TabPage(KestroSession &session, const QString &objectName, QWidget *parent)
    : QWidget(parent)
    , session_(session) {
    setObjectName(objectName);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The nearest page at or above w decides. isHidden() is also true for a widget not shown yet, so
// the explicit attribute is needed to tell a page that was put away.
bool TabPage::isOnHiddenPage(const QWidget *w) {
    for (; w; w = w->parentWidget()) {
        if (qobject_cast<const TabPage *>(w))
            return w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->isHidden();
    }
    return false;
}

void TabPage::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), paneColour());
}

void TabPage::changeEvent(QEvent *event) {
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
        m_pane = QColor();
    QWidget::changeEvent(event);
}

QColor TabPage::pageColour(const QWidget *w) {
    for (const QWidget *p = w; p; p = p->parentWidget()) {
        if (auto *page = qobject_cast<const TabPage *>(p))
            return page->paneColour();
    }
    return w ? w->palette().color(QPalette::Window) : QColor();
}

QColor TabPage::paneColour() const {
    if (m_pane.isValid())
        return m_pane;
    // The middle of a tab frame as the style draws it: styles lighten or shade the window
    // colour there, each in its own way.
    constexpr int Side = 64;
    QStyleOptionTabWidgetFrame option;
    option.initFrom(this);
    option.rect = QRect(0, 0, Side, Side);
    QImage frame(Side, Side, QImage::Format_RGB32);
    // A style that draws just the border leaves the middle as it is, so the window colour must be
    // there first.
    frame.fill(palette().color(QPalette::Window));
    QPainter painter(&frame);
    const QWidget *tabs = parentWidget();
    while (tabs && !qobject_cast<const QTabWidget *>(tabs))
        tabs = tabs->parentWidget();
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &painter, tabs ? tabs : this);
    painter.end();
    m_pane = frame.pixelColor(Side / 2, Side / 2);
    return m_pane;
}

bool TabPage::pageKeyPressed(QKeyEvent *) {
    return false;
}

bool TabPage::pageKeyReleased(QKeyEvent *) {
    return false;
}
