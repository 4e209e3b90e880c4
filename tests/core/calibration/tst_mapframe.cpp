/*
 * Pins down how a map becomes the bytes of a frame and the keys of a file, and how both are read
 * back. Each of the nine points takes six payload bytes: three 16-bit words for slope, factor and
 * time, low byte first, with 128 for a factor of 1.00. Reading starts from a map the caller
 * already has: a value that is out of range or cannot be read leaves the old one standing and is
 * counted, while the others are taken.
 */
#include "calibration/CalibrationMap.h"
#include "calibration/MapFileKeys.h"
#include "calibration/MapFrame.h"
#include "config/Key_Store.h"
#include "link/Frame.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// The casts to quint8 keep a byte such as 0x80 from being taken as a negative char, whose sign
// bits would spoil the joined word.
int word(const QByteArray &bytes, int at) {
    return quint8(bytes.at(at)) | quint8(bytes.at(at + 1)) << 8;
}

QByteArray replyOf(const CalibrationMap &map) {
    return Frame::make(29, 54, MapFrame::payload(map));
}

} // namespace

class TestMapFrame : public QObject {
    Q_OBJECT
private slots:
    void defaultMapLayout() {
        const QByteArray payload = MapFrame::payload(CalibrationMap::defaults());
        QCOMPARE(payload.size(), 54);
        // The 54 payload bytes leave three for the frame around them; the payload begins at byte
        // 2, as the later offsets show.
        QCOMPARE(MapFrame::FrameLength, 57);
        for (int k = 0; k < CalibrationMap::Points; ++k) {
            QCOMPARE(word(payload, 6 * k), 0);       // flat curve: slope 0
            QCOMPARE(word(payload, 6 * k + 2), 128); // factor 1.00
            QCOMPARE(word(payload, 6 * k + 4), CalibrationMap::defaults().Petrol_Point[size_t(k)]);
        }
        // Looks at the single bytes so that the order, low byte first, is checked without the help
        // of word().
        QCOMPARE(quint8(payload.at(2)), quint8(0x80));
        QCOMPARE(quint8(payload.at(3)), quint8(0x00));
    }

    void slopes_data() {
        QTest::addColumn<int>("t0");
        QTest::addColumn<int>("f0");
        QTest::addColumn<int>("t1");
        QTest::addColumn<int>("f1");
        QTest::addColumn<int>("slope");
        QTest::newRow("flat") << 0 << 10000 << 2000 << 10000 << 0;
        // Equal times leave a difference of zero to divide by, so this case has a fixed answer of
        // 1.
        QTest::newRow("equal times") << 2000 << 10000 << 2000 << 15000 << 1;
        // 1.00 -> 128, 1.50 -> 192: 64 per 2000 us = 1048.576 / 32768
        QTest::newRow("rising") << 0 << 10000 << 2000 << 15000 << 1048;
        QTest::newRow("falling, magnitude") << 0 << 15000 << 2000 << 10000 << 1048;
        // 256 units within 1 us is far beyond 16 bits. slope() returns it in full, and only the
        // payload cuts it to 65535.
        QTest::newRow("steep") << 0 << 0 << 1 << 20000 << 256 * 32768;
    }
    void slopes() {
        QFETCH(int, t0);
        QFETCH(int, f0);
        QFETCH(int, t1);
        QFETCH(int, f1);
        QFETCH(int, slope);
        CalibrationMap map;
        map.Petrol_Point[0] = t0;
        map.Factor_Point[0] = f0;
        map.Petrol_Point[1] = t1;
        map.Factor_Point[1] = f1;
        // Point 0 has no point before it to rise from, so its slope is 0 whatever the row holds.
        QCOMPARE(MapFrame::slope(map, 0), 0);
        QCOMPARE(MapFrame::slope(map, 1), slope);
        // The frame's 16-bit field saturates instead of wrapping.
        QCOMPARE(word(MapFrame::payload(map), 6), std::min(slope, 0xFFFF));
    }

    void factorRoundsUpToWholeHundredths_data() {
        QTest::addColumn<int>("factor");
        QTest::addColumn<int>("wire");
        QTest::addColumn<int>("readBack");
        // 1.2345 goes up to 1.24, and 1.24 * 128 = 158.72 is sent as 159. On the way back 159 /
        // 128 = 1.242 reads as 1.24, so the lost digits do not return.
        QTest::newRow("1.2345") << 12345 << 159 << 12400;
        QTest::newRow("1.00") << 10000 << 128 << 10000;
        QTest::newRow("0") << 0 << 0 << 0;
        QTest::newRow("2.00") << 20000 << 256 << 20000;
    }
    void factorRoundsUpToWholeHundredths() {
        QFETCH(int, factor);
        QFETCH(int, wire);
        QFETCH(int, readBack);
        CalibrationMap map;
        map.Factor_Point[3] = factor;
        const QByteArray reply = replyOf(map);
        // Skips 2 bytes of the frame, 18 for points 0 to 2 and 2 for the slope of point 3.
        QCOMPARE(word(reply, 2 + 18 + 2), wire);
        const MapFrame::Decoded decoded = MapFrame::decode(reply, CalibrationMap::defaults());
        QCOMPARE(decoded.refused, 0);
        QCOMPARE(decoded.map.Factor_Point[3], readBack);
    }

    void decodeIgnoresSlopesAndTakesTimes() {
        CalibrationMap map;
        map.Petrol_Point = {0, 1500, 3000, 5000, 8000, 11000, 15000, 19000, 24000};
        // These are whole hundredths; finer values would come back rounded and the maps would not
        // be equal.
        map.Factor_Point = {9000, 9500, 10000, 11000, 12000, 12000, 11000, 10000, 8000};
        QByteArray reply = replyOf(map);
        reply[2 + 6 * 4] = char(0x55); // a slope byte the reader must not care about
        QCOMPARE(MapFrame::decode(reply, CalibrationMap::defaults()).map, map);
    }

    // Values beyond the axes keep what the program had; the others are taken.
    void outOfRangeValuesKeepTheirValue() {
        QByteArray payload = MapFrame::payload(CalibrationMap::defaults());
        payload[6 * 2 + 2] = char(0x10); // factor word 0x0110 = 272 -> 2.12
        payload[6 * 2 + 3] = char(0x01);
        payload[6 * 5 + 4] = char(0xA8); // time 0x61A8 + 1 = 25001 us
        payload[6 * 5 + 5] = char(0x61);
        // The second write to this byte is the one that counts: 0x61A9 is 25001, one past the end
        // of the time axis.
        payload[6 * 5 + 4] = char(0xA9);
        // Only the low byte changes, as the high byte is 0 already: 0x009A is 154, and 154 / 128 =
        // 1.203 reads as 1.20.
        payload[6 * 6 + 2] = char(0x9A); // factor 1.20
        CalibrationMap current;
        // Both values differ from the 10000 and 12000 of the default map, so the checks can tell
        // that a refused value falls back to current and not to the defaults.
        current.Factor_Point[2] = 7000;
        current.Petrol_Point[5] = 11000;
        const MapFrame::Decoded decoded = MapFrame::decode(Frame::make(29, 54, payload), current);
        QCOMPARE(decoded.refused, 2);
        QCOMPARE(decoded.map.Factor_Point[2], 7000);
        QCOMPARE(decoded.map.Petrol_Point[5], 11000);
        QCOMPARE(decoded.map.Factor_Point[6], 12000);
    }

    void fileKeysRoundTrip() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("car.cfg"));
        CalibrationMap map;
        map.Petrol_Point = {0, 1500, 3000, 5000, 8000, 11000, 15000, 19000, 24000};
        map.Factor_Point = {9000, 9500, 10000, 11000, 12000, 12000, 11000, 10000, 8000};
        Key_Store store;
        QVERIFY(store.Store_Open_Or_New(path));
        MapFileKeys::CLB_Save_Keys(store, map);
        // Two keys for each of the nine points, written in pairs with the time before the factor.
        QCOMPARE(store.count(), 18);
        QCOMPARE(store.keys().first(), QStringLiteral("Petrol_Point_0"));
        QCOMPARE(store.keys().at(1), QStringLiteral("Factor_Point_0"));
        QCOMPARE(store.Store_Find(QStringLiteral("Factor_Point_4"))->remark,
                 QStringLiteral("Petrol factor 4"));
        QCOMPARE(store.Store_Find(QStringLiteral("Petrol_Point_8"))->remark,
                 QStringLiteral("Petrol point 8"));
        QVERIFY(store.Store_Save(path));

        Key_Store read;
        QVERIFY(read.Store_Open(path));
        CalibrationMap loaded;
        // The result counts the keys that were not taken, so 0 means a complete load.
        QCOMPARE(MapFileKeys::CLB_Load_Keys(read, loaded), 0);
        QCOMPARE(loaded, map);
    }

    void badFileKeysKeepTheirValue_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value"); // empty: key removed
        QTest::newRow("missing") << "Petrol_Point_3"
                                 << "";
        QTest::newRow("not a number") << "Petrol_Point_3"
                                      << "6.5";
        QTest::newRow("text") << "Factor_Point_3"
                              << "abc";
        QTest::newRow("beyond the factor axis") << "Factor_Point_3"
                                                << "20100";
        QTest::newRow("negative time") << "Petrol_Point_3"
                                       << "-1";
    }
    void badFileKeysKeepTheirValue() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        Key_Store store;
        CalibrationMap written;
        // These differ from the defaults, so a key that was loaded can be told from one that kept
        // its value.
        written.Petrol_Point[3] = 5500;
        written.Factor_Point[3] = 12000;
        MapFileKeys::CLB_Save_Keys(store, written);
        if (value.isEmpty())
            store.Store_Delete(key);
        else
            store.Store_Set(key, value);
        CalibrationMap map; // defaults: point 3 at 6000 us, 1.00
        // One key is refused and the other 17 must still load, which the comparison of the whole
        // map checks.
        QCOMPARE(MapFileKeys::CLB_Load_Keys(store, map), 1);
        CalibrationMap expected = written;
        if (key.startsWith(QLatin1String("Petrol")))
            expected.Petrol_Point[3] = 6000;
        else
            expected.Factor_Point[3] = 10000;
        QCOMPARE(map, expected);
    }
};

QTEST_GUILESS_MAIN(TestMapFrame)
#include "tst_mapframe.moc"
