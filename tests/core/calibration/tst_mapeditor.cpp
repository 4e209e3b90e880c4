/*
 * Drives the map editor with the calls that a mouse or keyboard would cause and compares the
 * resulting map, without a window. Times are in microseconds and factors in ten-thousandths, so
 * 10000 is 1.00 and the axes end at 25000 and 20000. A gesture runs as hover, press, move and
 * release, and the editor writes into the model that the checks then read. The last two tests use
 * the model alone, for the enrichment and for its two signals.
 */
#include "calibration/CalibrationMapModel.h"
#include "calibration/MapEditor.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using Values = CalibrationMap::Values;

struct Bench {
    CalibrationMapModel model;
    MapEditor editor{model};

    // Replaces the whole map, so the times go back to the defaults along with the new factors.
    void setFactors(const Values &factors) {
        CalibrationMap map;
        map.Factor_Point = factors;
        model.replace(map);
    }
    // Hover over point k, press, move to (t, f) and release there.
    void drag(int k, int t, int f) {
        const CalibrationMap &map = model.map();
        // Moving onto the point selects it, which the check below confirms before the button goes
        // down.
        editor.move(map.Petrol_Point[size_t(k)], map.Factor_Point[size_t(k)]);
        QCOMPARE(editor.Selected_Point(), k);
        editor.press(MapEditor::Button::Left);
        // Called by hand because no event loop turns here to fire the timer; until it has run,
        // moves after a press are ignored.
        editor.onKnikPointTimer(); // a drag, not a click
        editor.move(t, f);
        editor.release(t, f);
    }
    const Values &factors() const { return model.map().Factor_Point; }
};

} // namespace

class TestMapEditor : public QObject {
    Q_OBJECT
private slots:
    // The end points: parallel shift, rescaling about the far end or the knee, the flat tilt.
    void endPointDrags_data() {
        QTest::addColumn<Values>("start");
        QTest::addColumn<int>("knee");
        QTest::addColumn<int>("point");
        QTest::addColumn<int>("factor");
        QTest::addColumn<Values>("expected");
        const Values flat{10000, 10000, 10000, 10000, 10000, 10000, 10000, 10000, 10000};
        QTest::newRow("point 0 up, parallel")
            << flat << 0 << 0 << 12000
            << Values{12000, 12000, 12000, 12000, 12000, 12000, 12000, 12000, 12000};
        // Adding 3000 would lift point 4 to 21000, past the axis, so the distances from point 8
        // are scaled by (13000 - 8000) / (10000 - 8000) = 2.5 instead. Point 4 would then be 8000
        // + 10000 * 2.5 = 33000 and keeps its 18000.
        QTest::newRow("point 0 past 2.00: rescaled about point 8")
            << Values{10000, 10000, 10000, 10000, 18000, 10000, 10000, 10000, 8000} << 0 << 0
            << 13000 << Values{13000, 13000, 13000, 13000, 18000, 13000, 13000, 13000, 8000};
        QTest::newRow("point 0 down to 0 exactly")
            << Values{10000, 10000, 10000, 10000, 10000, 2000, 10000, 10000, 10000} << 0 << 0
            << 8000 << Values{8000, 8000, 8000, 8000, 8000, 0, 8000, 8000, 8000};
        // Point 5 would become 2000 - 3000 = -1000, so the whole drag is dropped and not just that
        // point. The row above shows that 0 itself is still allowed.
        QTest::newRow("point 0 down below 0: refused")
            << Values{10000, 10000, 10000, 10000, 10000, 2000, 10000, 10000, 10000} << 0 << 0
            << 7000 << Values{10000, 10000, 10000, 10000, 10000, 2000, 10000, 10000, 10000};
        // Point 0 is the fixed end. The scale is (12000 - 8000) / (10000 - 8000) = 2, which takes
        // point 4 from 12000 to 8000 + 4000 * 2 = 16000.
        QTest::newRow("point 8: points 1..8 about point 0")
            << Values{8000, 10000, 10000, 10000, 12000, 10000, 10000, 10000, 10000} << 0 << 8
            << 12000 << Values{8000, 12000, 12000, 12000, 16000, 12000, 12000, 12000, 12000};
        // A flat curve has no distance to scale, as 10000 - 10000 is zero, so the rise of 2000 is
        // shared out by time: point 1 at 2000 us gets 2000 * 2000 / 25000 = 160.
        QTest::newRow("flat, point 8 tilts by petrol time")
            << flat << 0 << 8 << 12000
            << Values{10000, 10160, 10320, 10480, 10720, 10960, 11280, 11600, 12000};
        // Points 1 to 3 take the same shares by time as in the row above, 160, 320 and 480, while
        // the dragged point and points 4 to 8 keep 10000.
        QTest::newRow("flat, knee 4, point 0 stays")
            << flat << 4 << 0 << 12000
            << Values{10000, 10160, 10320, 10480, 10000, 10000, 10000, 10000, 10000};
        // Distances from the knee at 12000 are halved, (11000 - 12000) / (10000 - 12000) = 0.5,
        // and the points before the knee are left alone.
        QTest::newRow("knee 4, point 8 moves 5..8 only")
            << Values{9000, 9500, 9800, 9900, 12000, 10000, 10000, 10000, 10000} << 4 << 8 << 11000
            << Values{9000, 9500, 9800, 9900, 12000, 11000, 11000, 11000, 11000};
        QTest::newRow("knee 4, point 0 moves 0..3 only")
            << Values{8000, 9000, 10000, 11000, 12000, 9000, 9000, 9000, 9000} << 4 << 0 << 10000
            << Values{10000, 10500, 11000, 11500, 12000, 9000, 9000, 9000, 9000};
        // The scale about point 0 is (6000 - 12000) / (10000 - 12000) = 3, so point 4 would reach
        // 12000 + 7000 * 3 = 33000. It is passed over and the other points still move.
        QTest::newRow("rescaled point beyond 2.00 keeps its value")
            << Values{12000, 10000, 10000, 10000, 19000, 10000, 10000, 10000, 10000} << 0 << 8
            << 6000 << Values{12000, 6000, 6000, 6000, 19000, 6000, 6000, 6000, 6000};
    }
    void endPointDrags() {
        QFETCH(Values, start);
        QFETCH(int, knee);
        QFETCH(int, point);
        QFETCH(int, factor);
        QFETCH(Values, expected);
        Bench b;
        b.setFactors(start);
        // Knee 0 in the rows means no knee, so knee mode is switched on only where a row names
        // one.
        b.model.setKnee(knee, knee != 0);
        b.drag(point, b.model.map().Petrol_Point[size_t(point)], factor);
        QCOMPARE(b.factors(), expected);
        QCOMPARE(b.editor.Selected_Point(), -1);
    }

    void innerPointMovesInStepsBetweenItsNeighbours() {
        Bench b;
        QSignalSpy changed(&b.model, &CalibrationMapModel::changed);
        // Less than 50 us and 0.01 from where it was picked: nothing.
        b.drag(3, 6040, 10090);
        QCOMPARE(b.model.map(), CalibrationMap::defaults());
        QCOMPARE(changed.count(), 0);
        // Steps of 50 us and 0.01 toward the position.
        b.drag(3, 7073, 11150);
        // From 6000 and 10000 the distances are 1073 and 1150, which hold 21 and 11 whole steps:
        // 6000 + 1050 = 7050 and 10000 + 1100 = 11100.
        QCOMPARE(b.model.map().Petrol_Point[3], 7050);
        QCOMPARE(b.model.map().Factor_Point[3], 11100);
        // Onto its neighbour's time: refused.
        b.drag(3, 9000, 11100);
        QCOMPARE(b.model.map().Petrol_Point[3], 7050);
        // Outside the axes: nothing.
        b.drag(3, 7050, 20100);
        QCOMPARE(b.model.map().Factor_Point[3], 11100);
    }

    void hoverHitsWithinFourPixels() {
        Bench b;
        // Four pixels are 207 us and 250 of factor.
        b.editor.move(6000 + 207, 10000 - 250);
        QCOMPARE(b.editor.Selected_Point(), 3);
        // 260 us is about five pixels. The miss also drops the selection made by the hover before
        // it.
        b.editor.move(6000 + 260, 10000);
        QCOMPARE(b.editor.Selected_Point(), -1);
    }

    void digitKeysAndArrows() {
        Bench b;
        b.editor.CLB_Key_Point(3);
        QCOMPARE(b.editor.Selected_Point(), 3);
        QVERIFY(b.editor.keyboardSelection());
        b.editor.CLB_Arrow_Key(MapEditor::TimeStep, 0);
        b.editor.CLB_Arrow_Key(MapEditor::TimeStep, 0);
        b.editor.CLB_Arrow_Key(0, MapEditor::FactorStep);
        QCOMPARE(b.model.map().Petrol_Point[3], 6100);
        QCOMPARE(b.model.map().Factor_Point[3], 10100);
        // Hovering does not take the selection away from the keyboard.
        b.editor.move(0, 10000);
        QCOMPARE(b.editor.Selected_Point(), 3);
        // The same digit again deselects.
        b.editor.CLB_Key_Point(3);
        QCOMPARE(b.editor.Selected_Point(), -1);
        // With nothing selected the arrow has no point to move, so point 3 keeps its value.
        b.editor.CLB_Arrow_Key(0, MapEditor::FactorStep);
        QCOMPARE(b.model.map().Factor_Point[3], 10100);
        // No point 9.
        b.editor.CLB_Key_Point(9);
        QCOMPARE(b.editor.Selected_Point(), -1);
        // Point 0 moves vertically only; to the left is off the axis.
        b.editor.CLB_Key_Point(0);
        b.editor.CLB_Arrow_Key(-MapEditor::TimeStep, 0);
        b.editor.CLB_Arrow_Key(MapEditor::TimeStep, 0);
        QCOMPARE(b.model.map().Petrol_Point[0], 0);
        b.editor.escape();
        QCOMPARE(b.editor.Selected_Point(), -1);
    }

    void kneeByKeys() {
        Bench b;
        b.editor.keyP();
        b.editor.CLB_Key_Point(4);
        QCOMPARE(b.model.Knik_Point(), 4);
        QVERIFY(b.model.Knik_Mode());
        // The digit is used up by the pending P and does not select the point as well.
        QCOMPARE(b.editor.Selected_Point(), -1);
        // P then an end point: knee unchanged, knee mode on.
        b.editor.keyP();
        b.editor.CLB_Key_Point(8);
        QCOMPARE(b.model.Knik_Point(), 4);
        QVERIFY(b.model.Knik_Mode());
        // O then another point: the knee stays.
        b.editor.keyO();
        b.editor.CLB_Key_Point(5);
        QCOMPARE(b.model.Knik_Point(), 4);
        // O then the knee: removed, knee mode off.
        b.editor.keyO();
        b.editor.CLB_Key_Point(4);
        QCOMPARE(b.model.Knik_Point(), 0);
        QVERIFY(!b.model.Knik_Mode());
        // O without knee mode does nothing; P followed by Esc still waits for its digit.
        b.editor.keyO();
        QVERIFY(!b.editor.kneePending());
        b.editor.keyP();
        b.editor.escape();
        b.editor.CLB_Key_Point(2);
        QCOMPARE(b.model.Knik_Point(), 2);
    }

    void shortRightClickSetsTheKnee() {
        Bench b;
        b.editor.move(4000, 10000);
        b.editor.press(MapEditor::Button::Right);
        QVERIFY(b.editor.Timer_KnikPoint().isActive());
        // The release comes before the timer has run, so the press counts as a click and not as
        // the start of a drag.
        b.editor.release(4000, 10000);
        QCOMPARE(b.model.Knik_Point(), 2);
        QVERIFY(b.model.Knik_Mode());
        // Point 0 can never be the knee.
        b.editor.move(0, 10000);
        b.editor.press(MapEditor::Button::Right);
        b.editor.release(0, 10000);
        QCOMPARE(b.model.Knik_Point(), 2);
        // While the knee timer runs, moves are ignored.
        b.editor.move(6000, 10000);
        b.editor.press(MapEditor::Button::Left);
        b.editor.move(6000, 12000);
        QCOMPARE(b.model.map().Factor_Point[3], 10000);
    }

    void offsetOfAllFactors() {
        Bench b;
        QVERIFY(b.editor.offsetFactors(1));
        QCOMPARE(b.factors()[8], 10100);
        Values high = b.factors();
        // 19900 + 100 lands exactly on 20000 and is refused already. The other points stay too: an
        // offset moves all of them or none.
        high[2] = 19900;
        b.setFactors(high);
        QVERIFY(!b.editor.offsetFactors(1));
        QCOMPARE(b.factors()[0], 10100);
        Values low = b.factors();
        low[2] = 50;
        b.setFactors(low);
        QVERIFY(!b.editor.offsetFactors(-1));
        QCOMPARE(b.factors()[2], 50);
    }

    void enrichment() {
        CalibrationMapModel model;
        // 30 ms is nearest to point 8: nothing.
        model.CLB_Apply_Enrichment(true, 30);
        QCOMPARE(model.map(), CalibrationMap::defaults());
        QCOMPARE(model.Knik_Point(), 0);
        // 10 ms: point 4 (9 ms is nearer than 12 ms).
        model.CLB_Apply_Enrichment(true, 10);
        QCOMPARE(model.Knik_Point(), 4);
        // The knee point moves to the given 10 ms and the points after it are spread evenly up to
        // 25 ms, (25000 - 10000) / 4 = 3750 us apart.
        QCOMPARE(model.map().Petrol_Point,
                 (Values{0, 2000, 4000, 6000, 10000, 13750, 17500, 21250, 25000}));
        // The factors fall evenly from 10000 at the knee to 0 at point 8, by 2500 a point.
        QCOMPARE(model.map().Factor_Point,
                 (Values{10000, 10000, 10000, 10000, 10000, 7500, 5000, 2500, 0}));
        QVERIFY(model.Enrichment_Backup().has_value());
        QCOMPARE(*model.Enrichment_Backup(), CalibrationMap::defaults());
        // Off: the map as it was.
        model.CLB_Apply_Enrichment(false, 10);
        QCOMPARE(model.map(), CalibrationMap::defaults());
        QCOMPARE(model.Knik_Point(), 0);
    }

    void replaceAndDefault() {
        CalibrationMapModel model;
        model.setKnee(3, true);
        QSignalSpy replaced(&model, &CalibrationMapModel::replaced);
        QSignalSpy changed(&model, &CalibrationMapModel::changed);
        CalibrationMap map;
        map.Factor_Point[1] = 5000;
        model.edit(map);
        // An edit announces itself by changed alone; replaced comes only when CLB_Set_Default puts
        // in a whole map.
        QCOMPARE(replaced.count(), 0);
        QCOMPARE(changed.count(), 1);
        model.CLB_Set_Default();
        QCOMPARE(replaced.count(), 1);
        QCOMPARE(model.map(), CalibrationMap::defaults());
        QCOMPARE(model.Knik_Point(), 3); // the default keeps the knee
    }
};

QTEST_GUILESS_MAIN(TestMapEditor)
#include "tst_mapeditor.moc"
