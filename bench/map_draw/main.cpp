// Draw times of the map picture at 1920 x 1080: a full redraw while a point is dragged (every
// mouse move changes the map) and the repaint of the live working point alone.
#include "calibration/MapPicture.h"
#include "session/AppState.h"
#include "session/CalibrationChannel.h"
#include "session/KestroSession.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir dir;
    KestroSession session(AppState(dir.path(), QStringLiteral("Bench")));
    CalibrationChannel &calibration = session.calibration();
    MapPicture picture(calibration, session.language());
    picture.resize(1920, 1080);
    picture.show();
    app.processEvents();

    constexpr int Rounds = 300;
    // A drag of point 4 up and down: one full redraw per move.
    const QPoint start = picture.widgetPointOf(9000, 10000);
    QMouseEvent hover(QEvent::MouseMove, start, picture.mapToGlobal(start), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&picture, &hover);
    QMouseEvent press(QEvent::MouseButtonPress, start, picture.mapToGlobal(start), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&picture, &press);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < Rounds; ++i) {
        const int factor = 10000 + 2000 * ((i % 40) < 20 ? i % 20 : 20 - i % 20) / 20;
        const QPoint at = picture.widgetPointOf(9000, factor);
        QMouseEvent move(QEvent::MouseMove, at, picture.mapToGlobal(at), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&picture, &move);
        picture.repaint();
    }
    const double dragMs = timer.nsecsElapsed() / 1e6 / Rounds;
    const int renders = picture.cacheRenders();

    // The live point alone: its square is all that repaints.
    const QPoint live = picture.widgetPointOf(0, 0);
    const QRect square(live - QPoint(40, 40), QSize(80, 80));
    timer.restart();
    for (int i = 0; i < Rounds; ++i) {
        emit calibration.liveChanged();
        picture.repaint(square);
    }
    const double liveMs = timer.nsecsElapsed() / 1e6 / Rounds;

    std::printf("map picture 1920x1080, %d rounds\n", Rounds);
    std::printf("drag move + full redraw: %.3f ms (target < 2 ms; %d cache renders)\n", dragMs,
                renders);
    std::printf("live point repaint:      %.3f ms (cache renders since: %d)\n", liveMs,
                picture.cacheRenders() - renders);
    return 0;
}
