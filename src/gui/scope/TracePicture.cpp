/*
 * Paints the trace picture in two layers: a pixmap holding scales and grid, and the curves and
 * cursor drawn over it on every paint. A changed view, text lookup, size or pixel ratio makes the
 * pixmap stale, and the next paint renders it again; a moved window or cursor only asks for a
 * repaint. Design coordinates are stretched to the widget separately in x and y. The mouse
 * position goes to the model as a plot x, and the picture redraws when the model reports the
 * cursor changed.
 */
#include "scope/TracePicture.h"

#include "scope/OscilloscopeModel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

namespace {
// The alpha byte is ignored, so a plain 0xRRGGBB value gives an opaque colour.
QColor rgb(quint32 value) {
    return QColor::fromRgb(QRgb(value));
}
} // namespace

TracePicture::TracePicture(OscilloscopeModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model) {
    setObjectName(QStringLiteral("Image_OSC"));
    // Qt skips erasing the background, which holds only while paintEvent() covers the whole
    // widget; the white-filled pixmap does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&model, &OscilloscopeModel::viewChanged, this, &TracePicture::invalidateFrame);
    connect(&model, &OscilloscopeModel::windowChanged, this, qOverload<>(&QWidget::update));
    connect(&model, &OscilloscopeModel::cursorChanged, this, qOverload<>(&QWidget::update));
    // Without tracking, move events would arrive only while a mouse button is held.
    setMouseTracking(true);
}

void TracePicture::mouseMoveEvent(QMouseEvent *event) {
    // Undoes the horizontal stretch, then moves the origin to the plot's left edge: on a widget
    // twice the design width, x = 200 becomes 100 - PlotLeft. The result can be negative or past
    // the plot, and it goes to the model unclamped.
    const qreal sx = qreal(width()) / TraceScale::DesignSize.width();
    m_model.setCursorX(event->position().x() / sx - TraceScale::PlotLeft);
}

void TracePicture::leaveEvent(QEvent *) {
    m_model.setCursorX(std::nullopt);
}

void TracePicture::setTextLookup(std::function<QString(const QString &)> texts) {
    // The scale captions are part of the pixmap, so new texts show only after it is rendered
    // again.
    m_texts = std::move(texts);
    invalidateFrame();
}

void TracePicture::invalidateFrame() {
    m_frameValid = false;
    update();
}

void TracePicture::resizeEvent(QResizeEvent *) {
    // Clearing the flag is enough, because Qt follows a resize with a paint event.
    m_frameValid = false;
}

QString TracePicture::text(const char *key) const {
    const QString k = QLatin1String(key);
    // With no lookup set, the key itself is drawn.
    return m_texts ? m_texts(k) : k;
}

void TracePicture::paintEvent(QPaintEvent *) {
    // The pixel ratio is compared as well, since moving the window to another screen can change it
    // without a resize.
    if (!m_frameValid || m_frame.devicePixelRatio() != devicePixelRatioF())
        renderFrame();
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_frame);
    drawCurves(painter);
    drawCursor(painter);
}

void TracePicture::renderFrame() {
    const qreal dpr = devicePixelRatioF();
    // The pixmap is sized in device pixels: 300 x 200 at ratio 1.5 gives 450 x 300. The ratio has
    // to be set before the painter is opened, so that drawing below stays in widget units.
    m_frame = QPixmap(size() * dpr);
    m_frame.setDevicePixelRatio(dpr);
    m_frame.fill(Qt::white);
    QPainter painter(&m_frame);
    const TraceScale &scale = m_model.scale();
    // The design height comes from the model's scale and not from DesignSize, so the same widget
    // height can hold a different number of rows.
    painter.scale(qreal(width()) / scale.DesignSize.width(),
                  qreal(height()) / scale.pictureHeight());
    drawFrame(painter);
    if (m_model.view().grid) {
        // drawGrid() works from the plot's corner; the saved state keeps that shift local.
        painter.save();
        painter.translate(TraceScale::PlotLeft, TraceScale::PlotTop);
        drawGrid(painter);
        painter.restore();
    }
    m_frameValid = true;
    ++m_frameRenders;
}

void TracePicture::drawFrame(QPainter &painter) const {
    const TraceScale &s = m_model.scale();
    const TraceViewSettings &v = m_model.view();
    const int right = s.right();
    const int bottom = s.bottom();
    const int rows = s.rows();
    const int volt = s.voltRows();
    painter.setPen(QPen(Qt::black, 2));
    painter.drawPolyline(QPolygon({QPoint(20, 20), QPoint(20, bottom + 10),
                                   QPoint(right + 35, bottom + 10), QPoint(right + 35, 20)}));
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(10);
    painter.setFont(font);
    const auto label = [&painter](int x, int y, quint32 colour, const QString &t) {
        painter.setPen(rgb(colour));
        painter.drawText(QRect(x, y, 60, 12), Qt::AlignLeft | Qt::AlignTop, t);
    };
    using S = TraceSample;
    const auto &c = TraceScale::ChannelRgb;
    label(1, 1, TraceScale::MlsLabelRgb, text("Dim_MS_Short"));
    label(24, 1, c[S::ChRpm], text("Dim_RPM_Short"));
    label(right + 2, 1, c[S::ChPressInject], text("Dim_Bar_Long"));
    label(right + 35, 1, c[S::ChTempAux1], QStringLiteral("\u00B0\u0421"));
    label(right + 53, 1, c[S::ChPower], QStringLiteral(",") + text("Dim_Volt_Short"));
    // Runs from the bottom tick (0) to the top one, rows + 1 ticks in all. The outer right scale
    // is shared: ticks up to volt carry the voltage, those above it the temperature. With rows 10,
    // volt 4, maxVolt 1600 and maxDeg 1200, tick 2 reads 8.0 and tick 7 reads 60.
    for (int i = 0; i <= rows; ++i) {
        const int y = bottom - TraceScale::RowHeight * i;
        painter.setPen(QPen(Qt::black, 1));
        painter.drawLine(17, y, 23, y);
        painter.drawLine(right + 32, y, right + 38, y);
        const int ty = y - 6;
        label(1, ty, TraceScale::MlsLabelRgb, QString::number(double(i) * v.maxMls / rows, 'f', 0));
        label(24, ty, c[S::ChRpm], QString::number(double(i) * v.maxRpm / rows, 'f', 0));
        // maxBar is held in hundredths: 250 puts 2.5 at the top tick.
        label(right + 2, ty, c[S::ChPressInject],
              QString::number(double(i) * v.maxBar / (rows * 100.0), 'f', 1));
        if (i > volt)
            label(right + 39, ty, c[S::ChTempAux1],
                  QString::number(double(i - volt) * v.maxDeg / ((rows - volt) * 10.0), 'f', 0));
        else
            label(right + 39, ty, c[S::ChPower],
                  QString::number(double(i) * v.maxVolt / (volt * 100.0), 'f', 1));
    }
}

void TracePicture::drawGrid(QPainter &painter) const {
    const TraceScale &s = m_model.scale();
    const int w = s.plotWidth();
    const int h = s.plotHeight();
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    for (int c = 0; c <= s.rows(); ++c)
        painter.drawLine(0, h - TraceScale::RowHeight * c, w, h - TraceScale::RowHeight * c);
    painter.drawLine(0, 0, 0, h);
    // Inner lines only; the left and right edges are drawn separately, the right one at w - 1 to
    // stay inside the plot.
    for (int i = 1; i < TraceScale::Divisions; ++i)
        painter.drawLine(s.gridX(i), 0, s.gridX(i), h);
    painter.drawLine(w - 1, 0, w - 1, h);
}

void TracePicture::drawCurves(QPainter &painter) const {
    const TraceScale &s = m_model.scale();
    const Trace_Window &window = m_model.window();
    if (window.count() < 1)
        return;
    // Points go to widget coordinates here, so the painter strokes without a transform: a
    // day-long window of 1001 points per curve draws in a few ms.
    const qreal sx = qreal(width()) / TraceScale::DesignSize.width();
    const qreal sy = qreal(height()) / s.pictureHeight();
    // The extra design pixel in height keeps a curve lying on the bottom line from being clipped
    // away.
    painter.setClipRect(QRectF(TraceScale::PlotLeft * sx, TraceScale::PlotTop * sy,
                               s.plotWidth() * sx, (s.plotHeight() + 1) * sy));
    QPolygonF line;
    for (const OscilloscopeModel::Curves &curves : m_model.curves()) {
        // Slots count from 1, the window's sample lists from 0. A list with fewer than two samples
        // has no line to draw.
        const QList<TraceSample> &samples = window.samples(curves.slot - 1);
        if (samples.size() < 2)
            continue;
        const bool dashDot = curves.pen == OscilloscopeModel::Pen::DashDot;
        for (int ch = 0; ch < TraceSample::ChannelCount; ++ch) {
            if (!curves.visible[std::size_t(ch)])
                continue;
            line.resize(samples.size());
            for (qsizetype k = 0; k < samples.size(); ++k)
                line[k] =
                    QPointF((TraceScale::PlotLeft + s.xOf(int(k))) * sx,
                            (TraceScale::PlotTop + s.yOf(ch, samples.at(k).channel(ch))) * sy);
            // One-pixel strokes, repeated a pixel apart for the curve's width: a wide stroked
            // pen costs several times more, and a window move redraws every curve.
            painter.setPen(QPen(rgb(TraceScale::ChannelRgb[std::size_t(ch)]), 0,
                                dashDot ? Qt::DashDotLine : Qt::SolidLine));
            // The stroke count follows the vertical stretch and is at least one. A solid curve at
            // sy = 1.5 gets 3 strokes, shifted by -1, 0 and 1 pixels; at sy = 1 it gets 2, shifted
            // by 0 and 1.
            const int strokes = std::max(1, qRound((dashDot ? 1 : 2) * sy));
            for (int i = 0; i < strokes; ++i) {
                painter.save();
                painter.translate(0, i - (strokes - 1) / 2);
                painter.drawPolyline(line);
                painter.restore();
            }
        }
    }
}

void TracePicture::drawCursor(QPainter &painter) const {
    const TraceCursor cursor = m_model.cursor();
    if (cursor.sample < 0)
        return;
    const TraceScale &s = m_model.scale();
    const qreal sx = qreal(width()) / TraceScale::DesignSize.width();
    const qreal sy = qreal(height()) / s.pictureHeight();
    // drawCurves() leaves its clip on this shared painter, and it would cut the line and the
    // reading at the plot's edge.
    painter.setClipping(false);
    const qreal x = (TraceScale::PlotLeft + s.xOf(cursor.sample)) * sx;
    painter.setPen(QPen(Qt::red, 0));
    painter.drawLine(QPointF(x, TraceScale::PlotTop * sy),
                     QPointF(x, (TraceScale::PlotTop + s.plotHeight()) * sy));
    // The reading in the plot's top corner away from the cursor.
    const QStringList lines = cursor.lines();
    QFont font = painter.font();
    font.setPixelSize(std::max(9, int(10 * sy)));
    painter.setFont(font);
    const QFontMetrics metrics(font);
    int wide = 0;
    for (const QString &line : lines)
        wide = std::max(wide, metrics.horizontalAdvance(line));
    const int margin = 3;
    const QRect box(0, 0, wide + 2 * margin, int(lines.size()) * metrics.height() + 2 * margin);
    const qreal left = x < width() / 2.0 ? (TraceScale::PlotLeft + s.plotWidth()) * sx - box.width()
                                         : TraceScale::PlotLeft * sx;
    const QRect placed = box.translated(int(left), int(TraceScale::PlotTop * sy) + 2);
    painter.fillRect(placed, QColor(255, 255, 225));
    painter.setPen(QPen(Qt::black, 0));
    // One pixel less each way, because drawRect() strokes one pixel beyond the rectangle's width
    // and height.
    painter.drawRect(placed.adjusted(0, 0, -1, -1));
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(placed.left() + margin,
                         placed.top() + margin + metrics.ascent() + i * metrics.height(),
                         lines.at(i));
}
