// The floor under the program's CPU while polling: what plain Qt costs on this machine for the
// two things every exchange needs, a wake-up of the event loop and a repaint of a small panel.
// A bare window with a 16 x 22 lamp is woken every 75 ms (the pace of the protocol lamp's two
// colours per exchange) and, in turn, left alone or recoloured. Run it under X as the program
// runs (QT_QPA_PLATFORM=xcb, same display) to compare with bench/cpu_under_x/measure.sh.
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <time.h>

#include <cstdio>

namespace {

constexpr int IntervalMs = 75;
constexpr int WarmUpTicks = 20;
constexpr int MeasuredTicks = 200;

qint64 threadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

class Lamp : public QWidget {
public:
    using QWidget::QWidget;
    void setColour(const QColor &colour) {
        m_colour = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), m_colour); }

private:
    QColor m_colour = Qt::blue;
};

// Microseconds of main-thread CPU per tick, with or without a repaint at each tick.
double usPerTick(QApplication &app, Lamp &lamp, bool repaint) {
    QTimer timer;
    int ticks = 0;
    qint64 started = 0;
    double result = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        if (repaint)
            lamp.setColour(ticks % 2 ? Qt::blue : Qt::green);
        if (ticks == WarmUpTicks)
            started = threadCpuNs();
        if (ticks == WarmUpTicks + MeasuredTicks) {
            result = double(threadCpuNs() - started) / MeasuredTicks / 1000;
            app.quit();
        }
    });
    timer.start(IntervalMs);
    app.exec();
    return result;
}

} // namespace

int main(int argc, char *argv[]) {
    // As the program does on X (see app/main.cpp).
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    QWidget window;
    window.resize(800, 560);
    auto *lamp = new Lamp(&window);
    lamp->setAttribute(Qt::WA_OpaquePaintEvent);
    lamp->setGeometry(294, 496, 16, 22);
    window.show();

    const double idle = usPerTick(app, *lamp, false);
    const double painted = usPerTick(app, *lamp, true);
    std::printf("platform %s, one tick every %d ms\n", qPrintable(app.platformName()), IntervalMs);
    std::printf("  wake-up alone            %7.1f us of CPU\n", idle);
    std::printf("  wake-up and lamp repaint %7.1f us of CPU\n", painted);
    std::printf("  so 2 lamp repaints per exchange at 6.6 exchanges a second: %.2f %% of a core\n",
                2 * 6.6 * painted / 10000);
    return 0;
}
