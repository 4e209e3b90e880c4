/*
 * Tests a percentage that returns to 100 on a valid reply and falls in steps while no further
 * reply comes. stepFor() turns a time span and the reply delay into the size of a fall and the
 * interval between falls, and coloursFor() maps the percentage to panel colours. The tests call
 * onTick() by hand where exact numbers matter; the last one lets the real timer run.
 */
#include "link/ConnectionStability.h"

#include <QSignalSpy>
#include <QTest>

class TestConnectionStability : public QObject {
    Q_OBJECT
private slots:
    void step_data() {
        QTest::addColumn<int>("replyDelay");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("interval");
        QTest::newRow("default 60") << 60 << 2 << 93;
        QTest::newRow("zero") << 0 << 2 << 94;
        // A close case: the target is 5000 - 999 - 300 = 3701, and 74 * 50 = 3700 misses it by
        // one, so the interval is 75.
        QTest::newRow("999") << 999 << 2 << 75;
    }
    void step() {
        QFETCH(int, replyDelay);
        QFETCH(int, n);
        QFETCH(int, interval);
        // With delay 60 and n = 2 the target is 4640: 93 * 50 = 4650 covers it, 92 * 50 = 4600
        // does not. n = 1 would give 4340 / 100 = 43, short of 60.
        const auto step = ConnectionStability::stepFor(5000, replyDelay);
        QCOMPARE(step.n, n);
        QCOMPARE(step.intervalMs, interval);
        // The rule: the smallest n reaching 60, then the smallest v covering the span.
        const int target = 5000 - replyDelay - 600 / n;
        QVERIFY(target * n / 100 >= 60);
        QVERIFY(interval * 100 / n >= target);
        QVERIFY((interval - 1) * 100 / n < target);
    }

    void colours_data() {
        QTest::addColumn<int>("percent");
        QTest::addColumn<uint>("background");
        QTest::addColumn<uint>("text");
        QTest::newRow("0") << 0 << 0xff0000u << 0xffffffu;
        // A band includes its upper limit, as the pairs 30/31, 50/51 and 90/91 show. The text
        // colour changes between 50 and 51.
        QTest::newRow("30") << 30 << 0xff0000u << 0xffffffu;
        QTest::newRow("31") << 31 << 0xff8000u << 0xffffffu;
        QTest::newRow("50") << 50 << 0xff8000u << 0xffffffu;
        QTest::newRow("51") << 51 << 0xffac00u << 0x0000ffu;
        QTest::newRow("61") << 61 << 0xffc600u << 0x0000ffu;
        QTest::newRow("71") << 71 << 0xdefe01u << 0x0000ffu;
        QTest::newRow("90") << 90 << 0xb9ff00u << 0x0000ffu;
        QTest::newRow("91") << 91 << 0x00ff00u << 0x0000ffu;
        QTest::newRow("100") << 100 << 0x00ff00u << 0x0000ffu;
    }
    void colours() {
        QFETCH(int, percent);
        QFETCH(uint, background);
        QFETCH(uint, text);
        const PanelColours c = ConnectionStability::coloursFor(percent);
        QCOMPARE(uint(c.background), background);
        QCOMPARE(uint(c.text), text);
    }

    void fallsByNEveryTick() {
        ConnectionStability stability;
        stability.setReplyDelay(60);
        stability.onValidReply();
        QCOMPARE(stability.percent(), 100);
        QCOMPARE(stability.text(), QStringLiteral("100%"));
        // The first fall comes Reply_Delay + 20 ms and one step after the reply, the next
        // ones a step apart.
        QCOMPARE(stability.timerInterval(), 80 + 93);
        QVERIFY(stability.timerActive());
        stability.onTick();
        QCOMPARE(stability.percent(), 98);
        QCOMPARE(stability.timerInterval(), 93);
        QVERIFY(stability.timerActive());
        // Sixty falls of 2 would take off 120 where 98 are left, so the percentage must stop at 0.
        for (int i = 0; i < 60; ++i)
            stability.onTick();
        QCOMPARE(stability.percent(), 0);
        QCOMPARE(stability.colours(), PanelColours::bad());
        stability.onValidReply();
        QCOMPARE(stability.percent(), 100);
    }

    // With Reply_Delay 73 the tick interval equals Reply_Delay + 20: the percentage must
    // still fall.
    void fallsWhenIntervalEqualsFirstTick() {
        ConnectionStability stability;
        stability.setReplyDelay(73);
        // 73 + 20 is also 93, so the two parts of the first wait are equal.
        QCOMPARE(ConnectionStability::stepFor(5000, 73).intervalMs, 93);
        stability.onValidReply();
        QCOMPARE(stability.timerInterval(), 93 + 93);
        stability.onTick();
        stability.onTick();
        QCOMPARE(stability.percent(), 96);
    }

    void realTimerFalls() {
        ConnectionStability stability;
        stability.setReplyDelay(0);
        QSignalSpy spy(&stability, &ConnectionStability::percentChanged);
        stability.onValidReply();
        // The first fall is due after 20 + 94 = 114 ms. The macro runs the event loop that the
        // timer needs.
        QTRY_VERIFY_WITH_TIMEOUT(stability.percent() < 100, 2000);
    }
};

QTEST_GUILESS_MAIN(TestConnectionStability)
#include "tst_connectionstability.moc"
