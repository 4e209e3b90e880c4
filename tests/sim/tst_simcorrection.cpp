#include "EcuSimulator.h"
#include "SimCorrection.h"
#include "SimEncoding.h"
#include "link/Frame.h"

#include <QTest>

namespace {

// 3 pressure columns from 5.00 bar in 1.25 bar steps, 4 petrol rows from 0 in 2 ms steps,
// 2 voltage rows from 12.0 V in 2 V steps.
const SimCorrection::Axes SmallAxes{39, 500, 125, 2, 0, 2000, 3, 300, 50, 1200, 200, 1};
constexpr int Columns = 3;
constexpr int Rows = 4;
constexpr int VoltRows = 2;

QByteArray neutralTables() {
    return QByteArray(Columns * Rows, char(128)) + QByteArray(Columns * VoltRows + VoltRows, '\0');
}

int averagePetrolTime(EcuSimulator &ecu) {
    int sum = 0;
    for (int i = 0; i < 20; ++i) {
        ecu.advance(100);
        sum += ecu.engine().petrolTime(1);
    }
    return sum / 20;
}

} // namespace

// The simulated ECU's gas factor through its correction tables.
class TestSimCorrection : public QObject {
    Q_OBJECT
private slots:
    void factorOfTheWorkingCell_data() {
        QTest::addColumn<int>("factorCell"); // row * Columns + column given a factor byte
        QTest::addColumn<int>("factorByte");
        QTest::addColumn<int>("offsetCell"); // voltRow * Columns + column given an offset
        QTest::addColumn<int>("offset");     // 0.01 ms
        QTest::addColumn<int>("petrolUs");
        QTest::addColumn<int>("pressure");
        QTest::addColumn<int>("centivolts");
        QTest::addColumn<int>("expected");
        // Map factor 1.10 throughout.
        QTest::newRow("neutral tables") << 0 << 128 << 0 << 0 << 5000 << 600 << 1400 << 11000;
        // 4 ms, 6.25 bar: row 2, column 1. 0.50 there halves the factor.
        QTest::newRow("half in its cell") << 7 << 64 << 0 << 0 << 4000 << 625 << 1400 << 5500;
        QTest::newRow("other cell unchanged") << 7 << 64 << 0 << 0 << 3999 << 625 << 1400 << 11000;
        // Below the first column and beyond the last row the edge cells apply.
        QTest::newRow("low pressure, long time")
            << 9 << 192 << 0 << 0 << 30000 << 100 << 1400 << 16500;
        // 0.50 ms of offset at 5 ms petrol time adds 0.10 of factor; 14.0 V is row 1.
        QTest::newRow("gas offset") << 0 << 128 << 4 << 50 << 5000 << 700 << 1400 << 12000;
        QTest::newRow("offset of another voltage")
            << 0 << 128 << 4 << 50 << 5000 << 700 << 1399 << 11000;
        QTest::newRow("no petrol time, no offset")
            << 0 << 128 << 1 << 50 << 0 << 600 << 1200 << 11000;
    }
    void factorOfTheWorkingCell() {
        QFETCH(int, factorCell);
        QFETCH(int, factorByte);
        QFETCH(int, offsetCell);
        QFETCH(int, offset);
        QFETCH(int, petrolUs);
        QFETCH(int, pressure);
        QFETCH(int, centivolts);
        QFETCH(int, expected);
        QByteArray tables = neutralTables();
        tables[factorCell] = char(factorByte);
        tables[Columns * Rows + offsetCell] = char(offset);
        QCOMPARE(SimCorrection::gasFactor(tables, SmallAxes, 11000, petrolUs, pressure, centivolts),
                 expected);
    }

    // Pressure factors of 0.80 everywhere give too little gas: the petrol ECU lengthens its
    // time as it would for a map that low.
    void tablesShowInTheLambdaCorrection() {
        EcuSimulator ecu;
        ecu.advance(300000);
        QVERIFY(!ecu.receive(Frame::make(29, 34, QByteArray::fromHex("0004"))).isEmpty());
        // A flat map of the engine's true need: on gas the petrol time stays as on petrol.
        const int truth = ecu.engine().trueFactor(ecu.engine().basePetrolTime());
        QByteArray map;
        for (const int time : {0, 2000, 4000, 6000, 9000, 12000, 16000, 20000, 25000}) {
            SimEncoding::append16(map, 0);
            SimEncoding::append16(map, static_cast<quint16>(truth * 128 / 10000));
            SimEncoding::append16(map, static_cast<quint16>(time));
        }
        ecu.setMap(map);
        ecu.advance(10000);
        const int balanced = averagePetrolTime(ecu);
        QByteArray tables = ecu.correctionTables();
        const SimCorrection::Axes &axes = ecu.identity().axes;
        const int factorCells = (axes[3] + 1) * (axes[6] + 1);
        tables.replace(0, factorCells, QByteArray(factorCells, char(103))); // 0.80
        const int length = tables.size() + 3;
        QVERIFY(
            !ecu
                 .receive(Frame::make(
                     29, 35, QByteArray().append(char(length >> 8)).append(char(length & 0xFF))))
                 .isEmpty());
        QVERIFY(!ecu.receive(Frame::make(29, 61, tables)).isEmpty());
        QCOMPARE(ecu.correctionTables(), tables);
        ecu.advance(10000);
        const int lean = averagePetrolTime(ecu);
        QVERIFY2(lean > balanced * 105 / 100,
                 qPrintable(QStringLiteral("%1 -> %2").arg(balanced).arg(lean)));
    }

    // Tables of another size than the axes say are not applied.
    void tablesOfOtherAxesAreIgnored() {
        const QByteArray tables(Columns * Rows, char(64));
        QCOMPARE(SimCorrection::gasFactor(tables, SmallAxes, 11000, 5000, 600, 1400), 11000);
    }
};

QTEST_MAIN(TestSimCorrection)
#include "tst_simcorrection.moc"
