/*
 * Paints the logo in layers, disc, ring and then flame, each covering what lies beneath it.
 */
#include "EditionLogo.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

QPixmap EditionLogo::picture(int size, qreal devicePixelRatio) {
    // Sized in device pixels: size 21 at ratio 2 gives 42 x 42, while the painter still works in
    // 21 logical units.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's content is undefined, and the corners outside the disc are never painted.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 100 x 100 design square.
    p.scale(size / 100.0, size / 100.0);

    QRadialGradient disc(QPointF(38, 32), 70);
    disc.setColorAt(0, QColor(70, 150, 235));
    disc.setColorAt(1, QColor(10, 45, 120));
    p.setPen(QPen(QColor(5, 25, 70), 3));
    p.setBrush(disc);
    // The pen straddles the outline, so the disc spans 1.5 to 98.5 and is not clipped.
    p.drawEllipse(QRectF(3, 3, 94, 94));

    // The "Q": a white ring with its tail to the lower right.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 11, Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(QRectF(24, 24, 46, 46));
    p.drawLine(QPointF(58, 60), QPointF(76, 78));

    // The flame inside the ring.
    QPainterPath flame;
    flame.moveTo(47, 30);
    flame.cubicTo(60, 42, 60, 52, 56, 58);
    flame.cubicTo(53, 63, 41, 63, 38, 58);
    flame.cubicTo(34, 51, 40, 44, 43, 40);
    flame.cubicTo(44, 46, 46, 47, 48, 47);
    flame.cubicTo(49, 41, 49, 36, 47, 30);
    QLinearGradient fire(QPointF(47, 30), QPointF(47, 62));
    fire.setColorAt(0, QColor(255, 230, 90));
    fire.setColorAt(1, QColor(245, 110, 20));
    // Otherwise the wide white pen would outline the flame.
    p.setPen(Qt::NoPen);
    p.setBrush(fire);
    p.drawPath(flame);
    return pixmap;
}
