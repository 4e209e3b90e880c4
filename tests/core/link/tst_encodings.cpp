/*
 * Checks the conversions between raw integers and readable values: byte splitting and joining,
 * scaled readings, packed dates and a temperature table. The data-driven scaling tests pass each
 * row through the private decode() and encode() helpers, which pick a converter by the name in the
 * row; the other tests call their converter directly. Several encoders are judged through their
 * decoder, by requiring that the encoded value decodes to at least the value asked for. The tests
 * share no state, so their order does not matter.
 */
#include "link/Encodings.h"
#include "link/TemperatureTable.h"

#include <QTemporaryDir>
#include <QTest>

using Bytes2 = std::array<std::uint8_t, 2>;

class TestEncodings : public QObject {
    Q_OBJECT
private slots:
    void enc16_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("high");
        QTest::addColumn<int>("low");
        QTest::newRow("zero") << 0 << 0 << 0;
        QTest::newRow("57") << 57 << 0 << 57;
        QTest::newRow("big endian") << 0x1234 << 0x12 << 0x34;
        QTest::newRow("max") << 65535 << 255 << 255;
        // The high byte comes from a division that rounds toward zero, not from a shift: -300 /
        // 256 is -1, stored as 255, and the low byte is -300 + 512 = 212. Plain two's complement
        // would give 254 and 212. For -1 the quotient is 0.
        QTest::newRow("-300 truncates toward zero") << -300 << 255 << 212;
        QTest::newRow("-1") << -1 << 0 << 255;
    }
    void enc16() {
        QFETCH(int, value);
        QFETCH(int, high);
        QFETCH(int, low);
        const Bytes2 b = Enc16(value);
        QCOMPARE(int(b[0]), high);
        QCOMPARE(int(b[1]), low);
    }

    void enc32() {
        const auto b = Enc32(0x12345678);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(b.data()), 4),
                 QByteArray::fromHex("12345678"));
    }

    void dec16AndDec32() {
        // From index 2 the bytes are 34 12 78 56. A 16-bit read takes the low byte first and gives
        // 0x1234; the 32-bit read joins two such words, the high word first. Enc16 and Enc32
        // differ in writing the high byte first. Index 6 is the last byte, so no pair can start
        // there.
        const QByteArray reply = QByteArray::fromHex("1d31"
                                                     "3412"
                                                     "7856"
                                                     "ff");
        QCOMPARE(Dec16(reply, 2), 0x1234);
        QCOMPARE(Dec32(reply, 2), quint32(0x12345678));
        QCOMPARE(Dec16(reply, 6), 0);  // would run past the end
        QCOMPARE(Dec16(reply, -1), 0); // before the start
    }

    void scaled_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("decoded");
        QTest::newRow("Volt5 full") << "Volt5" << 1023 << 500;
        QTest::newRow("Volt5 half") << "Volt5" << 512 << 250;
        QTest::newRow("Volt5 masked") << "Volt5" << 2047 << 500;
        QTest::newRow("Volt5 zero") << "Volt5" << 0 << 0;
        QTest::newRow("Volt20 full") << "Volt20" << 1023 << 2000;
        QTest::newRow("Volt20 masked") << "Volt20" << 1024 + 614 << 1200;
        QTest::newRow("Volt25 full") << "Volt25" << 1023 << 2500;
        // Raw value times result is 30000000: 30000000 / 3750 = 8000 and 30000000 / 60000 = 500.
        // At 3749 the quotient is 8002, which the cap brings back to 8000. Raw 65535 would give
        // 457 by the same formula but is reserved for zero.
        QTest::newRow("Rpm 3750") << "Rpm" << 3750 << 8000;
        QTest::newRow("Rpm 3749 capped") << "Rpm" << 3749 << 8000;
        QTest::newRow("Rpm 60000") << "Rpm" << 60000 << 500;
        QTest::newRow("Rpm 65535 stopped") << "Rpm" << 65535 << 0;
        QTest::newRow("Rpm 0 stopped") << "Rpm" << 0 << 0;
        QTest::newRow("Factor128 one") << "Factor128" << 128 << 10000;
        QTest::newRow("Factor128 truncates") << "Factor128" << 129 << 10000;
        QTest::newRow("Factor128 1.5") << "Factor128" << 192 << 15000;
        QTest::newRow("Ticks4") << "Ticks4" << 250 << 10;
    }
    void scaled() {
        QFETCH(QString, name);
        QFETCH(int, w);
        QFETCH(int, decoded);
        QCOMPARE(decode(name, w), decoded);
    }

    // Every encoder returns the smallest raw value that decodes to at least the wanted value.
    void voltEncodeIsSmallestReaching_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("range");
        QTest::newRow("Volt5") << "Volt5" << 500;
        QTest::newRow("Volt20") << "Volt20" << 2000;
        QTest::newRow("Volt25") << "Volt25" << 2500;
    }
    void voltEncodeIsSmallestReaching() {
        QFETCH(QString, name);
        QFETCH(int, range);
        for (int v = 0; v <= range; ++v) {
            const int w = encode(name, v);
            QVERIFY2(decode(name, w) >= v, qPrintable(QString::number(v)));
            // The raw value just below must fall short of v, or w is not the smallest. At w = 0
            // there is none, and the 10-bit mask would turn -1 into 1023, so that check is
            // skipped.
            QVERIFY2(w == 0 || decode(name, w - 1) < v, qPrintable(QString::number(v)));
        }
    }

    void volt20Of1200() {
        QCOMPARE(Volt20::encode(1200), 614);
        QCOMPARE(Volt20::decode(613), 1198);
    }

    void encodersStopAtTopOfRange() {
        QCOMPARE(Volt5::encode(600), 1023);
        QCOMPARE(Volt5::encode(-5), 0);
        QCOMPARE(Pressure::encode(100000, 6600, 307), 1023);
        QCOMPARE(Pressure::encode(100, 0, 307), 1023); // no slope: still ends
    }

    // Raw 512 is 250 on the Volt5 scale, and 250 * 6600 - 30700 = 1619300, which leaves 1619 after
    // the division. The loop stops at 3000 because full scale gives 3269; a value above that could
    // not be reached by any raw value.
    void pressure() {
        // 6.6 bar per volt minus 0.307 bar.
        QCOMPARE(Pressure::decode(512, 6600, 307), (250 * 6600 - 30700) / 1000);
        QCOMPARE(Pressure::decode(0, 6600, 307), 0); // never negative
        for (int v = 0; v <= 3000; v += 7) {
            const int w = Pressure::encode(v, 6600, 307);
            QVERIFY(Pressure::decode(w, 6600, 307) >= v);
        }
    }

    void rpmEncode() {
        QCOMPARE(Rpm::encode(500), 60000);
        QCOMPARE(Rpm::encode(0), 0);
    }

    void factor128Encode() {
        for (int v = 0; v <= 30000; v += 37) {
            const int w = Factor128::encode(v);
            QVERIFY(Factor128::decode(w) >= v);
        }
    }

    void ticks4Encode() { QCOMPARE(Ticks4::encode(10), 250); }

    void date16_data() {
        QTest::addColumn<int>("w");
        QTest::addColumn<QString>("date");
        // A date is packed as years since 2000 times 512, plus month times 32, plus day: 24 * 512
        // + 3 * 32 + 15 = 12399. The day takes the low 5 bits and the month the 4 bits above them.
        QTest::newRow("2024.03.15") << 24 * 512 + 3 * 32 + 15 << "2024.03.15";
        QTest::newRow("2000.01.01") << 33 << "2000.01.01";
        QTest::newRow("2031.12.31") << 31 * 512 + 12 * 32 + 31 << "2031.12.31";
    }
    void date16() {
        QFETCH(int, w);
        QFETCH(QString, date);
        QCOMPARE(Date16::decode(w), date);
        QCOMPARE(Date16::encode(date), w);
    }

    void dateComparison_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("atLeast");
        QTest::newRow("equal") << "2010.05.06"
                               << "2010.05.06" << true;
        QTest::newRow("later year") << "2011.01.01"
                                    << "2010.12.31" << true;
        QTest::newRow("earlier month") << "2010.04.30"
                                       << "2010.05.01" << false;
        QTest::newRow("later day") << "2010.05.07"
                                   << "2010.05.06" << true;
        QTest::newRow("numbers, not text") << "2010.10.01"
                                           << "2010.9.01" << true;
    }
    void dateComparison() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, atLeast);
        QCOMPARE(Date16::atLeast(a, b), atLeast);
    }

    void temperatureMissingTable() {
        TemperatureTable table;
        QVERIFY(!table.load(QStringLiteral("/nonexistent/KestroGAS.dat")));
        QVERIFY(!table.present());
        QCOMPARE(table.decode(100), 0);
        QCOMPARE(table.encode(80), TemperatureTable::MissingTableRaw);
    }

    void temperatureFromFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("KestroGAS.dat"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromHex("f4ff"
                                       "6400")); // -12, 100, then an odd byte
        file.write("\x01", 1);
        // load() opens the file by its path, so the buffered bytes must be written out first.
        // Values are signed 16-bit with the low byte first: f4 ff is 0xFFF4, or -12. The lone
        // fifth byte forms no value and is ignored.
        file.close();
        TemperatureTable table;
        QVERIFY(table.load(path));
        QVERIFY(table.present());
        QCOMPARE(table.decode(0), -12);
        QCOMPARE(table.decode(1), 100);
        QCOMPARE(table.decode(2), 0);          // beyond a short table
        QCOMPARE(table.decode(1024 + 1), 100); // masked to 10 bits
    }

    void temperatureEncode_data() {
        // t is in whole degrees and the table in tenths, so 79 is sought as 790, and 1000 - 2 *
        // 105 = 790 gives raw 105. The curve ends at 1000 - 2 * 1023 = -1046, so -200, sought as
        // -2000, is not reached and the last index is returned.
        QTest::addColumn<int>("t");
        QTest::addColumn<int>("w");
        // Falling curve like an NTC input: 1000 - 2 x index (0.1 degC).
        QTest::newRow("exact 80") << 80 << 100;
        QTest::newRow("between, positive steps down") << 79 << 105;
        QTest::newRow("negative") << -10 << 550;
        QTest::newRow("below the curve") << -200 << 1023;
    }
    void temperatureEncode() {
        QFETCH(int, t);
        QFETCH(int, w);
        QVector<qint16> values;
        for (int i = 0; i < 1024; ++i)
            values.append(static_cast<qint16>(1000 - 2 * i));
        TemperatureTable table;
        table.setValues(values);
        QCOMPARE(table.encode(t), w);
    }

private:
    // A name without a branch ends at Ticks4, so a row for a new converter needs its own branch
    // here. encode() knows fewer names and falls back to Volt25.
    static int decode(const QString &name, int w) {
        if (name == QLatin1String("Volt5"))
            return Volt5::decode(w);
        if (name == QLatin1String("Volt20"))
            return Volt20::decode(w);
        if (name == QLatin1String("Volt25"))
            return Volt25::decode(w);
        if (name == QLatin1String("Rpm"))
            return Rpm::decode(w);
        if (name == QLatin1String("Factor128"))
            return Factor128::decode(w);
        return Ticks4::decode(w);
    }
    static int encode(const QString &name, int v) {
        if (name == QLatin1String("Volt5"))
            return Volt5::encode(v);
        if (name == QLatin1String("Volt20"))
            return Volt20::encode(v);
        return Volt25::encode(v);
    }
};

QTEST_GUILESS_MAIN(TestEncodings)
#include "tst_encodings.moc"
