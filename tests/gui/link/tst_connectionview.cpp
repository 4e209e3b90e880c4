/*
 * Drives a connection by hand, with no ECU, and checks that the view carries its state over to two
 * labels and the port button. The states are entered directly in the order not connected,
 * connected, not connected, and the labels are read right after each step.
 */
#include "link/ConnectionView.h"
#include "session/EcuChannel.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

class TestConnectionView : public QObject {
    Q_OBJECT
private slots:
    void panelsFollowConnection() {
        QWidget window;
        auto *status = new QLabel(&window);
        // The view is given just the window, so it depends on these object names, which are set
        // before it is built.
        status->setObjectName("Panel_ConnectStatus");
        auto *percent = new QLabel(&window);
        percent->setObjectName("Panel_ConnectStatus_PerCent");
        auto *select = new QPushButton(&window);
        select->setObjectName("Button_Select_ComPort");
        // isVisible() is true only if the parent window is shown as well.
        window.show();

        // Declared before the view, so the connection outlives it.
        EcuChannel channel;
        EcuConnection &connection = channel.connection();
        ConnectionView view(window, connection);
        QCOMPARE(status->text(), QStringLiteral("Not_Connect"));
        QCOMPARE(status->palette().color(QPalette::Window), QColor(Qt::red));
        QCOMPARE(percent->text(), QStringLiteral("0%"));
        QVERIFY(select->isVisible());

        connection.enterConnected();
        QCOMPARE(status->palette().color(QPalette::Window), QColor(0, 255, 0));
        QCOMPARE(status->palette().color(QPalette::WindowText), QColor(Qt::blue));
        QVERIFY(!select->isVisible());

        connection.stability().onValidReply();
        QCOMPARE(percent->text(), QStringLiteral("100%"));
        // Ten ticks without a valid reply take the quality from 100% to 80%, two points per tick
        // on average.
        for (int i = 0; i < 10; ++i)
            connection.stability().onTick();
        QCOMPARE(percent->text(), QStringLiteral("80%"));
        QCOMPARE(percent->palette().color(QPalette::Window), QColor(222, 254, 1));

        // Losing the connection resets the percentage at once, without waiting for it to run down.
        connection.enterNotConnected();
        QCOMPARE(status->text(), QStringLiteral("Not_Connect"));
        QCOMPARE(percent->text(), QStringLiteral("0%"));
        QCOMPARE(percent->palette().color(QPalette::Window), QColor(Qt::red));
        QVERIFY(select->isVisible());
        QVERIFY(window.isEnabled());
    }
};

QTEST_MAIN(TestConnectionView)
#include "tst_connectionview.moc"
