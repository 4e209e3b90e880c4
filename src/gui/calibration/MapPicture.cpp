/*
 * Paints the calibration curve and its markers over a cached frame and grid, and feeds the mouse
 * to the channel's MapEditor. Shapes are laid out in design pixels and scaled to the widget, while
 * mouse positions go the opposite way, from widget to design to map units. Signals from the model,
 * the editor and the channel only schedule repaints. The painting itself happens in paintEvent,
 * which rebuilds the pixmap first if it is stale and then notes where it drew the live marker, so
 * that onLive can repaint that spot later.
 */
#include "MapPicture.h"

#include "calibration/MapGeometry.h"
#include "session/CalibrationChannel.h"
#include "settings/AccessibleNames.h"
#include "settings/Language.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

const QColor MoneyGreen(192, 220, 192);
const QColor BandGreen(105, 252, 189);
const QColor Golden(248, 223, 3);
const QColor Fuchsia(255, 0, 255);
// The white ring has radius 7 and a pen of 2, so it reaches 8 from the centre; 9 leaves one pixel
// to spare. A larger marker in paintEvent needs a larger value here, or moving it leaves traces.
constexpr int LiveRadius = 9; // design pixels around the live marker, pen included

using G = MapGeometry;

// Design position of point k, which must lie in 0 to Points - 1 because the arrays are indexed
// without a check.
QPoint plot(const CalibrationMap &map, int k) {
    return {G::PlotLeft + G::X(map.Petrol_Point[size_t(k)]),
            G::PlotTop + G::Y(map.Factor_Point[size_t(k)])};
}

// The pen is centred on the outline, so the disc reaches radius + pen / 2: radius 2 with pen 12
// gives 8.
void dot(QPainter &p, const QPoint &at, const QColor &colour, qreal radius, qreal pen) {
    p.setPen(QPen(colour, pen));
    p.setBrush(colour);
    p.drawEllipse(QPointF(at), radius, radius);
}

// Without a brush the inside stays as it was, so a dot or the curve shows through.
void ring(QPainter &p, const QPoint &at, const QColor &colour, qreal radius, qreal pen) {
    p.setPen(QPen(colour, pen));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(at), radius, radius);
}

} // namespace

MapPicture::MapPicture(CalibrationChannel &channel, const Language &language, QWidget *parent)
    : QWidget(parent)
    , m_channel(channel)
    , m_language(language) {
    setObjectName(QStringLiteral("Image_CLB"));
    setProperty(AccessibleNames::NameKeyProperty, QStringLiteral("Image_CLB_Name"));
    // Moves must arrive with no button held too, since press() carries no position of its own.
    setMouseTracking(true);
    // Qt does not clear the background first, so paintEvent has to cover the whole exposed area;
    // the cached pixmap does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(271, 180);
    CalibrationMapModel &model = channel.map();
    // The map is drawn over the cached frame: a change repaints without re-rendering the cache.
    connect(&model, &CalibrationMapModel::changed, this, qOverload<>(&QWidget::update));
    connect(&model, &CalibrationMapModel::kneeChanged, this, qOverload<>(&QWidget::update));
    connect(&channel.editor(), &MapEditor::selectionChanged, this, &MapPicture::followSelection);
    connect(&channel, &CalibrationChannel::liveChanged, this, &MapPicture::onLive);
}

// The grid is part of the cache, so a real change forces a new render; setting the same value
// again costs nothing.
void MapPicture::setGridVisible(bool on) {
    if (on == m_grid)
        return;
    m_grid = on;
    invalidate();
}

// Both steps are needed: the flag makes the next paint rebuild the cache, and update() makes that
// paint happen.
void MapPicture::invalidate() {
    m_dirty = true;
    update();
}

// A negative index means no selection. The whole widget repaints, because the blue range frame can
// span most of the plot.
void MapPicture::followSelection() {
    const int selected = m_channel.editor().Selected_Point();
    if (selected < 0)
        unsetCursor();
    else if (selected == CalibrationMap::First)
        setCursor(Qt::SizeVerCursor);
    else if (selected == CalibrationMap::Last)
        setCursor(Qt::SplitVCursor);
    else
        setCursor(Qt::SizeAllCursor);
    setToolTip(selected < 0 ? QString() : QStringLiteral("%1 point").arg(selected));
    update();
}

// The result is truncated to a whole pixel: in a widget 271 wide, x 100 becomes 100 * 542 / 271 =
// 200. The lower limit of 1 avoids dividing by zero in an empty widget.
QPoint MapPicture::toDesign(const QPointF &widget) const {
    return {int(widget.x() * G::DesignWidth / std::max(1, width())),
            int(widget.y() * G::DesignHeight / std::max(1, height()))};
}

// Aims at the middle of the design pixel so that toDesign finds it again when the picture is
// enlarged. At width 813, 201 becomes 201.5 * 1.5 = 302, which maps back to 201; without the half
// it would be 301 and map back to 200.
QPoint MapPicture::toWidget(const QPoint &design) const {
    return {int((design.x() + 0.5) * width() / G::DesignWidth),
            int((design.y() + 0.5) * height() / G::DesignHeight)};
}

QPoint MapPicture::widgetPointOf(int t, int f) const {
    return toWidget({G::PlotLeft + G::X(t), G::PlotTop + G::Y(f)});
}

// A reading outside the map is held at the nearest edge, so the marker stays on the plot.
QPoint MapPicture::livePoint() const {
    const QPoint live = m_channel.livePoint();
    const int t = std::clamp(live.x(), 0, CalibrationMap::PetrolRange);
    const int f = std::clamp(live.y(), 0, CalibrationMap::FactorRange);
    return {G::PlotLeft + G::X(t), G::PlotTop + G::Y(f)};
}

// Width and height scale separately. The rectangle is rounded outwards and widened by 2 pixels for
// the soft edge of antialiasing: at scale 1 the square is 18 + 4 = 22 pixels wide.
QRect MapPicture::liveRect(const QPoint &c) const {
    const qreal sx = qreal(width()) / G::DesignWidth;
    const qreal sy = qreal(height()) / G::DesignHeight;
    const QRectF design(c.x() - LiveRadius, c.y() - LiveRadius, 2 * LiveRadius, 2 * LiveRadius);
    return QRectF(design.x() * sx, design.y() * sy, design.width() * sx, design.height() * sy)
        .toAlignedRect()
        .adjusted(-2, -2, 2, 2);
}

void MapPicture::onLive() {
    // Only the old and the new square of the marker repaint.
    const QPoint now = livePoint();
    // The comparison is in design pixels, so readings that land on the same pixel cause no
    // repaint.
    if (now == m_shownLive)
        return;
    update(liveRect(m_shownLive));
    update(liveRect(now));
    m_shownLive = now;
}

// Qt sends a paint event after a resize, so marking the cache is enough.
void MapPicture::resizeEvent(QResizeEvent *) {
    m_dirty = true;
}

void MapPicture::renderCache() {
    const qreal dpr = devicePixelRatioF();
    // The pixmap is sized in device pixels: 271 x 180 at ratio 2 needs 542 x 360. It is reused
    // while that size holds.
    if (m_cache.size() != size() * dpr)
        m_cache = QPixmap(size() * dpr);
    // Set before the painter opens, so that the painter counts in widget pixels and the scale
    // below only adds the design factor.
    m_cache.setDevicePixelRatio(dpr);
    QPainter p(&m_cache);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(qreal(width()) / G::DesignWidth, qreal(height()) / G::DesignHeight);
    drawFrame(p);
    drawGrid(p);
    m_dirty = false;
    ++m_renders;
}

void MapPicture::paintEvent(QPaintEvent *event) {
    // The size is checked as well as the flag, because moving to a screen with another pixel ratio
    // need not resize the widget.
    if (m_dirty || m_cache.size() != size() * devicePixelRatioF())
        renderCache();
    QPainter p(this);
    const qreal dpr = devicePixelRatioF();
    // The target is in widget pixels but the source is in pixmap pixels: at ratio 2, a square of
    // 22 at (10, 20) is read as 44 at (20, 40).
    p.drawPixmap(
        event->rect(), m_cache,
        QRectF(QPointF(event->rect().topLeft()) * dpr, QSizeF(event->rect().size()) * dpr));
    // The curve and the markers over the cached frame and grid, then the live marker.
    p.setRenderHint(QPainter::Antialiasing);
    // Scaling starts after the pixmap copy, which is already at its final size.
    p.scale(qreal(width()) / G::DesignWidth, qreal(height()) / G::DesignHeight);
    drawMap(p);
    m_shownLive = livePoint();
    dot(p, m_shownLive, Qt::green, 2, 6);
    ring(p, m_shownLive, Qt::white, 7, 2);
}

void MapPicture::drawFrame(QPainter &p) const {
    const int wi = G::DesignWidth;
    const int hi = G::DesignHeight;
    // This first fill covers the whole picture, including a new pixmap's undefined content; the
    // bands then go on top.
    p.fillRect(QRect(0, 0, wi, hi), MoneyGreen);
    p.fillRect(QRect(0, G::H + G::PlotTop, wi, hi - G::H - G::PlotTop), Qt::yellow);
    p.fillRect(QRect(0, G::PlotTop, G::PlotLeft, G::H), BandGreen);
    p.fillRect(QRect(G::W + G::PlotLeft, G::PlotTop, wi - G::W - G::PlotLeft, G::H), BandGreen);
    QFont font = p.font();
    font.setPointSizeF(10);
    font.setBold(true);
    // A size in pixels keeps the text in proportion to the design, whatever the screen's DPI.
    font.setPixelSize(13);
    p.setFont(font);
    const QFontMetrics fm(font);

    // Title: Diagram Petrol - Factor, the words on their own colours.
    const QString parts[] = {m_language.text(u"Diagram") + QLatin1Char(' '),
                             m_language.text(u"Petrol"), QStringLiteral(" - "),
                             m_language.text(u"Factor")};
    // Matched to parts by index, so both arrays and the loop limit of 4 must change together.
    const QColor backs[] = {MoneyGreen, Qt::yellow, MoneyGreen, BandGreen};
    int total = 0;
    for (const QString &s : parts)
        total += fm.horizontalAdvance(s);
    int x = (wi - total) / 2 + 10;
    for (int i = 0; i < 4; ++i) {
        const int w = fm.horizontalAdvance(parts[i]);
        p.fillRect(QRect(x, 3, w, fm.height()), backs[i]);
        p.setPen(Qt::black);
        p.drawText(QRect(x, 3, w, fm.height()), Qt::AlignLeft | Qt::AlignTop, parts[i]);
        x += w;
    }
    // Time labels, whole milliseconds.
    for (int t = 0; t <= CalibrationMap::PetrolRange; t += 5000) {
        const QString s = QString::number(t / 1000);
        // A single digit starts 4 pixels further right than two digits, which keeps both roughly
        // centred on their time.
        const int lx = G::X(t) + (s.size() == 1 ? 26 : 22);
        p.drawText(QPoint(lx, G::H + 23 + fm.ascent()), s);
    }
    // Factor labels 0.20 ... 1.80 on both sides.
    for (int f = 2000; f <= 18000; f += 2000) {
        const QString s = QString::number((f / 100) / 100.0, 'f', 2);
        p.drawText(QPoint(1, G::Y(f) + 12 + fm.ascent()), s);
        p.drawText(QPoint(G::W + 31, G::Y(f) + 12 + fm.ascent()), s);
    }
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset keeps the one-pixel border wholly inside the picture.
    p.drawRect(QRectF(0.5, 0.5, wi - 1, hi - 1));
}

void MapPicture::drawGrid(QPainter &p) const {
    const QRect area(G::PlotLeft, G::PlotTop, G::W, G::H);
    p.fillRect(area, MoneyGreen);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(area);
    if (!m_grid)
        return;
    p.setPen(QPen(Qt::black, 0, Qt::DotLine)); // cosmetic: one device pixel at any size
    for (int t = 1000; t <= 24000; t += 1000)
        p.drawLine(
            QLineF(G::PlotLeft + G::X(t), G::PlotTop, G::PlotLeft + G::X(t), G::PlotTop + G::H));
    // Same steps as the factor labels in drawFrame, so each line has its label.
    for (int f = 2000; f <= 18000; f += 2000)
        p.drawLine(
            QLineF(G::PlotLeft, G::PlotTop + G::Y(f), G::PlotLeft + G::W, G::PlotTop + G::Y(f)));
}

// Later items cover earlier ones: range, curve, points, selection, knee. A selected knee therefore
// shows black.
void MapPicture::drawMap(QPainter &p) const {
    const CalibrationMap &map = m_channel.map().map();
    const MapEditor &editor = m_channel.editor();
    const int selected = editor.Selected_Point();
    if (selected >= 0) {
        // The range the selected point may move in.
        QRect range;
        // An inner point is framed between its two neighbours in time, over the full height of the
        // plot.
        if (CalibrationMap::isInner(selected)) {
            range = QRect(
                QPoint(G::PlotLeft + G::X(map.Petrol_Point[size_t(selected - 1)]), G::PlotTop),
                QPoint(G::PlotLeft + G::X(map.Petrol_Point[size_t(selected + 1)]),
                       G::PlotTop + G::H));
        } else {
            // An end point is framed over the whole width of the curve, between its largest and
            // smallest factor.
            const auto [lo, hi] =
                std::minmax_element(map.Factor_Point.begin(), map.Factor_Point.end());
            range = QRect(QPoint(G::PlotLeft + G::X(map.Petrol_Point[0]), G::PlotTop + G::Y(*hi)),
                          QPoint(G::PlotLeft + G::X(map.Petrol_Point[CalibrationMap::Last]),
                                 G::PlotTop + G::Y(*lo)));
        }
        p.setPen(QPen(Qt::blue, 2));
        // The painter still has no brush here, so only the outline is drawn; dot() sets one later.
        p.drawRect(range);
    }
    QPolygon curve;
    for (int k = 0; k < CalibrationMap::Points; ++k)
        curve << plot(map, k);
    p.setPen(QPen(Fuchsia, 2));
    p.drawPolyline(curve);
    for (int k = 0; k < CalibrationMap::Points; ++k) {
        ring(p, curve[k], Qt::black, 6, 2);
        dot(p, curve[k], Golden, 2, 4);
    }
    // This disc reaches radius 8 and hides the black ring, which ends at 7.
    if (selected >= 0)
        dot(p, curve[selected], Qt::blue, 2, 12);
    if (const int knee = m_channel.map().Knik_Point(); knee > 0)
        dot(p, curve[knee], Qt::black, 2, 12);
}

void MapPicture::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        m_channel.editor().press(MapEditor::Button::Left);
    else if (event->button() == Qt::RightButton)
        m_channel.editor().press(MapEditor::Button::Right);
}

// Sent with or without a button down; x is the time and y the factor.
void MapPicture::mouseMoveEvent(QMouseEvent *event) {
    const QPoint at = G::toMap(toDesign(event->position()));
    m_channel.editor().move(at.x(), at.y());
}

void MapPicture::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    const QPoint at = G::toMap(toDesign(event->position()));
    m_channel.editor().release(at.x(), at.y());
}

// Only the cursor is reset; the editor keeps its selection.
void MapPicture::leaveEvent(QEvent *) {
    unsetCursor();
}
