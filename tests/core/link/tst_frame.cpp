/*
 * Checks that a frame ends in the sum of its earlier bytes modulo 256, both when a received frame
 * is verified and when a new one is built.
 */
#include "link/Frame.h"

#include <QTest>

class TestFrame : public QObject {
    Q_OBJECT
private slots:
    void checksum_data() {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("valid");
        QTest::newRow("connect") << QByteArray::fromHex("1d212121"
                                                        "80")
                                 << true;
        // 0xfd + 0xff is 0x1fc, and the checksum keeps the low byte 0xfc.
        QTest::newRow("wraps modulo 256") << QByteArray::fromHex("fdff"
                                                                 "fc")
                                          << true;
        QTest::newRow("wrong sum") << QByteArray::fromHex("1d212121"
                                                          "81")
                                   << false;
        // The second byte is the right sum of the first, so the length alone has to refuse this
        // one.
        QTest::newRow("too short") << QByteArray::fromHex("1d1d") << false;
    }
    void checksum() {
        QFETCH(QByteArray, frame);
        QFETCH(bool, valid);
        QCOMPARE(Frame::hasValidChecksum(frame), valid);
    }

    void makeAppendsChecksum() {
        QCOMPARE(Frame::make(29, 33, QByteArray::fromHex("2121")),
                 QByteArray::fromHex("1d21212180"));
    }
};

QTEST_GUILESS_MAIN(TestFrame)
#include "tst_frame.moc"
