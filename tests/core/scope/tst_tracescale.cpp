/*
 * Checks the arithmetic behind the scope picture: TraceScale turns channel values and sample
 * indexes into pixels, Trace_Window keeps the samples being shown, and TraceValueText prints them.
 * TraceViewSettings feeds the scale, with its grid step fixing how many samples fit the width and
 * its band position splitting the height between temperatures and voltages. Pixel rows count
 * downwards from 0 at the top of the plot. Expected numbers are literals, so a change in rounding
 * shows up as a failure of one pixel.
 */
#include "scope/TraceScale.h"
#include "scope/TraceValueText.h"
#include "scope/Trace_Window.h"
#include "settings/Settings_Class.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
// The rpm serves as a serial number that shows which samples a window has kept.
TraceSample rpmSample(int rpm) {
    TraceSample s;
    s.values[TraceSample::Rpm] = qint16(rpm);
    return s;
}
} // namespace

class TestTraceScale : public QObject {
    Q_OBJECT
private slots:
    void designGeometry();
    void valueToPixel_data();
    void valueToPixel();
    void gridStepSetsTheWindow_data();
    void gridStepSetsTheWindow();
    void settingsOutsideTheirRangesAreHeld();
    void liveWindowScrollsOnceFull();
    void fileWindowHoldsTheCommonLength();
    void valueTexts();
};

void TestTraceScale::designGeometry() {
    const TraceScale s{TraceViewSettings()};
    QCOMPARE(s.plotWidth(), 622);
    QCOMPARE(s.rows(), 18);
    QCOMPARE(s.plotHeight(), 270);
    QCOMPARE(s.right(), 677);
    QCOMPARE(s.bottom(), 290);
    QCOMPARE(s.gridX(1), 62);
    QCOMPARE(s.gridX(9), 559);
    // A taller picture gets more rows, fitted to whole rows.
    const TraceScale tall{TraceViewSettings(), QSize(747, 400)};
    // Of 400 px, 33 lie outside the plot. The other 367 hold 24 full rows of 15, so the picture
    // shrinks to 393.
    QCOMPARE(tall.rows(), 24);
    QCOMPARE(tall.pictureHeight(), 24 * 15 + 33);
}

void TestTraceScale::valueToPixel_data() {
    QTest::addColumn<int>("degreeVoltPos");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("y");
    QTest::newRow("rpm zero") << 5 << int(TraceSample::ChRpm) << 0 << 270;
    QTest::newRow("rpm full scale") << 5 << int(TraceSample::ChRpm) << 8000 << 0;
    QTest::newRow("rpm half") << 5 << int(TraceSample::ChRpm) << 4000 << 135;
    QTest::newRow("gas 16 ms of 32") << 5 << int(TraceSample::ChGas) << 1600 << 135;
    // One hundredth of a millisecond is 1 * 270 / 3200 = 0.08 px, which is cut to 0 and leaves the
    // point on the bottom line.
    QTest::newRow("petrol truncates") << 5 << int(TraceSample::ChPetrol) << 1 << 270;
    QTest::newRow("pressure 1.6 bar") << 5 << int(TraceSample::ChPressInject) << 160 << 257;
    // Voltage band: bottom 5 rows (75 px) for 0 .. 15 V.
    QTest::newRow("battery 15 V") << 5 << int(TraceSample::ChPower) << 1500 << 195;
    // 50 of 1500 on a band of 75 px is 2.5 px, cut to 2, so y is 270 - 2 = 268.
    QTest::newRow("lambda 0.5 V") << 5 << int(TraceSample::ChLambda) << 50 << 268;
    // Temperature band: 0 degC on the band boundary, 100 degC at the top.
    QTest::newRow("temp 0") << 5 << int(TraceSample::ChTempAux1) << 0 << 195;
    QTest::newRow("temp 100") << 5 << int(TraceSample::ChTempAux1) << 1000 << 0;
    // Half of the 195 px band is 97.5. The height is cut to 97 before it is taken from the
    // boundary, giving 98 and not 97.
    QTest::newRow("temp 50") << 5 << int(TraceSample::ChTempAux1) << 500 << 98;
    // The position counts rows from the bottom: 16 of 18 leaves two rows, or 30 px, above the
    // boundary.
    QTest::newRow("two-row temperature band") << 16 << int(TraceSample::ChTempAux1) << 0 << 30;
    QTest::newRow("one-row voltage band") << 1 << int(TraceSample::ChPower) << 1500 << 255;
    // Nonsense values stay just outside the plot.
    QTest::newRow("far above") << 5 << int(TraceSample::ChRpm) << 32767 << -2;
    // Both extremes are held two pixels beyond the plot, at -2 and 270 + 2.
    QTest::newRow("far below") << 5 << int(TraceSample::ChTempAux1) << -32768 << 272;
}

void TestTraceScale::valueToPixel() {
    QFETCH(int, degreeVoltPos);
    QFETCH(int, channel);
    QFETCH(int, value);
    QFETCH(int, y);
    TraceViewSettings view;
    view.degreeVoltPos = degreeVoltPos;
    QCOMPARE(TraceScale(view).yOf(channel, value), y);
}

// A window spans ten divisions at ten samples per second, so 1000 ms per division gives 10 s and
// 100 samples, each 622 / 100 = 6.22 px wide. At 10000 ms more than one sample falls on a pixel.
void TestTraceScale::gridStepSetsTheWindow_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<double>("pixelsPerSample");
    QTest::addColumn<QString>("seconds");
    QTest::newRow("100 ms") << 1 << 10 << 62.2 << "0.1";
    QTest::newRow("1000 ms") << 4 << 100 << 6.22 << "1";
    QTest::newRow("10000 ms") << 7 << 1000 << 0.622 << "10";
}

void TestTraceScale::gridStepSetsTheWindow() {
    QFETCH(int, step);
    QFETCH(int, capacity);
    QFETCH(double, pixelsPerSample);
    QFETCH(QString, seconds);
    TraceViewSettings view;
    view.stepGrid = step;
    QCOMPARE(view.windowCapacity(), capacity);
    QCOMPARE(QString::number(view.secondsPerDivision()), seconds);
    const TraceScale s(view);
    QVERIFY(qFuzzyCompare(s.pixelsPerSample(), pixelsPerSample));
    // The last sample of a full window lands on the plot's right edge.
    QVERIFY(s.xOf(capacity) >= s.plotWidth() - 1);
    // One pixel of slack allows for the cut to whole pixels. The index equals the capacity because
    // a full window holds one sample more than its capacity.
    QVERIFY(s.xOf(capacity) <= s.plotWidth());
}

void TestTraceScale::settingsOutsideTheirRangesAreHeld() {
    QTemporaryDir dir;
    Settings_Class settings(dir.filePath("k.ini"), dir.path(), "KestroGAS");
    settings.OSC_Max_mls = 0;
    settings.OSC_Max_RPM = 100000;
    settings.OSC_Max_Volt = -5;
    settings.OSC_Step_Grid = 9;
    settings.OSC_Degree_Volt_Pos = 30;
    settings.OSC_View_RPM = true;
    // The second argument is the number of rows, which bounds the band position: with 18 rows, 30
    // is held at 16. The full scales are held at 1 or more.
    const TraceViewSettings v = TraceViewSettings::fromSettings(settings, 18);
    QCOMPARE(v.maxMls, 1);
    QCOMPARE(v.maxRpm, 8000);
    QCOMPARE(v.maxVolt, 1);
    QCOMPARE(v.stepGrid, 7);
    QCOMPARE(v.degreeVoltPos, 16);
    QVERIFY(v.visible[TraceSample::ChRpm]);
    // Stored back, the file gets values its controls can show.
    v.storeIn(settings);
    QCOMPARE(settings.OSC_Max_mls, 1);
    QCOMPARE(settings.OSC_Degree_Volt_Pos, 16);
}

void TestTraceScale::liveWindowScrollsOnceFull() {
    Trace_Window window;
    window.setCapacity(10);
    // count() is the index of the last sample, not the number of samples, so an empty window gives
    // -1.
    QCOMPARE(window.count(), -1);
    for (int k = 0; k < 11; ++k)
        window.appendLive(rpmSample(k));
    QCOMPARE(window.count(), 10);
    // The window is full at 11 samples, indexes 0 to 10. The twelfth pushes out sample 0, and the
    // index stays at 10.
    window.appendLive(rpmSample(11));
    QCOMPARE(window.count(), 10);
    QCOMPARE(window.samples(0).first(), rpmSample(1));
    QCOMPARE(window.samples(0).last(), rpmSample(11));
    // A shorter grid step keeps the newest samples.
    window.setCapacity(10);
    window.setCapacity(5000);
    QCOMPARE(window.capacity(), Trace_Window::MaxCapacity);
    window.setCapacity(3);
    QCOMPARE(window.capacity(), Trace_Window::MinCapacity);
    // The 11 samples survive both changes: a larger capacity drops nothing, and the lower limit
    // still has room for them.
    QCOMPARE(window.count(), 10);
}

void TestTraceScale::fileWindowHoldsTheCommonLength() {
    Trace_Window window;
    window.setCapacity(10);
    QList<TraceSample> a, b;
    for (int k = 0; k < 30; ++k)
        a.append(rpmSample(k));
    for (int k = 0; k < 4; ++k)
        b.append(rpmSample(100 + k));
    window.setFiles(a, b);
    // The shorter file decides: 4 samples give a last index of 3, although the other file could
    // fill the window.
    QCOMPARE(window.count(), 3);
    QCOMPARE(window.samples(1).last(), rpmSample(103));
    // An absent file (nullopt) puts no bound on the other one, so the 30 samples are limited by
    // the capacity alone. That differs from an empty list, which is a file with nothing left.
    window.setFiles(a, std::nullopt);
    QCOMPARE(window.count(), 10);
    QVERIFY(window.samples(1).isEmpty());
    window.setFiles(std::nullopt, b);
    QCOMPARE(window.count(), 3);
    // A file at its end ends the window for both.
    window.setFiles(a, QList<TraceSample>());
    QCOMPARE(window.count(), -1);
}

void TestTraceScale::valueTexts() {
    TraceSample s;
    // 0xfff0 is -16 as a signed number but has to read as 65520, hence 655.20. The fifth value has
    // no channel text, so the values after it sit one place further along than their channels.
    s.values = {2450, qint16(0xfff0), 823, 874, 0, 165, 1392, 45};
    const auto texts = TraceValueText::of(s);
    QCOMPARE(texts[TraceSample::ChRpm], QString("2450"));
    QCOMPARE(texts[TraceSample::ChGas], QString("655.20"));
    QCOMPARE(texts[TraceSample::ChPetrol], QString("8.23"));
    QCOMPARE(texts[TraceSample::ChTempAux1], QString("87.4"));
    QCOMPARE(texts[TraceSample::ChPressInject], QString("1.65"));
    QCOMPARE(texts[TraceSample::ChPower], QString("13.92"));
    QCOMPARE(texts[TraceSample::ChLambda], QString("0.45"));
    // With the flag false, the given text replaces the number.
    QCOMPARE(TraceValueText::of(s, false, "Off")[TraceSample::ChTempAux1], QString("Off"));
}

QTEST_GUILESS_MAIN(TestTraceScale)
#include "tst_tracescale.moc"
