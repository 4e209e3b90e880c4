/*
 * Drives the port search window with a PortSearch whose port list comes from lambdas, so the
 * outcome does not depend on the ports of the PC. The window is built on the search by reference,
 * and it is start() on the search, not a call on the window, that must bring it up. One test has
 * ports to offer and the other has none; both read the result from child widgets found by object
 * name.
 */
#include "link/PortSearch.h"
#include "link/TForm_Port.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>

class TestFormPort : public QObject {
    Q_OBJECT
private slots:
    void showsCandidateAndPorts() {
        QStringList listed{"ttyS0", "ttyUSB0"};
        PortSearch search;
        // The first hook captures the list by reference, so the list has to outlive the search; it
        // is declared before it for that.
        search.setHooks({[&] { return listed; },
                         [](const QString &) { return true; },
                         [](const QString &) { return true; },
                         {}});
        // The start port is the second entry. A search that ignored it would begin at ttyS0, which
        // the hooks accept just as well, and the name check below would fail.
        search.setStartPort("ttyUSB0");
        TForm_Port window(search);
        search.start();
        QVERIFY(window.isVisible());
        QCOMPARE(window.findChild<QLabel *>("Panel_Port_Quantity")->text(), QStringLiteral("2"));
        QCOMPARE(window.findChild<QPlainTextEdit *>("Memo_Ports_Name")->toPlainText(),
                 QStringLiteral("ttyS0\nttyUSB0"));
        QCOMPARE(window.findChild<QLabel *>("Panel_Port_Name")->text(), QStringLiteral("ttyUSB0"));
        QCOMPARE(window.findChild<QLabel *>("Label_Port_Number")->text(), QStringLiteral("1"));
        QCOMPARE(window.findChild<QProgressBar *>("ProgressBar_Port")->value(), 1);
        QVERIFY(window.findChild<QWidget *>("Panel_Port")->isVisible());
        QVERIFY(!window.findChild<QWidget *>("Panel_Port_Search")->isVisible());

        // Closing the window has to end the search at once, as no event loop runs before the
        // check.
        window.close();
        QVERIFY(!search.searching());
    }

    void waitsForAPort() {
        PortSearch search;
        search.setHooks({[] { return QStringList(); }, {}, {}, {}});
        TForm_Port window(search);
        // The lookup returns the key itself in angle brackets, so the checks see which key the
        // window asked for and do not depend on a translation.
        window.setTextLookup([](const QString &key) { return "<" + key + ">"; });
        search.start();
        QVERIFY(window.isVisible());
        QVERIFY(!window.findChild<QWidget *>("Panel_Port")->isVisible());
        QVERIFY(window.findChild<QWidget *>("Panel_Port_Search")->isVisible());
        QCOMPARE(window.findChild<QLabel *>("Label_Port_Search")->text(),
                 QStringLiteral("<Search_Port>"));
        QCOMPARE(window.windowTitle(), QStringLiteral("<Button_Find_Ports>"));
        const QImage before = window.findChild<QLabel *>("Image_Port_Wait")->pixmap().toImage();
        // The tick is called by hand, which turns the picture without waiting for a timer. Both
        // pictures are kept as QImage, whose comparison goes by content.
        search.onTimerTick();
        const QImage after = window.findChild<QLabel *>("Image_Port_Wait")->pixmap().toImage();
        QVERIFY(before != after); // the wheel turned
    }
};

QTEST_MAIN(TestFormPort)
#include "tst_formport.moc"
