/*
 * Checks the geometry and font size that InjectorRowLayout computes for a number of injector rows,
 * and the pixel positions that InjectorLoadBar derives from a bar's width. The functions under
 * test are called statically with plain numbers, so no widget is built and the order of the tests
 * does not matter.
 */
#include "dashboard/InjectorLoadBar.h"
#include "dashboard/InjectorRowLayout.h"

#include <QTest>

class TestInjectorRowLayout : public QObject {
    Q_OBJECT
private slots:
    void rows_data();
    void rows();
    void fontSize_data();
    void fontSize();
    void loadBar();
};

void TestInjectorRowLayout::rows_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("top0");
    QTest::addColumn<int>("valueWidth");
    QTest::addColumn<int>("barLeft");
    QTest::addColumn<int>("barWidth");
    // Petrol panel 300 x 210.
    QTest::newRow("2") << 2 << 98 << 5 << 135 << 151 << 141;
    QTest::newRow("4") << 4 << 47 << 6 << 105 << 121 << 171;
    QTest::newRow("6") << 6 << 30 << 7 << 75 << 91 << 201;
    QTest::newRow("8") << 8 << 22 << 6 << 60 << 76 << 216;
}

void TestInjectorRowLayout::rows() {
    QFETCH(int, n);
    QFETCH(int, height);
    QFETCH(int, top0);
    QFETCH(int, valueWidth);
    QFETCH(int, barLeft);
    QFETCH(int, barWidth);
    const QSize panel(300, 210);
    const QList<InjectorRow> rows = InjectorRowLayout::rows(n, panel);
    QCOMPARE(rows.size(), n);
    for (int i = 1; i <= n; ++i) {
        const InjectorRow &row = rows.at(i - 1);
        // Each row starts height + 3 below the last. The bar shares its top and height and begins
        // 8 pixels after the value: 8 + 105 + 8 = 121 for 4 rows.
        QCOMPARE(row.value, QRect(8, (height + 3) * (i - 1) + top0, valueWidth, height));
        QCOMPARE(row.bar, QRect(barLeft, row.value.top(), barWidth, height));
    }
    // The bar ends 8 pixels before the panel's edge and the rows stay inside the panel.
    QCOMPARE(rows.last().bar.right() + 1, panel.width() - 8);
    QVERIFY(rows.last().value.bottom() < panel.height());
}

void TestInjectorRowLayout::fontSize_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<int>("clientHeight");
    QTest::addColumn<int>("graphDataSize");
    QTest::addColumn<int>("expected");
    QTest::newRow("2 normal") << 2 << false << 520 << 0 << 35;
    QTest::newRow("3 normal") << 3 << false << 520 << 0 << 32;
    QTest::newRow("5 normal") << 5 << false << 520 << 0 << 24;
    // The setting is added on top of the size for the row count: 16 + 2 = 18. Counts above 8 use
    // the size of 8.
    QTest::newRow("8 normal plus setting") << 8 << false << 520 << 2 << 18;
    QTest::newRow("4 maximised at 853 doubles") << 4 << true << 853 << 0 << 56;
    // Consistent with a doubled size of 40 at height 853 that grows with the height: 40 * 1000 /
    // 853 = 46.9, cut to 46.
    QTest::newRow("6 maximised at 1000") << 6 << true << 1000 << 0 << 46;
    QTest::newRow("6 maximised plus setting") << 6 << true << 853 << 3 << 43;
    QTest::newRow("7 between 6 and 8") << 7 << false << 520 << 0 << 18;
    QTest::newRow("12 as 8") << 12 << false << 520 << 0 << 16;
}

void TestInjectorRowLayout::fontSize() {
    QFETCH(int, n);
    QFETCH(bool, maximised);
    QFETCH(int, clientHeight);
    QFETCH(int, graphDataSize);
    QFETCH(int, expected);
    QCOMPARE(InjectorRowLayout::fontSize(n, maximised, clientHeight, graphDataSize), expected);
}

void TestInjectorRowLayout::loadBar() {
    QCOMPARE(InjectorLoadBar::limeEnd(250), 225);
    // Nine tenths of 101 is 90.9, cut to 90.
    QCOMPARE(InjectorLoadBar::limeEnd(101), 90);
    QCOMPARE(InjectorLoadBar::markCentre(250, 50), 125);
    QCOMPARE(InjectorLoadBar::markCentre(250, 0), 0);
    // No injectors must give an empty list rather than a division by zero.
    QVERIFY(InjectorRowLayout::rows(0, QSize(300, 200)).isEmpty());
}

QTEST_GUILESS_MAIN(TestInjectorRowLayout)
#include "tst_injectorrowlayout.moc"
