/*
 * Takes an EcuLink on a fake port through open, send and close, and checks the text and colours
 * that LinkStatusPanels gives two labels. The link's handlers are called directly and no event
 * loop runs in between, so the panels have to follow each step at once.
 */
#include "FakeSerialPort.h"

#include "link/EcuLink.h"
#include "link/LinkStatusPanels.h"

#include <QLabel>
#include <QTest>

class TestLinkStatusPanels : public QObject {
    Q_OBJECT
private slots:
    void panelsFollowTheLink() {
        FakeSerialPort port;
        EcuLink link(&port);
        QWidget window;
        auto *portPanel = new QLabel(&window);
        portPanel->setObjectName(QStringLiteral("Panel_PortStatus"));
        auto *protocolPanel = new QLabel(&window);
        protocolPanel->setObjectName(QStringLiteral("Panel_ProtokolStatus"));
        // The panels object is declared last and so goes first, while the link and the labels it
        // was given still exist.
        LinkStatusPanels panels(link, portPanel, protocolPanel);
        // A child counts as visible only when its window is shown, so the later isVisible() check
        // needs this.
        window.show();
        QVERIFY(protocolPanel->isHidden()); // no ECU connected yet

        link.setPortName(QStringLiteral("ttyUSB0"));
        port.open();
        link.ComPortAfterOpen();
        QCOMPARE(portPanel->text(), QStringLiteral("ttyUSB0"));
        QCOMPARE(portPanel->palette().color(QPalette::Window), QColor(0, 255, 0));
        QCOMPARE(portPanel->palette().color(QPalette::WindowText), QColor(0, 0, 255));

        link.setProtocolStatusVisible(true);
        QVERIFY(protocolPanel->isVisible());
        // Staging comes first: the timer handler, called by hand here, is the step after which the
        // protocol panel must be blue.
        link.StageRequest({QByteArray::fromHex("1d31313100"), 43});
        link.Timer_SendingTimer();
        QCOMPARE(protocolPanel->palette().color(QPalette::Window), QColor(0, 0, 255));

        link.ComPortAfterClose();
        QCOMPARE(portPanel->palette().color(QPalette::Window), QColor(255, 0, 0));
        QCOMPARE(portPanel->palette().color(QPalette::WindowText), QColor(255, 255, 255));
    }
};

QTEST_MAIN(TestLinkStatusPanels)
#include "tst_linkstatuspanels.moc"
