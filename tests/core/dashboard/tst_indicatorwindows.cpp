/*
 * Checks IndicatorWindows, which keeps the set of open indicator windows with their places and
 * font sizes, stores them as Form_ICO_ keys, and supplies the text each window shows. The tests
 * follow that path: open, place, write to a Key_Store, read back and restore, then format live
 * values or take the texts of a recorded trace instead. Windows are addressed by a number, where
 * 13 is refused as unknown and 0 means that a control opens nothing. Static helpers for screen
 * placement, font fitting and control names are tested with plain rectangles, sizes and strings,
 * without showing a window.
 */
#include "config/Key_Store.h"
#include "dashboard/IndicatorWindows.h"
#include "link/LiveData.h"

#include <QSignalSpy>
#include <QTest>

class TestIndicatorWindows : public QObject {
    Q_OBJECT
private slots:
    void openingTwiceLeavesOneWindow();
    void smallSizesAreHeld_data();
    void smallSizesAreHeld();
    void openWindowsAreWrittenInRisingOrderAndReadBack();
    void closingRemovesTheKeysAtOnce();
    void impossibleEntriesAreSkippedOrClamped_data();
    void impossibleEntriesAreSkippedOrClamped();
    void placeOffEveryScreenMovesToThePrimary_data();
    void placeOffEveryScreenMovesToThePrimary();
    void fittedFontFillsButNeverOverflows_data();
    void fittedFontFillsButNeverOverflows();
    void valuesFollowTheirFormats_data();
    void valuesFollowTheirFormats();
    void aRecordedTraceReplacesTheLiveValues_data();
    void aRecordedTraceReplacesTheLiveValues();
    void onlyAChangedSourceRewritesTheWindows();
    void calibrationControlsOpenTheirWindows_data();
    void calibrationControlsOpenTheirWindows();
};

void TestIndicatorWindows::openingTwiceLeavesOneWindow() {
    IndicatorWindows windows;
    QSignalSpy opened(&windows, &IndicatorWindows::opened);
    // open() returns true just when it adds a window. A second call for the same number and a call
    // with an unknown number both return false and emit nothing, which is why opened is counted
    // once for three calls.
    QVERIFY(windows.open(IndicatorWindows::Rpm));
    QVERIFY(!windows.open(IndicatorWindows::Rpm));
    QVERIFY(!windows.open(13));
    QCOMPARE(opened.count(), 1);
    QCOMPARE(windows.openWindows(), QList<int>{IndicatorWindows::Rpm});
    // The default place: the design client size less the frame on each side.
    QCOMPARE(windows.place(1).geometry, QRect(4, 4, 185, 125));
    QCOMPARE(windows.place(1).digitSize, 40);
    QCOMPARE(windows.place(1).unitSize, 10);
}

// Width and height are held separately, at no less than 150 and 100: 120 x 300 becomes 150 x 300,
// so a side that is already large enough is left alone.
void TestIndicatorWindows::smallSizesAreHeld_data() {
    QTest::addColumn<QSize>("requested");
    QTest::addColumn<QSize>("held");
    QTest::newRow("dragged small") << QSize(100, 60) << QSize(150, 100);
    QTest::newRow("narrow only") << QSize(120, 300) << QSize(150, 300);
    QTest::newRow("negative") << QSize(-20, -1) << QSize(150, 100);
    QTest::newRow("large") << QSize(800, 400) << QSize(800, 400);
}

void TestIndicatorWindows::smallSizesAreHeld() {
    QFETCH(QSize, requested);
    QFETCH(QSize, held);
    IndicatorWindows windows;
    windows.open(IndicatorWindows::Battery);
    windows.setPlace(IndicatorWindows::Battery, {QRect(QPoint(10, 20), requested), 30, 8});
    // The top left corner must stay where it was asked for; just the size is raised.
    QCOMPARE(windows.place(IndicatorWindows::Battery).geometry, QRect(QPoint(10, 20), held));
}

void TestIndicatorWindows::openWindowsAreWrittenInRisingOrderAndReadBack() {
    IndicatorWindows windows;
    // Window 7 is opened before window 1 on purpose, so that the rising order of the keys cannot
    // come from the order of opening.
    windows.open(IndicatorWindows::Battery);
    windows.open(IndicatorWindows::Rpm);
    windows.setPlace(IndicatorWindows::Battery, {QRect(300, 200, 240, 160), 52, 12});
    // The negative left edge is a valid place on a screen to the left of the primary one, so it
    // must survive the round trip unchanged.
    windows.setPlace(IndicatorWindows::Rpm, {QRect(-900, 40, 400, 180), 70, 14});

    Key_Store store(QStringLiteral("windows-1252"));
    // The store already holds a key of its own, as a settings file would. The filter below leaves
    // it out, so that just the window keys are compared.
    store.Store_Open_Bytes(QByteArray("Language English\r\n"));
    windows.writeKeys(store);
    const QStringList icoKeys = store.keys().filter(QStringLiteral("Form_ICO_"));
    QCOMPARE(icoKeys, IndicatorWindows::keysOf(1) + IndicatorWindows::keysOf(7));
    QCOMPARE(store.Store_Find(QStringLiteral("Form_ICO_Flag_1"))->value, QStringLiteral("True"));

    const QMap<int, IndicatorPlace> stored = IndicatorWindows::readKeys(store);
    QCOMPARE(stored.keys(), (QList<int>{1, 7}));
    QCOMPARE(stored[7], (IndicatorPlace{QRect(300, 200, 240, 160), 52, 12}));
    QCOMPARE(stored[1], (IndicatorPlace{QRect(-900, 40, 400, 180), 70, 14}));

    IndicatorWindows next;
    QSignalSpy placed(&next, &IndicatorWindows::placeChanged);
    // restore() opens the stored windows as well as placing them, and announces one placeChanged
    // for each of the two.
    next.restore(stored);
    QCOMPARE(next.openWindows(), (QList<int>{1, 7}));
    QCOMPARE(next.place(7), stored[7]);
    QCOMPARE(placed.count(), 2);
}

void TestIndicatorWindows::closingRemovesTheKeysAtOnce() {
    IndicatorWindows windows;
    QStringList removed;
    // The remover collects the keys instead of touching a file. It is called from close() itself,
    // so the keys are gone without waiting for the next writeKeys().
    windows.setKeyRemover([&removed](const QStringList &keys) { removed += keys; });
    windows.close(IndicatorWindows::Battery); // not open: the file is left alone
    QVERIFY(removed.isEmpty());
    windows.open(IndicatorWindows::Battery);
    QSignalSpy closed(&windows, &IndicatorWindows::closed);
    windows.close(IndicatorWindows::Battery);
    QCOMPARE(closed.count(), 1);
    QVERIFY(!windows.isOpen(IndicatorWindows::Battery));
    QCOMPARE(removed, IndicatorWindows::keysOf(7));
}

void TestIndicatorWindows::impossibleEntriesAreSkippedOrClamped_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("restored");
    QTest::addColumn<IndicatorPlace>("place");
    // One complete entry for window 3 that the rows below damage in one respect each. It is const
    // and replace() changes its array in place, so each row works on its own copy.
    const QByteArray whole = "Form_ICO_Flag_3 True\r\nForm_ICO_Top_3 50\r\nForm_ICO_Left_3 60\r\n"
                             "Form_ICO_Width_3 200\r\nForm_ICO_Height_3 140\r\n"
                             "Form_ICO_Size_Dig_3 33\r\nForm_ICO_Size_Dim_3 9\r\n";
    // QRect takes left before top, while the file lists Top first: Top 50 and Left 60 become
    // QRect(60, 50, ...).
    const IndicatorPlace good{QRect(60, 50, 200, 140), 33, 9};
    QTest::newRow("whole") << whole << true << good;
    QTest::newRow("flag false") << QByteArray(whole).replace("True", "False") << false
                                << IndicatorPlace{};
    QTest::newRow("flag garbled") << QByteArray(whole).replace("True", "yes") << false
                                  << IndicatorPlace{};
    // A missing or unreadable position or size drops the whole entry, since there is no sensible
    // place to show the window.
    QTest::newRow("no top") << QByteArray(whole).replace("Form_ICO_Top_3 50\r\n", "") << false
                            << IndicatorPlace{};
    QTest::newRow("width not a number")
        << QByteArray(whole).replace("Width_3 200", "Width_3 wide") << false << IndicatorPlace{};
    // A number that can be read but is too small keeps the entry and is raised to the minimum: -5
    // x -9 becomes 150 x 100.
    QTest::newRow("negative sizes") << QByteArray(whole)
                                           .replace("Width_3 200", "Width_3 -5")
                                           .replace("Height_3 140", "Height_3 -9")
                                    << true << IndicatorPlace{QRect(60, 50, 150, 100), 33, 9};
    // Font sizes below 1 fall back to the defaults of 40 and 10 rather than dropping the entry.
    QTest::newRow("font size 0")
        << QByteArray(whole).replace("Dig_3 33", "Dig_3 0").replace("Dim_3 9", "Dim_3 -2") << true
        << IndicatorPlace{QRect(60, 50, 200, 140), 40, 10};
    // The two font sizes fall back independently: the missing digit size becomes 40, while the
    // stored unit size 9 is kept.
    QTest::newRow("font sizes missing")
        << QByteArray(whole).replace("Form_ICO_Size_Dig_3 33\r\n", "") << true
        << IndicatorPlace{QRect(60, 50, 200, 140), 40, 9};
    // The top edge is clamped to 32767, which keeps later sums of position and size far from
    // integer overflow.
    QTest::newRow("huge place") << QByteArray(whole).replace("Top_3 50", "Top_3 2000000000") << true
                                << IndicatorPlace{QRect(60, 32767, 200, 140), 33, 9};
    // Each key is renumbered from 3 to 13. The test then expects an empty map, so the unknown
    // number must not appear under 13 either.
    QTest::newRow("unknown index")
        << QByteArray(whole).replace("_3 ", "_13 ") << false << IndicatorPlace{};
}

void TestIndicatorWindows::impossibleEntriesAreSkippedOrClamped() {
    QFETCH(QByteArray, file);
    QFETCH(bool, restored);
    QFETCH(IndicatorPlace, place);
    Key_Store store(QStringLiteral("windows-1252"));
    store.Store_Open_Bytes(file);
    const QMap<int, IndicatorPlace> stored = IndicatorWindows::readKeys(store);
    QCOMPARE(stored.contains(3), restored);
    // The size check catches an entry stored under a wrong number, which contains(3) alone would
    // miss.
    QCOMPARE(stored.size(), restored ? 1 : 0);
    if (restored)
        QCOMPARE(stored[3], place);
}

void TestIndicatorWindows::placeOffEveryScreenMovesToThePrimary_data() {
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<QRect>("placed");
    // Primary 1920 x 1080 at the origin, a second screen to its left.
    QTest::newRow("on the primary") << QRect(100, 100, 200, 150) << QRect(100, 100, 200, 150);
    QTest::newRow("on the second") << QRect(-1000, 100, 200, 150) << QRect(-1000, 100, 200, 150);
    // The primary ends at x = 1920 and the second screen spans -1280 to -1, so a window at 2500
    // touches neither. It moves to the primary's origin and keeps its size.
    QTest::newRow("monitor unplugged") << QRect(2500, 300, 200, 150) << QRect(0, 0, 200, 150);
    // From 1910 just 10 pixels of the window remain on the primary, too little to take hold of, so
    // it counts as off screen although the rectangles overlap.
    QTest::newRow("a sliver showing") << QRect(1910, 300, 200, 150) << QRect(0, 0, 200, 150);
    // Besides being moved, the window is cut to the primary's size, from 3000 x 2000 to 1920 x
    // 1080.
    QTest::newRow("larger than the primary")
        << QRect(5000, 5000, 3000, 2000) << QRect(0, 0, 1920, 1080);
}

void TestIndicatorWindows::placeOffEveryScreenMovesToThePrimary() {
    QFETCH(QRect, stored);
    QFETCH(QRect, placed);
    const QRect primary(0, 0, 1920, 1080);
    const QList<QRect> screens{primary, QRect(-1280, 0, 1280, 1024)};
    QCOMPARE(IndicatorWindows::ontoScreens(stored, screens, primary), placed);
}

// The start size is where the search begins and must not limit the result: 8 has to grow for the
// wide panel, and 1000, which measures 2400 x 1500, has to shrink for a 300 x 200 one.
void TestIndicatorWindows::fittedFontFillsButNeverOverflows_data() {
    QTest::addColumn<QSize>("panel");
    QTest::addColumn<int>("start");
    QTest::newRow("design size") << QSize(177, 80) << 40;
    QTest::newRow("wide, from small") << QSize(600, 120) << 8;
    QTest::newRow("tall") << QSize(150, 400) << 40;
    QTest::newRow("tiny") << QSize(20, 10) << 40;
    QTest::newRow("huge start") << QSize(300, 200) << 1000;
}

void TestIndicatorWindows::fittedFontFillsButNeverOverflows() {
    QFETCH(QSize, panel);
    QFETCH(int, start);
    // "1234" in a font whose digits are 0.6 em wide and whose line is 1.5 em high.
    const auto measure = [](int points) { return QSize(points * 4 * 6 / 10, points * 3 / 2); };
    const int size =
        IndicatorWindows::fitFont(panel, start, IndicatorWindows::DigitMargin, measure);
    QVERIFY(size >= 1);
    const QSize text = measure(size);
    // Size 1 is the floor, so there the text may overflow a tiny panel; from 2 upwards it has to
    // fit.
    if (size > 1) {
        QVERIFY2(text.width() <= panel.width() && text.height() <= panel.height(),
                 qPrintable(QStringLiteral("%1 pt").arg(size)));
    }
    // Large enough that the text fills at least a third of the panel's limiting side.
    if (panel.width() >= 100 && panel.height() >= 60)
        QVERIFY(text.width() * 3 >= panel.width() || text.height() * 3 >= panel.height());
}

void TestIndicatorWindows::valuesFollowTheirFormats_data() {
    QTest::addColumn<int>("window");
    QTest::addColumn<QString>("text");
    QTest::newRow("rpm") << 1 << "850";
    // The value is cut, not rounded: 4537 becomes 453 steps of 10 us and shows 4.53, where
    // rounding would give 4.54.
    QTest::newRow("petrol, 10 us cut") << 2 << "4.53";
    QTest::newRow("gas") << 3 << "5.10";
    // Temperatures arrive in tenths of a degree, so -125 reads -12.5 and the sign must be kept.
    QTest::newRow("aux1") << 4 << "-12.5";
    QTest::newRow("pressure") << 6 << "1.18";
    QTest::newRow("battery") << 7 << "13.90";
    QTest::newRow("lambda") << 8 << "0.45";
    QTest::newRow("gas factor") << 9 << "1.17"; // floor(150 / 1.28) = 117
    QTest::newRow("correction cell") << 10 << "0.95";
}

void TestIndicatorWindows::valuesFollowTheirFormats() {
    QFETCH(int, window);
    QFETCH(QString, text);
    LiveData d;
    d.rpm = 850;
    d.petrolAvg = 4537;
    d.gasAvg = 5104;
    d.aux1Temp = -125;
    d.pressure = 118;
    d.supplyVolt = 1390;
    d.lambdaVolt = 45;
    d.gasFactor = 150;
    IndicatorWindows windows;
    // Correction cells take their text from this callback and not from LiveData. It answers just
    // for number 10, so a wrong window number would yield an empty text and fail the row.
    windows.setFactorTexts([](int n) { return n == 10 ? QStringLiteral("0.95") : QString(); });
    QCOMPARE(windows.value(window, d), text);
}

namespace {
// Holds the same readings as the format test plus ecuTemp, where 312 gives the 31.2 expected in
// window 5.
LiveData sampleReply() {
    LiveData d;
    d.rpm = 850;
    d.petrolAvg = 4537;
    d.gasAvg = 5104;
    d.aux1Temp = -125;
    d.ecuTemp = 312;
    d.pressure = 118;
    d.supplyVolt = 1390;
    d.lambdaVolt = 45;
    d.gasFactor = 150;
    return d;
}

// The trace view's texts: rpm, gas, petrol, AUX1, pressure, battery, lambda.
const IndicatorTraceTexts TraceTexts{"2100", "6.20", "7.35", "88.0", "1.05", "14.10", "0.80"};
} // namespace

void TestIndicatorWindows::aRecordedTraceReplacesTheLiveValues_data() {
    QTest::addColumn<int>("window");
    QTest::addColumn<QString>("live");
    // Empty: the window keeps its text.
    QTest::addColumn<QString>("whileTracing");
    QTest::newRow("rpm") << 1 << "850"
                         << "2100";
    // The trace texts list gas before petrol, while petrol is window 2 and gas window 3. These two
    // rows fail if the texts are assigned in window order.
    QTest::newRow("petrol") << 2 << "4.53"
                            << "7.35";
    QTest::newRow("gas") << 3 << "5.10"
                         << "6.20";
    QTest::newRow("aux1") << 4 << "-12.5"
                          << "88.0";
    // The trace has no text for this window. shownValue() then returns nullopt, which tells the
    // caller to leave the old text standing, unlike an empty string, which would blank it.
    QTest::newRow("aux2 keeps its text") << 5 << "31.2"
                                         << "";
    QTest::newRow("pressure") << 6 << "1.18"
                              << "1.05";
    QTest::newRow("battery") << 7 << "13.90"
                             << "14.10";
    QTest::newRow("lambda") << 8 << "0.45"
                            << "0.80";
    // The factor windows are not part of the trace and go on showing live values while it is
    // displayed.
    QTest::newRow("gas factor stays live") << 9 << "1.17"
                                           << "1.17";
    QTest::newRow("correction cell stays") << 11 << "0.95"
                                           << "0.95";
}

void TestIndicatorWindows::aRecordedTraceReplacesTheLiveValues() {
    QFETCH(int, window);
    QFETCH(QString, live);
    QFETCH(QString, whileTracing);
    IndicatorWindows windows;
    windows.setFactorTexts([](int) { return QStringLiteral("0.95"); });
    const LiveData d = sampleReply();
    QCOMPARE(windows.shownValue(window, d), std::optional<QString>(live));

    windows.setTraceTexts(TraceTexts);
    QVERIFY(windows.followsTrace());
    const std::optional<QString> shown = windows.shownValue(window, d);
    if (whileTracing.isEmpty())
        QVERIFY(!shown);
    else
        QCOMPARE(shown, std::optional<QString>(whileTracing));

    // Dropping the trace must bring the live text back at once, without a new reply.
    windows.setTraceTexts(std::nullopt);
    QCOMPARE(windows.shownValue(window, d), std::optional<QString>(live));
}

void TestIndicatorWindows::onlyAChangedSourceRewritesTheWindows() {
    IndicatorWindows windows;
    QSignalSpy rewritten(&windows, &IndicatorWindows::valuesChanged);
    // No trace is set at the start, so clearing it changes nothing and must stay silent.
    windows.setTraceTexts(std::nullopt);
    QCOMPARE(rewritten.count(), 0);
    windows.setTraceTexts(TraceTexts);
    // Setting equal texts again is no change; the texts are compared by content, which spares the
    // windows a needless rewrite.
    windows.setTraceTexts(TraceTexts);
    QCOMPARE(rewritten.count(), 1);
    IndicatorTraceTexts moved = TraceTexts;
    moved[0] = QStringLiteral("2200"); // the track bar moved
    windows.setTraceTexts(moved);
    QCOMPARE(rewritten.count(), 2);
    QCOMPARE(windows.shownValue(1, sampleReply()), std::optional<QString>("2200"));
    // Going back to live values is a change of source, so it is announced like a new trace.
    windows.setTraceTexts(std::nullopt);
    QCOMPARE(rewritten.count(), 3);
    QVERIFY(!windows.shownValue(13, sampleReply()));
}

void TestIndicatorWindows::calibrationControlsOpenTheirWindows_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("window");
    QTest::newRow("rpm label") << "Label_CLB_RPM" << 1;
    // The panel and the label of the same name differ here: the label opens window 1 and the panel
    // window 2. A lookup by the name's ending alone would break this row.
    QTest::newRow("rpm panel opens petrol") << "Panel_CLB_RPM" << 2;
    QTest::newRow("petrol label") << "Label_CLB_Petrol" << 2;
    QTest::newRow("petrol panel") << "Panel_CLB_Petrol" << 2;
    QTest::newRow("gas") << "Panel_CLB_Gas" << 3;
    QTest::newRow("pressure") << "Label_CLB_Pressure" << 6;
    QTest::newRow("battery") << "Panel_CLB_Power" << 7;
    QTest::newRow("lambda picture") << "Image_CLB_Lambda" << 8;
    QTest::newRow("lambda panel") << "Panel_CLB_Lambda" << 8;
    QTest::newRow("factor") << "Label_CLB_Factor" << 9;
    QTest::newRow("pump status opens nothing") << "Panel_CLB_Pump_Status" << 0;
    // The ending matches a known control but the prefix is GEN, not CLB, so nothing may open.
    QTest::newRow("general tab's name") << "Panel_GEN_RPM" << 0;
}

void TestIndicatorWindows::calibrationControlsOpenTheirWindows() {
    QFETCH(QString, control);
    QFETCH(int, window);
    QCOMPARE(IndicatorWindows::openedByCalibrationControl(control), window);
}

// Unlike the guiless main, this creates a GUI application object when the target uses Qt Gui, so a
// run needs a platform plugin, for which offscreen will do.
QTEST_MAIN(TestIndicatorWindows)
#include "tst_indicatorwindows.moc"
