/*
 * Paints a lime scale that turns red at limeEnd(), with a blue mark at the load. setLoad() stores
 * the state that both the painting and the accessible value read; without a connection the mark is
 * left out and the value is empty.
 */
#include "LoadBarPicture.h"

#include "ValuePanel.h"
#include "dashboard/InjectorLoadBar.h"

#include <QPainter>

LoadBarPicture::LoadBarPicture(QWidget *parent)
    : QWidget(parent) {
    // Paints every pixel of itself: the parent need not be repainted under each new value.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void LoadBarPicture::setLoad(int percent, bool connected) {
    if (percent == m_load && connected == m_connected)
        return;
    m_load = percent;
    m_connected = connected;
    update();
}

void LoadBarPicture::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const int w = width();
    const int limeEnd = InjectorLoadBar::limeEnd(w);
    painter.fillRect(QRect(0, 0, limeEnd, height()), QColor(0, 255, 0));
    painter.fillRect(QRect(limeEnd, 0, w - limeEnd, height()), QColor(255, 0, 0));
    if (!m_connected)
        return;
    // The mark comes last so that it covers the scale. The load is not clamped in this class
    // before it reaches markCentre().
    const int centre = InjectorLoadBar::markCentre(w, m_load);
    painter.fillRect(
        QRect(centre - InjectorLoadBar::MarkWidth / 2, 0, InjectorLoadBar::MarkWidth, height()),
        QColor(0, 0, 255));
}

QString LoadBarPicture::accessibleCaption() const {
    return m_caption ? m_caption->text() : QString();
}

QString LoadBarPicture::accessibleValue() const {
    // A load of 40 reads "40 %": the second percent sign has no digit after it, so arg() leaves
    // it.
    return m_connected ? QStringLiteral("%1 %").arg(m_load) : QString();
}
