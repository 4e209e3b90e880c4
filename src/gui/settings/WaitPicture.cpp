/*
 * Draws one frame per call on a fresh transparent pixmap; the caller animates it by passing
 * another spoke number.
 */
#include "WaitPicture.h"

#include "settings/MessagePoster.h"

#include <QColor>
#include <QLineF>
#include <QPainter>

QPixmap WaitPicture::draw(int side, int currentSpoke) {
    QPixmap picture(side, side);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(side / 2.0, side / 2.0);
    const auto spoke = [&](int i, const QColor &colour) {
        painter.setPen(QPen(colour, 2));
        QLineF line(centre, centre + QPointF(side / 2.0, 0));
        // QLineF angles run counter-clockwise, so subtracting goes clockwise from three o'clock:
        // spoke 5 lies at 288 degrees.
        line.setAngle(360.0 - 14.4 * i);
        painter.drawLine(line);
    };
    for (int i = 0; i < MessagePoster::SpokeCount; ++i)
        spoke(i, QColor(91, 247, 255));
    // Drawn last to cover the cyan line beneath.
    spoke(currentSpoke, Qt::red);
    return picture;
}
