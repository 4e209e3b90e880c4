#pragma once

#include <QPixmap>
#include <QWidget>

#include <functional>

class OscilloscopeModel;

// Image_OSC: the frame with its five value scales, the grid and the curves of both slots,
// drawn in design coordinates and scaled to the widget. The frame and grid are kept in a
// pixmap at the screen's resolution; a new live sample only draws the curves again. The mouse
// over the picture places a cursor that reads the samples under it.
class TracePicture : public QWidget {
    Q_OBJECT
public:
    explicit TracePicture(OscilloscopeModel &model, QWidget *parent = nullptr);

    void setTextLookup(std::function<QString(const QString &)> texts);
    // Frame and grid are drawn again on the next paint (view, texts or size changed).
    void invalidateFrame();
    int frameRenders() const { return m_frameRenders; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void renderFrame();
    void drawFrame(QPainter &painter) const;
    void drawGrid(QPainter &painter) const;
    void drawCurves(QPainter &painter) const;
    // The cursor line and its reading, in widget coordinates.
    void drawCursor(QPainter &painter) const;
    QString text(const char *key) const;

    OscilloscopeModel &m_model;
    std::function<QString(const QString &)> m_texts;
    QPixmap m_frame;
    bool m_frameValid = false;
    int m_frameRenders = 0;
};
