#include "AssembledProgram.h"
#include "EcuSimulator.h"
#include "SideWindows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QTabWidget>
#include <QTest>

#include <cstdlib>
#include <memory>

namespace {

// Two controls whose tops differ by less than this stand in one row.
constexpr int RowTolerance = 8;

// What Tab should reach: every control on screen that takes the focus by Tab.
QList<QWidget *> tabStops(QWidget *window) {
    QList<QWidget *> stops;
    const auto widgets = window->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (w->window() == window && w->isVisible() && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            stops << w;
    }
    return stops;
}

// Whether b comes after a in reading order: compared where their branches part, so a group's
// controls stay together; rows top to bottom, left to right within a row.
bool readsAfter(const QWidget *a, const QWidget *b) {
    if (a->isAncestorOf(b) || a == b)
        return true;
    if (b->isAncestorOf(a))
        return false;
    const QWidget *common = a->parentWidget();
    while (common && !common->isAncestorOf(b))
        common = common->parentWidget();
    const QWidget *branchA = a;
    while (branchA->parentWidget() != common)
        branchA = branchA->parentWidget();
    const QWidget *branchB = b;
    while (branchB->parentWidget() != common)
        branchB = branchB->parentWidget();
    const QRect ra = branchA->geometry();
    const QRect rb = branchB->geometry();
    if (std::abs(ra.top() - rb.top()) < RowTolerance)
        return ra.left() <= rb.left();
    return ra.top() < rb.top();
}

QString nameOf(const QWidget *w) {
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                     : w->objectName();
}

// Presses Tab from the first stop until the focus comes round again; the controls focused,
// in order, each once (a table moving between its cells counts once).
QList<QWidget *> tabWalk(QWidget *window, QWidget *start) {
    QList<QWidget *> walk;
    start->setFocus(Qt::TabFocusReason);
    QWidget *focused = QApplication::focusWidget();
    for (int step = 0; focused && step < 2000; ++step) {
        if (walk.isEmpty() || walk.last() != focused) {
            if (!walk.isEmpty() && focused == walk.first())
                break;
            walk << focused;
        }
        QTest::keyClick(focused, Qt::Key_Tab);
        focused = QApplication::focusWidget();
        if (focused && focused->window() != window)
            break;
    }
    return walk;
}

} // namespace

// Tab goes through each page of the main window and each side window in reading order and
// reaches every control on screen.
class TestTabOrder : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        m_program = std::make_unique<AssembledProgram>();
        m_program->start();
        QVERIFY(m_program->connectedAndRead());
    }
    void cleanupTestCase() { m_program.reset(); }

    void followsReadingOrder_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("opener");
        for (const char *page :
             {"TabSheet_General", "TabSheet_Configuration", "TabSheet_Calibration",
              "TabSheet_Oscilloscope", "TabSheet_AutoCalibration", "TabSheet_Errors",
              "TabSheet_Settings", "TabSheet_About"})
            QTest::newRow(page) << QString::fromLatin1(page) << QString();
        // Side windows, opened from the main window as the user opens them.
        for (const char *opener :
             {"Button_CFG_RPM_set", "Button_CFG_RPM_Scaler", "Button_Inject_Detect",
              "Button_CFG_User_Archive", "Button_CFG_PG_PrimingTime", "Button_CFG_Car_Password",
              "Button_Setup_Font", "Button_OSC_Test_Drive", "Button_Step_by_Step"})
            QTest::newRow(opener) << QString() << QString::fromLatin1(opener);
    }
    void followsReadingOrder() {
        QFETCH(QString, page);
        QFETCH(QString, opener);
        QWidget *window = m_program->window.get();
        if (!page.isEmpty()) {
            auto *pages = m_program->child<QTabWidget>("PageControl_KestroGAS");
            QWidget *sheet = pages->findChild<QWidget *>(page);
            QVERIFY(sheet);
            if (!pages->isTabEnabled(pages->indexOf(sheet)))
                QSKIP("this page is not open for this ECU");
            pages->setCurrentWidget(sheet);
        } else {
            auto *button = m_program->child<QAbstractButton>(qPrintable(opener));
            QVERIFY(button && button->isEnabled());
            const QList<QWidget *> before = shownSideWindows(window);
            button->click();
            QList<QWidget *> opened = shownSideWindows(window);
            for (QWidget *w : before)
                opened.removeAll(w);
            QCOMPARE(opened.size(), 1);
            window = opened.first();
        }
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));

        const QList<QWidget *> stops = tabStops(window);
        if (stops.isEmpty()) {
            window->close();
            QSKIP("the window only shows, it has no controls");
        }
        const QList<QWidget *> walk = tabWalk(window, stops.first());
        if (window != m_program->window.get())
            window->close();

        QStringList missed;
        for (QWidget *stop : stops) {
            if (!walk.contains(stop))
                missed << nameOf(stop);
        }
        QVERIFY2(missed.isEmpty(), qPrintable(QStringLiteral("Tab never reaches: ") +
                                              missed.join(QStringLiteral(", "))));
        // Reading order with one step back: from the last control round to the first.
        QStringList backwards;
        for (qsizetype i = 0; i < walk.size(); ++i) {
            const QWidget *a = walk.at(i);
            const QWidget *b = walk.at((i + 1) % walk.size());
            if (!readsAfter(a, b))
                backwards << nameOf(a) + QStringLiteral(" -> ") + nameOf(b);
        }
        QVERIFY2(backwards.size() <= 1, qPrintable(QStringLiteral("Tab goes back:\n  ") +
                                                   backwards.join(QStringLiteral("\n  "))));
    }

    // A live value that opens its indicator window on a click does so from the keyboard too.
    void indicatorOpensByKey() {
        auto *pages = m_program->child<QTabWidget>("PageControl_KestroGAS");
        pages->setCurrentIndex(0);
        QWidget *rpm = m_program->child<QWidget>("Panel_GEN_RPM");
        QVERIFY(rpm && (rpm->focusPolicy() & Qt::TabFocus));
        m_program->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_program->window.get()));
        rpm->setFocus(Qt::TabFocusReason);
        const QList<QWidget *> before = shownSideWindows(m_program->window.get());
        QTest::keyClick(rpm, Qt::Key_Space);
        QList<QWidget *> opened = shownSideWindows(m_program->window.get());
        for (QWidget *w : before)
            opened.removeAll(w);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first()->objectName(), QStringLiteral("Form_ICO"));
        opened.first()->close();
    }

private:
    std::unique_ptr<AssembledProgram> m_program;
};

QTEST_MAIN(TestTabOrder)
#include "tst_tab_order.moc"
