/*
 * Tests a message panel that keeps a list of coloured texts and shows one at a time. add() and
 * remove() change both the list and what is on show, rotate() moves on to another entry, and
 * showNow() displays a text without listing it. The tests rotate by hand, except the last, where
 * an attached QTimer does it.
 */
#include "dashboard/KestroMSG_Class.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

class TestKestroMsg : public QObject {
    Q_OBJECT
private slots:
    void addIsUniqueByTextAndShowsIt();
    void listHoldsAtMostTen();
    void rotationAlternatesAndHidesWhenEmpty();
    void transientMessageStaysUntilNextRotation();
    void removeOfUnknownTextOnlyRotates();
    void removeOnEmptyListKeepsTransientMessage();
    void attachedTimerDrivesRotation();
};

void TestKestroMsg::addIsUniqueByTextAndShowsIt() {
    KestroMSG_Class msg;
    msg.add(StatusColour::Red, "Engine off");
    msg.add(StatusColour::Red, "Engine off");
    QCOMPARE(msg.entries().size(), 1);
    QVERIFY(msg.isShown());
    QCOMPARE(msg.text(), QString("Engine off"));
    QCOMPARE(msg.colour(), StatusColour::Red);
    // No QTimer is attached here, so the running state is kept even without one.
    QVERIFY(msg.timerRunning());
}

void TestKestroMsg::listHoldsAtMostTen() {
    KestroMSG_Class msg;
    // Adds m0 to m11, two more than fit; m10 is the first to be refused.
    for (int i = 0; i < 12; ++i)
        msg.add(StatusColour::Red, QString("m%1").arg(i));
    QCOMPARE(msg.entries().size(), KestroMSG_Class::MaxEntries);
    QVERIFY(!msg.contains("m10"));
    // The eleventh add did nothing: the tenth is still on show.
    QCOMPARE(msg.text(), QString("m9"));
}

void TestKestroMsg::rotationAlternatesAndHidesWhenEmpty() {
    KestroMSG_Class msg;
    msg.add(StatusColour::Red, "Engine off");
    msg.add(StatusColour::Red, "Low pressure");
    QCOMPARE(msg.text(), QString("Low pressure"));
    msg.rotate();
    QCOMPARE(msg.text(), QString("Engine off"));
    msg.rotate();
    QCOMPARE(msg.text(), QString("Low pressure"));

    // Removing the entry on show moves on to the one left. Removing that too blanks the panel and
    // stops the timer.
    msg.remove("Low pressure");
    QCOMPARE(msg.text(), QString("Engine off"));
    QVERIFY(msg.timerRunning());
    msg.remove("Engine off");
    QVERIFY(!msg.isShown());
    QCOMPARE(msg.text(), QString());
    QCOMPARE(msg.colour(), StatusColour::ButtonFace);
    QVERIFY(!msg.timerRunning());
}

void TestKestroMsg::transientMessageStaysUntilNextRotation() {
    KestroMSG_Class msg;
    msg.showNow(StatusColour::Lime, "Engine on");
    QVERIFY(msg.isShown());
    QVERIFY(msg.entries().isEmpty());
    // The timer must run even with an empty list, or no tick would come to hide the message.
    QVERIFY(msg.timerRunning());
    msg.rotate();
    QVERIFY(!msg.isShown());

    msg.add(StatusColour::Red, "Low pressure");
    msg.showNow(StatusColour::Lime, "Gas pump ON");
    QCOMPARE(msg.text(), QString("Gas pump ON"));
    msg.rotate();
    QCOMPARE(msg.text(), QString("Low pressure"));
}

void TestKestroMsg::removeOfUnknownTextOnlyRotates() {
    KestroMSG_Class msg;
    msg.add(StatusColour::Red, "a");
    msg.add(StatusColour::Aqua, "b");
    // "b" was on show. With no match remove() still rotates, so "a" follows.
    msg.remove("zzz");
    QCOMPARE(msg.entries().size(), 2);
    QCOMPARE(msg.text(), QString("a"));
    QCOMPARE(msg.colour(), StatusColour::Red);
}

void TestKestroMsg::removeOnEmptyListKeepsTransientMessage() {
    KestroMSG_Class msg;
    msg.showNow(StatusColour::Lime, "Normal pressure");
    msg.remove("Low pressure");
    QVERIFY(msg.isShown());
    QCOMPARE(msg.text(), QString("Normal pressure"));
    // The timer is now stopped, so no tick will take the message away.
    QVERIFY(!msg.timerRunning());
}

void TestKestroMsg::attachedTimerDrivesRotation() {
    KestroMSG_Class msg;
    QTimer timer;
    msg.attachTimer(&timer);
    QCOMPARE(timer.interval(), KestroMSG_Class::RotateIntervalMs);
    QVERIFY(!timer.isActive());
    msg.add(StatusColour::Red, "a");
    msg.add(StatusColour::Red, "b");
    QVERIFY(timer.isActive());
    // Must follow attachTimer(), which sets RotateIntervalMs. The spy is made after both adds, so
    // it waits for a change made by the timer.
    timer.setInterval(5);
    QSignalSpy spy(&msg, &KestroMSG_Class::panelChanged);
    QVERIFY(spy.wait());
    QCOMPARE(msg.text(), QString("a"));
    msg.remove("a");
    msg.remove("b");
    QVERIFY(!timer.isActive());
}

QTEST_GUILESS_MAIN(TestKestroMsg)
#include "tst_kestromsg.moc"
