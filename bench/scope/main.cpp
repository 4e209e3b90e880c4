// Opens a day-long trace file (600 000 samples, 9.6 MB) in the Oscilloscope tab, draws it and
// moves the window across it; prints the load, first-draw and per-move times.
#include "scope/OscFileWriter.h"
#include "scope/OscilloscopeModel.h"
#include "scope/TracePicture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// A pure function of the index, so every run draws the same curves. t advances 0.1 per sample and
// a sine takes about 1885 samples; Rpm swings between 1000 and 4000, well inside qint16.
TraceSample driveSample(int k) {
    const double t = k / 10.0;
    TraceSample s;
    s.values[TraceSample::Rpm] = qint16(2500 + 1500 * std::sin(t / 30));
    s.values[TraceSample::Gas] = qint16(600 + 300 * std::sin(t / 30 + 0.2));
    s.values[TraceSample::Petrol] = qint16(500 + 250 * std::sin(t / 30));
    s.values[TraceSample::TempAux1] = qint16(700 + k % 50);
    s.values[TraceSample::PressInject] = qint16(110 + k % 20);
    s.values[TraceSample::Power] = qint16(1380 + k % 10);
    s.values[TraceSample::Lambda] = qint16((k * 7) % 90);
    return s;
}

double ms(const QElapsedTimer &timer) {
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    constexpr int Samples = 600000;
    QTemporaryDir dir;
    const QString path = dir.filePath("day.osc");
    QList<TraceSample> block;
    for (int k = 0; k < Samples; ++k) {
        block.append(driveSample(k));
        // Appending in blocks keeps only 10 000 samples in memory. Samples must stay a multiple of
        // the block size, because nothing is written after the loop: 600 000 makes exactly 60
        // blocks.
        if (block.size() == 10000) {
            OscFileWriter::write(path, block, OscFileWriter::Mode::Append);
            block.clear();
        }
    }
    std::printf("file: %d samples, %.1f MB\n", Samples, QFileInfo(path).size() / 1e6);

    OscilloscopeModel model;
    TraceViewSettings view;
    // All curves on, so the timed draws carry the full load.
    view.visible.fill(true);
    view.stepGrid = 7; // the widest window: 1001 samples
    model.applyView(view, true);
    TracePicture picture(model);
    picture.resize(TraceScale::DesignSize.width() * 2, model.scale().pictureHeight() * 2);
    picture.show();
    // Paint once so the window is exposed; the timed paints below then really draw.
    QElapsedTimer exposed;
    exposed.start();
    // The 2 s limit keeps the bench from hanging where the window never gets painted.
    while (picture.frameRenders() == 0 && exposed.elapsed() < 2000)
        QCoreApplication::processEvents();
    picture.invalidateFrame();

    QElapsedTimer timer;
    timer.start();
    model.fileChosen(path);
    const double load = ms(timer);
    timer.restart();
    // repaint() paints before it returns, whereas update() would only queue the paint and leave it
    // out of the time.
    picture.repaint();
    const double firstDraw = ms(timer);
    std::printf("load: %.2f ms, first draw: %.2f ms (goal: together under 100 ms)\n", load,
                firstDraw);

    constexpr int Moves = 300;
    double worst = 0;
    double total = 0;
    for (int i = 0; i < Moves; ++i) {
        timer.restart();
        // Positions run 0, 2000, 4000 up to 598 000. The step is larger than the 1001-sample
        // window, so neighbouring windows share no samples and each move needs new data.
        model.setPosition(1, qint64(i) * (Samples / Moves));
        picture.repaint();
        const double one = ms(timer);
        worst = std::max(worst, one);
        total += one;
    }
    std::printf("window move + draw: %.2f ms average, %.2f ms worst over %d moves (goal: under "
                "5 ms)\n",
                total / Moves, worst, Moves);

    // Where the time goes: reading the window alone, and a draw without curves.
    timer.restart();
    // The same positions as above without the repaint. No event loop runs here, so a queued paint
    // cannot slip into the time.
    for (int i = 0; i < Moves; ++i)
        model.setPosition(1, qint64(i) * (Samples / Moves));
    std::printf("window read alone: %.3f ms average\n", ms(timer) / Moves);
    TraceViewSettings none = view;
    none.visible.fill(false);
    model.setView(none);
    // Untimed, so the change of view is drawn before the clock restarts.
    picture.repaint();
    timer.restart();
    for (int i = 0; i < Moves; ++i)
        picture.repaint();
    // Counts from the creation of the picture, so the exposing paint and the window moves are
    // included.
    std::printf("frames drawn: %d\n", picture.frameRenders());
    std::printf("draw without curves: %.3f ms average\n", ms(timer) / Moves);
    return 0;
}
