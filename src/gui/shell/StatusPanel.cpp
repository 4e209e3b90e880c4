/*
 * Paints a status label with optional colours of its own, using the palette when none are set.
 * setColours stores the pair and schedules a repaint, and paintEvent reads it back through the two
 * colour getters. The static colour() also takes plain labels, which it colours through their
 * palette.
 */
#include "StatusPanel.h"

#include <QMouseEvent>
#include <QPainter>

StatusPanel::StatusPanel(const QString &objectName, const QString &caption, QWidget *parent)
    : QLabel(caption, parent) {
    setObjectName(objectName);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    // It covers itself: a new colour never repaints the window under it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumHeight(22);
}

void StatusPanel::setColours(const std::optional<PanelColours> &colours) {
    // Setting the same colours again costs no repaint.
    if (colours == m_colours)
        return;
    m_colours = colours;
    update();
}

QColor StatusPanel::background() const {
    return m_colours ? QColor::fromRgb(m_colours->background) : palette().color(QPalette::Window);
}

QColor StatusPanel::textColour() const {
    return m_colours ? QColor::fromRgb(m_colours->text) : palette().color(QPalette::WindowText);
}

void StatusPanel::colour(QLabel *panel, const std::optional<PanelColours> &colours) {
    if (!panel)
        return;
    if (auto *status = qobject_cast<StatusPanel *>(panel)) {
        status->setColours(colours);
        return;
    }
    // Starting from the parent's palette means that passing no colours removes an earlier
    // override.
    QPalette palette = panel->parentWidget() ? panel->parentWidget()->palette() : QPalette();
    if (colours) {
        palette.setColor(QPalette::Window, QColor::fromRgb(colours->background));
        palette.setColor(QPalette::WindowText, QColor::fromRgb(colours->text));
    }
    if (palette != panel->palette())
        panel->setPalette(palette);
    // A plain QLabel does not fill its background with the Window colour unless this is on.
    if (!panel->autoFillBackground())
        panel->setAutoFillBackground(true);
}

void StatusPanel::paintEvent(QPaintEvent *) {
    // The sunken one-pixel edge as filled strips: cheaper than a styled frame.
    QPainter painter(this);
    const QPalette &look = palette();
    const int w = width();
    const int h = height();
    // The whole area must be filled, since the opaque attribute stops Qt from clearing it first.
    painter.fillRect(rect(), background());
    const QColor shade = look.color(QPalette::Dark);
    const QColor light = look.color(QPalette::Light);
    painter.fillRect(0, 0, w, 1, shade);
    painter.fillRect(0, 0, 1, h, shade);
    painter.fillRect(0, h - 1, w, 1, light);
    // Starting at y = 1 keeps the top right corner dark.
    painter.fillRect(w - 1, 1, 1, h - 1, light);
    if (text().isEmpty())
        return;
    painter.setPen(textColour());
    painter.drawText(contentsRect(), int(alignment()), text());
}

void StatusPanel::mousePressEvent(QMouseEvent *event) {
    // The base class handles the press first; the signal follows for any mouse button.
    QLabel::mousePressEvent(event);
    emit pressed();
}
