/*
 * Feeds LinkQuality growing totals of good and failed exchanges, compares the rate and the bad
 * share it works out, and then counts reconnections. The totals are read through callbacks, and
 * each onTick() stands for one second in which they grew, so the tests need not wait.
 */
#include "link/LinkQuality.h"

#include <QTest>

// The figures from the link's running totals, one tick a second.
class TestLinkQuality : public QObject {
    Q_OBJECT
private slots:
    void figuresFromTheTotals_data() {
        QTest::addColumn<QList<int>>("goodPerSecond");
        QTest::addColumn<QList<int>>("failedPerSecond");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("bad");
        QTest::newRow("no tick yet") << QList<int>{} << QList<int>{} << 0.0 << 0.0;
        // Three ticks of 10 give 10.0, so the rate is divided by the ticks seen, not by a fixed
        // five.
        QTest::newRow("steady") << QList<int>{10, 10, 10} << QList<int>{0, 0, 0} << 10.0 << 0.0;
        // The rate is the last five seconds'; the share the whole minute's.
        QTest::newRow("one lost in a minute")
            << QList<int>(60, 9) << (QList<int>(59, 0) << 1) << 9.0 << 1.0 / 541;
        // The last five seconds bring nothing, so the rate is 0, while the minute still holds 10
        // good and 10 failed.
        QTest::newRow("ECU gone") << QList<int>{10, 0, 0, 0, 0, 0} << QList<int>{0, 2, 2, 2, 2, 2}
                                  << 0.0 << 10.0 / 20;
        // Older than a minute falls out.
        QTest::newRow("old losses forgotten") << (QList<int>{0} + QList<int>(60, 5))
                                              << (QList<int>{7} + QList<int>(60, 0)) << 5.0 << 0.0;
    }

    void figuresFromTheTotals() {
        QFETCH(QList<int>, goodPerSecond);
        QFETCH(QList<int>, failedPerSecond);
        QFETCH(double, rate);
        QFETCH(double, bad);
        // Starting above 0 shows that the totals are taken as a baseline before the first tick;
        // otherwise that tick would add 100 exchanges.
        qint64 good = 100; // counted before the figures started
        qint64 failed = 3;
        LinkQuality quality;
        // The callbacks refer to the two locals, which are declared before quality and so outlive
        // it.
        quality.setCounters([&] { return good; }, [&] { return failed; });
        for (qsizetype i = 0; i < goodPerSecond.size(); ++i) {
            good += goodPerSecond[i];
            failed += failedPerSecond[i];
            quality.onTick();
        }
        QCOMPARE(quality.exchangesPerSecond(), rate);
        QVERIFY(qAbs(quality.badShare() - bad) < 1e-9);
    }

    void reconnectionsAfterTheFirstConnection() {
        LinkQuality quality;
        quality.onConnectedChanged(true);
        QCOMPARE(quality.reconnections(), 0);
        quality.onConnectedChanged(false);
        quality.onConnectedChanged(true);
        quality.onConnectedChanged(false);
        quality.onConnectedChanged(true);
        QCOMPARE(quality.reconnections(), 2);
        QCOMPARE(quality.text({}), QStringLiteral("0.0/s  0.0% bad  2 reconn."));
    }
};

QTEST_GUILESS_MAIN(TestLinkQuality)
#include "tst_linkquality.moc"
