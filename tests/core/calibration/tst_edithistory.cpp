/*
 * Checks undo and redo over two kinds of state at once, the correction map and the correction
 * tables. Bench ties one history to the map, the tables and the editor; the tests then edit
 * through the editor, the map or a table and walk the steps back, last made first undone.
 * Replacing the map or laying out the tables again ends the history.
 */
#include "calibration/CalibrationMapModel.h"
#include "calibration/CorrectionTables.h"
#include "calibration/EditHistory.h"
#include "calibration/MapEditor.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using Kind = CorrectionTable::Kind;

// The members must stay declared in this order: editor is built from map, and history from the
// three before it.
struct Bench {
    CalibrationMapModel map;
    CorrectionTables tables;
    MapEditor editor{map};
    EditHistory history{map, tables, editor};

    // Drag point 3 up in several moves.
    void drag() {
        editor.move(6000, 10000);
        editor.press(MapEditor::Button::Left);
        for (int f = 10200; f <= 11000; f += 200)
            editor.move(6000, f);
        editor.release(6000, 11000);
    }
};

} // namespace

class TestEditHistory : public QObject {
    Q_OBJECT
private slots:
    void dragAndBlockAreOneStepEach() {
        Bench b;
        b.drag();
        QCOMPARE(b.map.map().Factor_Point[3], 11000);
        CorrectionTable &factor = b.tables.table(Kind::Cor_Factor);
        const QVector<int> before = factor.values();
        factor.stepBlock(0, 0, 3, 2, 1);
        const QVector<int> after = factor.values();
        QCOMPARE(b.history.undoCount(), 2);

        // Clears the modified flag left by stepBlock, so that the check after undo can only be
        // answered by the undo itself.
        b.tables.takeModified();
        b.history.undo();
        QCOMPARE(factor.values(), before);
        QVERIFY(b.tables.takeModified()); // an undone table goes out with the next write
        QCOMPARE(b.map.map().Factor_Point[3], 11000);
        b.history.undo();
        QCOMPARE(b.map.map(), CalibrationMap::defaults());
        QVERIFY(!b.history.canUndo());

        b.history.redo();
        QCOMPARE(b.map.map().Factor_Point[3], 11000);
        b.history.redo();
        QCOMPARE(factor.values(), after);
        QVERIFY(!b.history.canRedo());
    }

    void keysDefaultAndTableButtons() {
        Bench b;
        QSignalSpy restored(&b.history, &EditHistory::mapRestored);
        b.editor.CLB_Key_Point(2);
        b.editor.CLB_Arrow_Key(0, MapEditor::FactorStep);
        b.editor.CLB_Arrow_Key(0, MapEditor::FactorStep);
        const CalibrationMap edited = b.map.map();
        // Goes through edit and not replace, because a replace would empty the history that is
        // counted below.
        b.map.edit(CalibrationMap::defaults()); // the tab's Default
        b.tables.clear(Kind::Cor_Factor);
        b.tables.setFactory(Kind::Cor_Factor);
        // Two arrow presses, the default, the clear and the factory values make 5; selecting point
        // 2 is no step.
        QCOMPARE(b.history.undoCount(), 5);
        b.history.undo();
        b.history.undo();
        b.history.undo();
        QCOMPARE(b.map.map(), edited);
        // Only the third undo reaches the map; the first two restore the table.
        QCOMPARE(restored.count(), 1);
        // A new edit drops what could be redone.
        b.editor.offsetFactors(1);
        QVERIFY(!b.history.canRedo());
    }

    void readOrLoadStartsAFreshHistory() {
        Bench b;
        b.drag();
        b.tables.table(Kind::OffSet_Petrol).Commit_Cell(0, 0, QStringLiteral("1.5"));
        QVERIFY(b.history.canUndo());
        CalibrationMap fromEcu;
        fromEcu.Factor_Point[1] = 9000;
        b.map.replace(fromEcu);
        QVERIFY(!b.history.canUndo());
        b.history.undo();
        QCOMPARE(b.map.map(), fromEcu);
        b.drag();
        b.tables.setAxes(b.tables.axes()); // a read of the tables lays them out again
        QVERIFY(!b.history.canUndo());
    }
};

QTEST_GUILESS_MAIN(TestEditHistory)
#include "tst_edithistory.moc"
