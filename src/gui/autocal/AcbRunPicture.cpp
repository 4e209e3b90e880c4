/*
 * Paints the latest compares of a run as paired bars, with a mark and a step number below each
 * pair. recordsChanged asks for a repaint and paintEvent() reads the records anew, so the widget
 * holds no copy of them. The largest average among the shown records sets the scale; grid, columns
 * and base line are then drawn in a fixed 400 by 160 space that the painter stretches to the
 * widget.
 */
#include "autocal/AcbRunPicture.h"
#include "settings/AccessibleNames.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

const QColor PetrolColour(40, 90, 200);
const QColor GasColour(230, 130, 20);
const QColor AcceptedColour(30, 160, 60);
const QColor BlockedColour(200, 30, 30);
constexpr int Top = 8;
constexpr int BarsBottom = 120;
constexpr int Left = 30;

} // namespace

// The run is kept by reference and must outlive this widget.
AcbRunPicture::AcbRunPicture(const AutoCalibration &run, QWidget *parent)
    : QWidget(parent)
    , m_run(run) {
    setObjectName(QStringLiteral("Image_ACB_Run"));
    setProperty(AccessibleNames::NameKeyProperty, QStringLiteral("Image_ACB_Run_Name"));
    setMinimumSize(DesignWidth / 2, DesignHeight / 2);
    connect(&run, &AutoCalibration::recordsChanged, this, qOverload<>(&QWidget::update));
}

void AcbRunPicture::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    // The axes scale separately, so proportions follow the widget's shape. The background is
    // filled before this, while units are still widget pixels.
    p.scale(width() / double(DesignWidth), height() / double(DesignHeight));

    const QVector<AutoCalibration::Record> &all = m_run.records();
    const int first = std::max(0, int(all.size()) - MaxColumns);
    // Starting at 1 keeps the scale above zero with no records or all-zero averages: it becomes
    // 1000 us. A largest average of 4200 gives 5000.
    int top = 1;
    for (int i = first; i < all.size(); ++i)
        top = std::max({top, all[i].petrolAverage, all[i].gasAverage});
    // A round scale above the largest average, in whole ms.
    const int scaleUs = (top / 1000 + 1) * 1000;

    p.setPen(QPen(Qt::lightGray, 0.5));
    QFont font = p.font();
    font.setPixelSize(8);
    p.setFont(font);
    for (int ms = 0; ms <= scaleUs / 1000; ++ms) {
        const double y = BarsBottom - double(ms * 1000) / scaleUs * (BarsBottom - Top);
        p.drawLine(QPointF(Left, y), QPointF(DesignWidth - 4, y));
        p.setPen(Qt::darkGray);
        p.drawText(QRectF(0, y - 5, Left - 3, 10), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(ms));
        p.setPen(QPen(Qt::lightGray, 0.5));
    }

    // A column is 366 / 24 = 15.25 units wide: a tenth is left free, two bars take 0.35 each and a
    // fifth remains on the right.
    const double column = double(DesignWidth - Left - 4) / MaxColumns;
    const double bar = column * 0.35;
    for (int i = first; i < all.size(); ++i) {
        const AutoCalibration::Record &r = all[i];
        const double x = Left + (i - first) * column + column * 0.1;
        const auto height = [&](int us) { return double(us) / scaleUs * (BarsBottom - Top); };
        p.fillRect(QRectF(x, BarsBottom - height(r.petrolAverage), bar, height(r.petrolAverage)),
                   PetrolColour);
        p.fillRect(QRectF(x + bar, BarsBottom - height(r.gasAverage), bar, height(r.gasAverage)),
                   GasColour);
        // The factor change: an arrow up or down, a tick when accepted, a cross when blocked.
        const QPointF c(x + bar, BarsBottom + 14);
        QPainterPath mark;
        QColor colour = AcceptedColour;
        // Tested first, so a blocked record shows the cross even when its factorChange is not 0.
        if (r.exhausted) {
            colour = BlockedColour;
            mark.moveTo(c + QPointF(-4, -4));
            mark.lineTo(c + QPointF(4, 4));
            mark.moveTo(c + QPointF(4, -4));
            mark.lineTo(c + QPointF(-4, 4));
        } else if (r.factorChange != 0) {
            colour = r.factorChange > 0 ? GasColour : PetrolColour;
            // y grows downwards: a positive change gives d = -6, so the shaft runs from +6 to -6
            // and the barbs start at -3, pointing up.
            const double d = r.factorChange > 0 ? -6 : 6;
            mark.moveTo(c + QPointF(0, -d));
            mark.lineTo(c + QPointF(0, d));
            mark.moveTo(c + QPointF(-3, d / 2));
            mark.lineTo(c + QPointF(0, d));
            mark.lineTo(c + QPointF(3, d / 2));
        } else {
            mark.moveTo(c + QPointF(-4, 0));
            mark.lineTo(c + QPointF(-1, 4));
            mark.lineTo(c + QPointF(5, -4));
        }
        p.setPen(QPen(colour, 1.5));
        p.drawPath(mark);
        p.setPen(Qt::black);
        p.drawText(QRectF(x - 2, BarsBottom + 24, column, 10), Qt::AlignCenter,
                   QString::number(r.step));
    }
    p.setPen(QPen(Qt::black, 0.8));
    p.drawLine(QPointF(Left, BarsBottom), QPointF(DesignWidth - 4, BarsBottom));
}
