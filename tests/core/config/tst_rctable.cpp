/*
 * Checks a 128-row table that is edited apart from the configuration record. Values reach the grid
 * by setValue, from CSV text or from an ECU reply; a reply also fills the record, while edits stay
 * in the grid until takeIntoRecord copies them over and returns the bytes to send. Input that
 * cannot be used is reported and leaves the existing values as they were.
 */
#include "config/ConfigModel.h"
#include "config/RcTable.h"

#include <QTemporaryDir>
#include <QTest>

class TestRcTable : public QObject {
    Q_OBJECT
private slots:
    void csvLoadsWhatIsValid_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("loaded");
        QTest::addColumn<QList<int>>("firstValues");
        QTest::addColumn<QStringList>("skipped");
        QTest::newRow("plain, CR LF")
            << QByteArray("5\r\n6\r\n7\r\n") << 3 << QList<int>{5, 6, 7} << QStringList{};
        QTest::newRow("bad lines are skipped and named")
            << QByteArray("1\nabc\n\n200\n2\n-3\n") << 2 << QList<int>{1, 2}
            << QStringList{"line 2: not a number", "line 3: blank", "line 4: above 127",
                           "line 6: not a number"};
    }
    void csvLoadsWhatIsValid() {
        QFETCH(QByteArray, text);
        QFETCH(int, loaded);
        QFETCH(QList<int>, firstValues);
        QFETCH(QStringList, skipped);
        RcTable::Values values{};
        // 99 occurs in neither input, so it marks the rows that parsing did not touch.
        values.fill(99);
        const RcTable::LoadResult result = RcTable::parseCsv(text, values);
        QCOMPARE(result.loaded, loaded);
        QCOMPARE(result.skipped, skipped);
        for (int i = 0; i < firstValues.size(); ++i)
            QCOMPARE(int(values[size_t(i)]), firstValues[i]);
        QCOMPARE(int(values[size_t(firstValues.size())]), 99); // rows beyond keep their value
    }

    void linesBeyondTheTableAreSkipped() {
        QByteArray text;
        // Makes 130 lines for 128 rows. The numbers wrap at 128 to stay within 0 to 127, so the
        // two surplus lines are skipped for their position and not for their value.
        for (int i = 0; i < RcTable::Rows + 2; ++i)
            text += QByteArray::number(i % 128) + '\n';
        RcTable::Values values{};
        const RcTable::LoadResult result = RcTable::parseCsv(text, values);
        QCOMPARE(result.loaded, RcTable::Rows);
        QCOMPARE(result.skipped,
                 (QStringList{"line 129: beyond row 128", "line 130: beyond row 128"}));
        QCOMPARE(int(values[127]), 127);
    }

    void unreadableFileChangesNothing() {
        ConfigModel model;
        RcTable table(model);
        // A value other than the default, so a grid emptied by the failed load would be noticed.
        table.setValue(3, 40);
        QTemporaryDir dir;
        const RcTable::LoadResult result =
            table.loadCsv(dir.filePath(QStringLiteral("missing.csv")));
        QVERIFY(!result.error.isEmpty());
        QCOMPARE(int(table.values()[3]), 40);
    }

    void gridGoesToTheRecordOnlyWhenWritten() {
        ConfigModel model;
        RcTable table(model);
        QVERIFY(!table.differsFromRecord());
        table.setValue(10, 300); // limited to 127
        QCOMPARE(int(table.values()[10]), 127);
        QVERIFY(table.differsFromRecord());
        // The record still holds 0 although the grid already shows 127; this gap is what
        // differsFromRecord reports.
        QCOMPARE(int(model.record().RC_Level[10]), 0);
        // Copies the grid into the record and returns it as 128 bytes, one per row, with no
        // header.
        const QByteArray payload = table.takeIntoRecord();
        QCOMPARE(payload.size(), RcTable::Rows);
        QCOMPARE(int(payload[10]), 127);
        QCOMPARE(int(model.record().RC_Level[10]), 127);
        QVERIFY(!table.differsFromRecord());
    }

    void readReplyFillsRecordAndGrid() {
        ConfigModel model;
        RcTable table(model);
        QByteArray reply("\x1d\xa0", 2);
        // Each value covers two rows, so row 100 holds 50. With two bytes in front and one behind,
        // the reply is 131 bytes long.
        for (int r = 0; r < RcTable::Rows; ++r)
            reply += char(r / 2);
        reply += char(0);
        QVERIFY(table.decode(reply));
        QCOMPARE(int(model.record().RC_Level[100]), 50);
        QCOMPARE(int(table.values()[100]), 50);
        // Forty bytes cannot hold all the rows, so the cut reply must be refused.
        QVERIFY(!table.decode(reply.left(40)));
    }
};

QTEST_MAIN(TestRcTable)
#include "tst_rctable.moc"
