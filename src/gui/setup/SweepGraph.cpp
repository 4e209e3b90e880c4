/*
 * Paints a speed curve over 64 threshold positions from the last samples handed in. setSamples()
 * copies the array and schedules a repaint; paintEvent() then works out the scale from the
 * widget's size and the highest shown sample, draws the axes, and adds the guide and the curve if
 * there is a sample to show. Position i on the axis belongs to array element i - 1.
 */
#include "SweepGraph.h"

#include <QPainter>

#include <algorithm>

namespace {

struct ThresholdLabel {
    int index;
    const char *text;
};
// The marks are unevenly spaced: the index places the long tick and the text is printed below it,
// so position 34 reads 5.
constexpr ThresholdLabel ThresholdLabels[] = {{10, "1"},  {20, "2"},  {30, "3"}, {34, "5"},
                                              {44, "10"}, {54, "15"}, {64, "20"}};

} // namespace

SweepGraph::SweepGraph(QWidget *parent)
    : QWidget(parent) {
    // Qt no longer clears the background with this attribute, so paintEvent() has to fill the
    // whole rectangle first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SweepGraph::setSamples(const std::array<int, 64> &samples, int shown) {
    m_samples = samples;
    // The count later serves as an iterator offset and an array index, so it must stay within the
    // array.
    m_shown = std::clamp(shown, 0, 64);
    update();
}

void SweepGraph::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    const double w = width(), h = height();
    const double x0 = 0.07 * w, x1 = w - 0.03 * w, y0 = 0.07 * h, y1 = h - 0.07 * h;
    // The offset is cut to whole pixels. At a width of 480, x0 is 33.6 and x1 is 465.6, so
    // position 10 gives 67.5, cut to 67, and lands at 100.6.
    const auto xAt = [&](int i) { return x0 + int(i * (x1 - x0) / 64); };
    // One element is looked at even when none is shown, and the floor of 1 keeps yOf() from
    // dividing by zero.
    const int highest =
        std::max(1, *std::max_element(m_samples.begin(), m_samples.begin() + std::max(1, m_shown)));
    const auto yOf = [&](int rpm) { return y1 - (y1 - y0) * rpm / highest; };
    const QFontMetricsF metrics(bold);

    // Axes, ticks and labels.
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(QPointF(x0, y1), QPointF(x1, y1));
    p.drawLine(QPointF(x0, y1), QPointF(x0, y0));
    p.setPen(QPen(Qt::black, 1));
    for (int i = 1; i <= 64; ++i)
        p.drawLine(QPointF(xAt(i), y1), QPointF(xAt(i), y1 + 3));
    for (const ThresholdLabel &l : ThresholdLabels) {
        p.drawLine(QPointF(xAt(l.index), y1), QPointF(xAt(l.index), y1 + 7));
        const QString t = QLatin1String(l.text);
        p.drawText(
            QPointF(xAt(l.index) - metrics.horizontalAdvance(t) / 2, y1 + 7 + metrics.ascent()), t);
    }
    p.drawText(
        QPointF(x0 - metrics.horizontalAdvance(QStringLiteral("0")) / 2, y1 + 7 + metrics.ascent()),
        QStringLiteral("0"));
    p.drawText(QPointF(x1 + 2, y1 - 2), QStringLiteral("V"));
    for (int k = 1; k <= 10; ++k) {
        const double y = y1 - (y1 - y0) * k / 10.0;
        p.drawLine(QPointF(x0 - 4, y), QPointF(x0, y));
        // Integer division cuts the label: with a highest speed of 1234 the third tick reads 370.
        const QString t = QString::number(highest * k / 10);
        p.drawText(QPointF(x0 - 6 - metrics.horizontalAdvance(t), y + metrics.ascent() / 2 - 1), t);
    }
    p.drawText(QPointF(x0 + 4, y0 - 4), QStringLiteral("R.P.M."));
    // Without a sample, the index m_shown - 1 below would fall before the array.
    if (m_shown < 1)
        return;

    // The guide to the latest sample.
    const QPointF last(xAt(m_shown), yOf(m_samples[size_t(m_shown - 1)]));
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.drawLine(QPointF(last.x(), y1), last);
    p.drawLine(last, QPointF(x0, last.y()));

    // The samples.
    QPolygonF line;
    for (int i = 1; i <= m_shown; ++i)
        line << QPointF(xAt(i), yOf(m_samples[size_t(i - 1)]));
    p.setPen(QPen(Qt::blue, 2));
    p.drawPolyline(line);
    p.setBrush(Qt::blue);
    for (const QPointF &pt : line)
        p.drawEllipse(pt, 2.5, 2.5);
}
