/*
 * Checks the three correction tables through their axes, wire format, cell editing, factory
 * values, file keys and live position. CorrectionTables owns a Cor_Factor, an OffSet_Gas and an
 * OffSet_Petrol table, whose sizes all follow from one CorrectionAxes. Values are held as integer
 * hundredths; payload() turns them into bytes, and decode() takes them back from a frame once the
 * axes match. Edits set a modified mark that takeModified() reads and resets, while decoding and
 * loading factory values on an axes or injector type change leave it unset. Tests that depend on
 * the gas offsets set the injector type callback before setAxes(), which fills in the factory
 * values.
 */
#include "calibration/CorrectionTables.h"
#include "config/Key_Store.h"
#include "link/CommandSet.h"
#include "link/Frame.h"
#include "link/LiveData.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using Kind = CorrectionTable::Kind;

// The axis values are highest indexes, not counts: c = 19 gives 20 columns. Only entries 3, 6 and
// 11 of the array are set here, as columns, factor rows and voltage rows.
CorrectionAxes axesOf(int c, int r, int v) {
    CorrectionAxes axes;
    axes.v[3] = c;
    axes.v[6] = r;
    axes.v[11] = v;
    return axes;
}

// Every cell a different value, so a shifted or transposed table shows.
void fillPattern(CorrectionTables &tables) {
    // Factors stay within 1 to 199 and offsets within 0 to 255, the ranges the wire can carry.
    // Adding the kind makes the two offset tables differ from each other, so a swap would show.
    for (const Kind kind : {Kind::Cor_Factor, Kind::OffSet_Gas, Kind::OffSet_Petrol}) {
        CorrectionTable &t = tables.table(kind);
        for (int r = 0; r < t.rows(); ++r)
            for (int c = 0; c < t.columns(); ++c)
                t.putValue(r, c,
                           kind == Kind::Cor_Factor ? 1 + (r * 7 + c * 3) % 199
                                                    : (r * 11 + c * 5 + int(kind)) % 256);
    }
}

} // namespace

class TestCorrectionTables : public QObject {
    Q_OBJECT
private slots:
    void frameLengthFollowsTheAxes_data() {
        QTest::addColumn<int>("c");
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("v");
        QTest::addColumn<int>("length");
        // 20 * 24 factor cells, 20 * 12 gas offsets and 12 petrol offsets make 732 bytes; the
        // frame adds 3.
        QTest::newRow("defaults") << 19 << 23 << 11 << 735;
        QTest::newRow("small") << 3 << 4 << 2 << 4 * 8 + 6;
        QTest::newRow("one column") << 0 << 9 << 5 << 1 * 16 + 9;
        QTest::newRow("wide") << 31 << 14 << 12 << 32 * 28 + 16;
    }
    void frameLengthFollowsTheAxes() {
        QFETCH(int, c);
        QFETCH(int, r);
        QFETCH(int, v);
        QFETCH(int, length);
        const CorrectionAxes axes = axesOf(c, r, v);
        QCOMPARE(CorrectionTables::frameLength(axes), length);
        // The command set's reply length of Read_Correction is the same formula.
        CommandSet commands;
        commands.lengths.correctionC = c;
        commands.lengths.correctionR = r;
        commands.lengths.correctionV = v;
        QCOMPARE(commands.replyLength(55), length);
        // The payload is exactly the cells: (C+1)(R+1) + (C+1)(V+1) + (V+1).
        CorrectionTables tables;
        tables.setAxes(axes);
        // The 3 bytes of difference are the frame around the payload.
        QCOMPARE(tables.payload().size(), length - 3);
        QCOMPARE(tables.table(Kind::Cor_Factor).rows(), r + 1);
        QCOMPARE(tables.table(Kind::OffSet_Gas).columns(), c + 1);
        QCOMPARE(tables.table(Kind::OffSet_Petrol).rows(), v + 1);
    }

    void frameRoundTrip() {
        CorrectionTables tables;
        tables.setAxes(axesOf(5, 7, 3));
        fillPattern(tables);
        const QByteArray frame = Frame::make(29, 55, tables.payload());
        CorrectionTables other;
        // The receiver must have the sender's axes before it decodes, because a payload of another
        // size is refused.
        other.setAxes(axesOf(5, 7, 3));
        QVERIFY(other.decode(frame));
        for (const Kind kind : {Kind::Cor_Factor, Kind::OffSet_Gas, Kind::OffSet_Petrol})
            QCOMPARE(other.table(kind).values(), tables.table(kind).values());
        // Decoding does not mark the tables modified.
        QVERIFY(!other.Tables_Modified());
    }

    void replyOfOtherAxesIsRefused() {
        CorrectionTables tables;
        tables.setAxes(axesOf(5, 7, 3));
        fillPattern(tables);
        const QVector<int> before = tables.table(Kind::OffSet_Gas).values();
        CorrectionTables bigger;
        // One more factor row makes the payload 82 bytes instead of 76. The refusal must come
        // before any cell is written, or the old table would be left half replaced.
        bigger.setAxes(axesOf(5, 8, 3));
        QString error;
        QVERIFY(!tables.decode(Frame::make(29, 55, bigger.payload()), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(tables.table(Kind::OffSet_Gas).values(), before);
    }

    void factorBytes_data() {
        QTest::addColumn<int>("hundredths");
        QTest::addColumn<int>("byte");
        // The byte is hundredths * 128 / 100 rounded up: 1 gives 1.28 and so 2, 101 gives 129.28
        // and so 130. Reading back cuts the fraction off, so 2 returns as 1.56 and then 1.
        // Rounding down here would send 1, which reads as 0, and the value would be lost.
        QTest::newRow("0.01") << 1 << 2;
        QTest::newRow("0.50") << 50 << 64;
        QTest::newRow("1.00") << 100 << 128;
        QTest::newRow("1.01") << 101 << 130;
        QTest::newRow("1.99") << 199 << 255;
    }
    void factorBytes() {
        QFETCH(int, hundredths);
        QFETCH(int, byte);
        CorrectionTables tables;
        // Zero axes leave one cell in each table, and the factor is the first byte of the payload.
        tables.setAxes(axesOf(0, 0, 0));
        tables.table(Kind::Cor_Factor).putValue(0, 0, hundredths);
        // The cast to quint8 matters from 1.00 up: where char is signed, byte 128 would read as
        // -128.
        QCOMPARE(int(quint8(tables.payload().at(0))), byte);
    }

    // Every factor 0.00 ... 1.99 and offset 0.00 ... 2.55 survives the wire.
    void everyValueSurvivesTheWire() {
        CorrectionTables tables;
        tables.setAxes(axesOf(15, 15, 15)); // 256 cells in each of the big tables
        QVector<int> factors, offsets;
        for (int i = 0; i < 256; ++i) {
            // Factors end at 199, so the index wraps; offsets use the full byte.
            factors << i % 200;
            offsets << i;
        }
        tables.table(Kind::Cor_Factor).setValues(factors);
        tables.table(Kind::OffSet_Gas).setValues(offsets);
        CorrectionTables other;
        other.setAxes(axesOf(15, 15, 15));
        QVERIFY(other.decode(Frame::make(29, 55, tables.payload())));
        QCOMPARE(other.table(Kind::Cor_Factor).values(), factors);
        QCOMPARE(other.table(Kind::OffSet_Gas).values(), offsets);
        // Byte 1 reads as 0.00.
        QByteArray payload = tables.payload();
        // The encoder does not produce this byte, since 0.01 is sent as 2, but a reply may hold
        // it: 100 / 128 is cut to 0.
        payload[0] = char(1);
        QVERIFY(other.decode(Frame::make(29, 55, payload)));
        QCOMPARE(other.table(Kind::Cor_Factor).value(0, 0), 0);
    }

    void commitCell_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // Numbers beyond the range are clamped rather than refused: factors to 0.01 ... 1.99,
        // offsets to 0.00 ... 2.55.
        QTest::newRow("factor above") << int(Kind::Cor_Factor) << "2.7"
                                      << "1.99";
        QTest::newRow("factor 0") << int(Kind::Cor_Factor) << "0"
                                  << "0.01";
        QTest::newRow("factor comma") << int(Kind::Cor_Factor) << "1,25"
                                      << "1.25";
        QTest::newRow("offset above") << int(Kind::OffSet_Gas) << "2.7"
                                      << "2.55";
        QTest::newRow("offset 0") << int(Kind::OffSet_Petrol) << "0"
                                  << "0.00";
        // Text that is not a plain unsigned number leaves the cell alone, so the factory value is
        // expected back: 1.49 for the factor and 1.75 for the gas offset of this injector type.
        QTest::newRow("letter") << int(Kind::Cor_Factor) << "1.2a"
                                << "1.49";
        QTest::newRow("minus") << int(Kind::OffSet_Gas) << "-1"
                               << "1.75";
        QTest::newRow("empty") << int(Kind::Cor_Factor) << ""
                               << "1.49";
        QTest::newRow("two separators") << int(Kind::Cor_Factor) << "1.2.3"
                                        << "1.49";
    }
    void commitCell() {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        CorrectionTables tables;
        tables.setFirstInjectorType([] { return true; });
        tables.setAxes(tables.axes());
        CorrectionTable &t = tables.table(Kind(kind));
        // The returned text is what the cell now holds, not what was typed, so it can go straight
        // back into an edit field; the model must show the same.
        QCOMPARE(t.Commit_Cell(0, 0, typed), stored);
        QCOMPARE(t.data(t.index(0, 0), Qt::DisplayRole).toString(), stored);
    }

    void blockStepClampsEachCell() {
        CorrectionTables tables;
        CorrectionTable &t = tables.table(Kind::Cor_Factor);
        t.putValue(1, 2, 199);
        t.putValue(3, 4, 150);
        // putValue() does not set the modified mark, so the mark seen below comes from stepBlock()
        // alone.
        QVERIFY(!tables.Tables_Modified());
        // A block of 3 columns x 4 rows: rows 1..4, columns 2..4.
        const QString last = t.stepBlock(1, 2, 4, 4, 1);
        QVERIFY(tables.Tables_Modified());
        QCOMPARE(t.value(1, 2), 199); // clamped on its own
        QCOMPARE(t.value(3, 4), 151);
        QCOMPARE(t.value(2, 3), 115); // factory 1.14
        // The return value is the text of the block's bottom right cell after the step.
        QCOMPARE(last, CorrectionTable::text(t.value(4, 4)));
    }

    void factoryValues() {
        CorrectionTables tables;
        tables.setFirstInjectorType([] { return false; });
        tables.setAxes(tables.axes());
        const CorrectionTable &f = tables.table(Kind::Cor_Factor);
        QCOMPARE(f.value(5, 12), 88); // row 6, column 13
        QCOMPARE(f.value(4, 12), 84);
        QCOMPARE(f.value(23, 19), 75);
        QCOMPARE(tables.table(Kind::OffSet_Gas).value(0, 0), 226); // table B
        QCOMPARE(tables.table(Kind::OffSet_Petrol).value(11, 0), 56);
        tables.setFirstInjectorType([] { return true; });
        // The tables are filled again from the new type when this is called. It counts as loading
        // defaults, not as an edit, so the modified mark stays unset.
        tables.injectorTypeChosen();
        QCOMPARE(tables.table(Kind::OffSet_Gas).value(0, 0), 175); // table A
        QVERIFY(!tables.Tables_Modified());
        // Bigger axes: the factory values fill only their fixed positions.
        tables.setAxes(axesOf(21, 25, 13));
        QCOMPARE(tables.table(Kind::Cor_Factor).value(24, 0), 0);
        QCOMPARE(tables.table(Kind::Cor_Factor).value(0, 20), 0);
        QCOMPARE(tables.table(Kind::Cor_Factor).value(23, 19), 75);
        // Clear and Default mark the tables for the next write.
        tables.clear(Kind::OffSet_Gas);
        QCOMPARE(tables.table(Kind::OffSet_Gas).value(3, 3), 0);
        QVERIFY(tables.takeModified());
        // The first call has reset the mark, so one edit is reported once.
        QVERIFY(!tables.takeModified());
        tables.clear(Kind::Cor_Factor);
        QCOMPARE(tables.table(Kind::Cor_Factor).value(3, 3), 100);
        // Drops the mark left by clear(), so that the last check proves setFactory() sets its own.
        tables.takeModified();
        tables.setFactory(Kind::Cor_Factor);
        QCOMPARE(tables.table(Kind::Cor_Factor).value(3, 3), 114);
        QVERIFY(tables.takeModified());
    }

    void headers() {
        CorrectionTables tables;
        const CorrectionTable &f = tables.table(Kind::Cor_Factor);
        // Headers are texts in the units of the axes. Factor columns go up by 1.25 from 5.00, so
        // the 20th is 5 + 19 * 1.25 = 28.75; factor rows go from 0 to 23 ms, and offset rows from
        // 6 to 17 V.
        QCOMPARE(f.corner(), QStringLiteral("ms\\bar"));
        QCOMPARE(f.columnHeaders().first(), QStringLiteral("5.00"));
        QCOMPARE(f.columnHeaders().at(1), QStringLiteral("6.25"));
        QCOMPARE(f.columnHeaders().last(), QStringLiteral("28.75"));
        QCOMPARE(f.rowHeaders().last(), QStringLiteral("23.0"));
        QCOMPARE(tables.table(Kind::OffSet_Gas).rowHeaders().first(), QStringLiteral("6.0"));
        QCOMPARE(tables.table(Kind::OffSet_Gas).rowHeaders().last(), QStringLiteral("17.0"));
        QCOMPARE(tables.table(Kind::OffSet_Petrol).corner(), QStringLiteral("U bat"));
    }

    void fileKeys() {
        CorrectionTables tables;
        tables.setFirstInjectorType([] { return true; });
        tables.setAxes(tables.axes());
        Key_Store store;
        tables.writeKeys(store);
        // One key per cell: 20 * 24 factors, 20 * 12 gas offsets, 12 petrol offsets.
        QCOMPARE(store.count(), 480 + 240 + 12);
        QCOMPARE(store.keys().first(), QStringLiteral("Cor_Factor_1_1"));
        // A key names the column first and then the row, both from 1, while value() takes the row
        // first and counts from 0. So Cor_Factor_2_1 is value(0, 1).
        QCOMPARE(store.keys().at(1), QStringLiteral("Cor_Factor_2_1"));
        QCOMPARE(store.keys().at(480), QStringLiteral("OffSet_Gas_1_1"));
        // The single petrol column is numbered 21 in its keys, following the 20 gas columns,
        // although in the model it is column 0.
        QCOMPARE(store.keys().at(720), QStringLiteral("OffSet_Petrol_21_1"));
        QCOMPARE(store.keys().last(), QStringLiteral("OffSet_Petrol_21_12"));
        QCOMPARE(store.Store_Find(QStringLiteral("Cor_Factor_1_1"))->value, QStringLiteral("1.49"));
        QVERIFY(store.Store_Find(QStringLiteral("Cor_Factor_1_1"))->remark.isEmpty());

        // A file written with commas, one key missing, one bad value, one beyond range.
        store.Store_Set(QStringLiteral("Cor_Factor_2_1"), QStringLiteral("1,07"));
        store.Store_Delete(QStringLiteral("Cor_Factor_3_1"));
        store.Store_Set(QStringLiteral("Cor_Factor_4_1"), QStringLiteral("x"));
        store.Store_Set(QStringLiteral("OffSet_Gas_1_1"), QStringLiteral("3.10"));
        CorrectionTables loaded;
        // The opposite injector type gives other gas offsets to start from, so a match with the
        // saved ones can only come from the file.
        loaded.setFirstInjectorType([] { return false; });
        loaded.setAxes(loaded.axes());
        // These two values mark the cells whose key is missing or unreadable; both must survive
        // the load.
        loaded.table(Kind::Cor_Factor).putValue(0, 2, 55);
        loaded.table(Kind::Cor_Factor).putValue(0, 3, 66);
        // The count is 1 although two cells keep their old value and a third is clamped, so it is
        // not the number of cells that differ from the file.
        QCOMPARE(loaded.readKeys(store), 1);
        QVERIFY(loaded.Tables_Modified());
        QCOMPARE(loaded.table(Kind::Cor_Factor).value(0, 1), 107);
        QCOMPARE(loaded.table(Kind::Cor_Factor).value(0, 2), 55);
        QCOMPARE(loaded.table(Kind::Cor_Factor).value(0, 3), 66);
        // 3.10 is beyond an offset's range and is clamped to 2.55, not skipped.
        QCOMPARE(loaded.table(Kind::OffSet_Gas).value(0, 0), 255);
        QCOMPARE(loaded.table(Kind::OffSet_Gas).value(1, 0), 135); // table A, from the file
        QCOMPARE(loaded.table(Kind::OffSet_Petrol).values(),
                 tables.table(Kind::OffSet_Petrol).values());
    }

    void liveCell_data() {
        QTest::addColumn<int>("petrol");
        QTest::addColumn<int>("pressure");
        QTest::addColumn<int>("volt");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("voltRow");
        // Positions are cut down to the header at or below the value: 4.5 ms is row 4, and 13.90 V
        // is row 7 because the rows start at 6 V. A pressure under the first header of 5.00 falls
        // to column 0.
        QTest::newRow("below the first column") << 4500 << 118 << 1390 << 4 << 0 << 7;
        QTest::newRow("on the headers") << 1000 << 625 << 600 << 1 << 1 << 0;
        // Values past the last header stay on the last row or column instead of leaving the table,
        // just as values below the first stay at index 0.
        QTest::newRow("beyond the last") << 40000 << 5000 << 2000 << 23 << 19 << 11;
        QTest::newRow("zero") << 0 << 0 << 0 << 0 << 0 << 0;
    }
    void liveCell() {
        QFETCH(int, petrol);
        QFETCH(int, pressure);
        QFETCH(int, volt);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, voltRow);
        CorrectionTables tables;
        LiveData live;
        live.petrolAvg = petrol;
        live.pressure = pressure;
        live.supplyVolt = volt;
        // The working mode is what liveGas() reports on below.
        live.workMode = LiveData::Gas;
        // Watches the factor table for repaint requests; it is emptied before the second call so
        // that the first move is not counted.
        QSignalSpy repaint(&tables.table(Kind::Cor_Factor), &QAbstractItemModel::dataChanged);
        tables.followLive(live);
        QCOMPARE(tables.table(Kind::Cor_Factor).liveRow(), row);
        QCOMPARE(tables.table(Kind::Cor_Factor).liveColumn(), column);
        QCOMPARE(tables.table(Kind::OffSet_Gas).liveRow(), voltRow);
        QCOMPARE(tables.table(Kind::OffSet_Gas).liveColumn(), column);
        QCOMPARE(tables.table(Kind::OffSet_Petrol).liveRow(), voltRow);
        QVERIFY(tables.liveGas());
        // The same point again repaints nothing.
        repaint.clear();
        tables.followLive(live);
        QCOMPARE(repaint.count(), 0);
    }
};

// The tables are item models without widgets, so a QCoreApplication is enough to run them.
QTEST_GUILESS_MAIN(TestCorrectionTables)
#include "tst_correctiontables.moc"
