/*
 * Draws a level as a horizontal green line with an arrow head at its left end; setLevel() only
 * stores the numbers, and paintEvent() turns them into a position.
 */
#include "LevelPicture.h"

#include "dashboard/DashboardColours.h"

#include <QPainter>

namespace {
constexpr int LineWidth = 3;
constexpr int ArrowX = 9;
constexpr int ArrowHalf = 3;
} // namespace

LevelPicture::LevelPicture(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("Image_CFG_Level_Sensor_Current"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void LevelPicture::setLevel(int value, int fullScale, bool shown) {
    if (value == m_value && fullScale == m_fullScale && shown == m_shown)
        return;
    m_value = value;
    m_fullScale = fullScale;
    m_shown = shown;
    update();
}

void LevelPicture::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // WA_OpaquePaintEvent stops Qt from clearing the widget first, so without this fill the old
    // line would remain.
    painter.fillRect(rect(), DashboardColours::buttonFace());
    if (!m_shown || m_fullScale == 0)
        return;
    // Level 64 of 256 in a picture 40 high gives y = 10, counted from the top. The product is
    // taken in 64 bits so that a large level cannot overflow it.
    const int y = int(qint64(height()) * qBound(0, m_value, m_fullScale) / m_fullScale);
    painter.setPen(QPen(QColor(0, 255, 0), LineWidth));
    painter.drawLine(0, y, width(), y);
    painter.drawLine(0, y, ArrowX, y - ArrowHalf);
    painter.drawLine(0, y, ArrowX, y + ArrowHalf);
}
