#pragma once

#include <QPixmap>
#include <QPoint>
#include <QWidget>

class CalibrationChannel;
class Language;

// Image_CLB: the map picture. Drawn in design coordinates (542 x 360) and scaled to the
// widget, so it stays sharp at any size and screen density. The frame and the grid are drawn
// into a cache at the device's pixel ratio when the size or the grid setting changes; the
// curve and markers are drawn over it; a live data reply repaints only the small square of
// the working point.
class MapPicture : public QWidget {
    Q_OBJECT
public:
    MapPicture(CalibrationChannel &channel, const Language &language, QWidget *parent = nullptr);

    void setGridVisible(bool on);
    bool gridVisible() const { return m_grid; }
    // Design pixel of a widget position (tests use the inverse).
    QPoint toDesign(const QPointF &widget) const;
    QPoint toWidget(const QPoint &design) const;
    // Widget position of a map point (us, 1/10000).
    QPoint widgetPointOf(int t, int f) const;

    QSize sizeHint() const override { return {542, 360}; }
    // Renders of the cached frame since start (map edits and the live point do not count).
    int cacheRenders() const { return m_renders; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void invalidate();
    void renderCache();
    void drawFrame(QPainter &p) const;
    void drawGrid(QPainter &p) const;
    void drawMap(QPainter &p) const;
    QRect liveRect(const QPoint &design) const; // widget pixels
    QPoint livePoint() const;                   // design pixels
    void onLive();
    void followSelection();

    CalibrationChannel &m_channel;
    const Language &m_language;
    QPixmap m_cache;
    bool m_dirty = true;
    bool m_grid = true;
    QPoint m_shownLive;
    int m_renders = 0;
};
