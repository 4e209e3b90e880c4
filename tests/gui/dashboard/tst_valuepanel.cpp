/*
 * Checks that a value panel repaints enough, but not too much, when its text changes. An event
 * filter collects the region the panel repaints on its own, and pictures taken before and after
 * show which pixels really changed. Each changed pixel must lie in that region, and for small
 * changes the region must also stay narrow.
 */
#include "dashboard/ValuePanel.h"

#include <QPaintEvent>
#include <QTest>

namespace {

// Collects what the panel repaints by itself (not what a grab asks for).
struct RepaintSpy : QObject {
    // Joins the regions of several paint events, since one change may be painted in more than one
    // go.
    QRegion region;
    bool active = false;
    bool eventFilter(QObject *, QEvent *event) override {
        if (active && event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent *>(event)->region();
        // False passes the event on, so the panel still paints while being watched.
        return false;
    }
};

} // namespace

class TestValuePanel : public QObject {
    Q_OBJECT
private slots:
    // A new value repaints every pixel that differs from the old value's picture, and for a
    // changed digit hardly more than that digit.
    void newValueRepaintsWhereItDiffers_data() {
        QTest::addColumn<bool>("filled");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // Marks the rows where the repaint must stay within a third of the panel's width. Where
        // the text is resized, shifted or cleared, much of the panel may change, so no limit
        // applies.
        QTest::addColumn<bool>("small");
        QTest::newRow("one digit") << true << "2450"
                                   << "2460" << true;
        QTest::newRow("one digit, unfilled") << false << "2450"
                                             << "2460" << true;
        QTest::newRow("one more digit") << true << "999"
                                        << "1000" << false;
        QTest::newRow("shrinks to fit") << true << "12"
                                        << "123456789012345" << false;
        QTest::newRow("grows back") << false << "123456789012345"
                                    << "12" << false;
        QTest::newRow("cleared") << true << "12.5"
                                 << "" << false;
        QTest::newRow("from nothing") << true << ""
                                      << "7" << true;
    }
    void newValueRepaintsWhereItDiffers() {
        QFETCH(bool, filled);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, small);
        ValuePanel panel;
        panel.setFilled(filled);
        QFont font = panel.font();
        font.setPointSize(48);
        panel.setFont(font);
        panel.resize(300, 100);
        panel.setText(before);
        RepaintSpy spy;
        panel.installEventFilter(&spy);
        spy.active = true;
        panel.show();
        // The first paint after showing covers the panel and must be over before measuring, or it
        // would hide a region that is too small.
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QTRY_VERIFY(!spy.region.isEmpty());
        // The spy is off during grab(), which sends a paint event for the whole panel.
        spy.active = false;
        const QImage old = panel.grab().toImage();

        spy.region = QRegion();
        spy.active = true;
        panel.setText(after);
        // setText() only schedules the repaint, so the event loop has to run until it arrives.
        QTRY_VERIFY(!spy.region.isEmpty());
        spy.active = false;
        const QImage now = panel.grab().toImage();

        QCOMPARE(now.size(), old.size());
        int differing = 0;
        for (int y = 0; y < now.height(); ++y) {
            for (int x = 0; x < now.width(); ++x) {
                if (now.pixel(x, y) == old.pixel(x, y))
                    continue;
                ++differing;
                // Only this direction is required: unchanged pixels may be repainted, but a
                // changed one left out would keep showing the old value.
                QVERIFY2(spy.region.contains(QPoint(x, y)),
                         qPrintable(QStringLiteral("%1,%2 changed, not repainted").arg(x).arg(y)));
            }
        }
        // Without a difference, the loop above would have checked nothing.
        QVERIFY(differing > 0);
        const QRect bounds = spy.region.boundingRect();
        // On the 300 pixel panel the limit is 100 pixels.
        if (small)
            QVERIFY2(bounds.width() * 3 <= panel.width(),
                     qPrintable(QStringLiteral("repainted %1 px wide").arg(bounds.width())));
    }
};

QTEST_MAIN(TestValuePanel)
#include "tst_valuepanel.moc"
