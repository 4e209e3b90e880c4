/*
 * Checks how raw LiveData integers become the texts of the live panels. Each row fills a LiveData,
 * passes it through CalibrationPageValues::fromLiveData() and compares the resulting strings.
 * Injection times come in microseconds and show as milliseconds, the factor byte counts in 1/128,
 * and pressure and voltages come in hundredths.
 */
#include "calibration/CalibrationPageValues.h"
#include "link/LiveData.h"

#include <QTest>

// The live panels of the Calibration tab: the formats of the values they show.
class TestCalibrationPageValues : public QObject {
    Q_OBJECT
private slots:
    void formats_data() {
        QTest::addColumn<int>("rpm");
        QTest::addColumn<int>("petrolUs");
        QTest::addColumn<int>("gasUs");
        QTest::addColumn<int>("factorByte");
        QTest::addColumn<int>("pressure");
        QTest::addColumn<int>("volts");
        QTest::addColumn<QStringList>("shown"); // rpm, petrol, gas, factor, pressure, power
        QTest::newRow("idle") << 0 << 0 << 0 << 0 << 0 << 0
                              << QStringList{"0", "0.00", "0.00", "0.00", "0.00", "0.00"};
        // Tenths of a microsecond and parts of a hundredth are dropped, never rounded up.
        QTest::newRow("running") << 2450 << 12349 << 14999 << 159 << 125 << 1389
                                 << QStringList{"2450", "12.34", "14.99", "1.24", "1.25", "13.89"};
        QTest::newRow("factor one") << 800 << 2000 << 2000 << 128 << 100 << 1400
                                    << QStringList{"800", "2.00", "2.00", "1.00", "1.00", "14.00"};
        // The byte cannot reach 2.00: 255 * 100 / 128 is 199.2, cut to 1.99. Likewise 9 us is cut
        // to 0.00 ms, while 10 us is the first to show 0.01.
        QTest::newRow("factor limits") << 1 << 9 << 10 << 255 << 1 << 1
                                       << QStringList{"1", "0.00", "0.01", "1.99", "0.01", "0.01"};
        QTest::newRow("factor smallest")
            << 1 << 1 << 1 << 1 << 0 << 0
            << QStringList{"1", "0.00", "0.00", "0.00", "0.00", "0.00"};
    }
    void formats() {
        QFETCH(int, rpm);
        QFETCH(int, petrolUs);
        QFETCH(int, gasUs);
        QFETCH(int, factorByte);
        QFETCH(int, pressure);
        QFETCH(int, volts);
        QFETCH(QStringList, shown);
        LiveData d;
        d.rpm = rpm;
        d.petrolAvg = petrolUs;
        d.gasAvg = gasUs;
        d.gasFactor = factorByte;
        d.pressure = pressure;
        d.supplyVolt = volts;
        // The same in each row, so lambda is checked apart from the table.
        d.lambdaVolt = 45;
        const CalibrationPageValues v = CalibrationPageValues::fromLiveData(d);
        // The extra parentheses keep the commas inside the braces from being taken as macro
        // argument separators.
        QCOMPARE((QStringList{v.rpm, v.petrol, v.gas, v.factor, v.pressure, v.power}), shown);
        QCOMPARE(v.lambda, QStringLiteral("0.45"));
    }
};

QTEST_MAIN(TestCalibrationPageValues)
#include "tst_calibrationpagevalues.moc"
