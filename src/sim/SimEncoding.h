#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

// How the simulated sensors turn physical values into the raw words of the live data, the
// reverse of the program's decoding.
namespace SimEncoding {

// Smallest 10-bit word that decodes to at least the value (0.01 V) on a 0 .. fullScale scale.
quint16 voltRaw(int centivolts, int fullScale);
inline quint16 volt5Raw(int centivolts) {
    return voltRaw(centivolts, 500);
}
inline quint16 volt20Raw(int centivolts) {
    return voltRaw(centivolts, 2000);
}
int volt25(quint16 word);

// Pressure (0.01 bar) through the sensor coefficients C1 (0.001 bar/V) and C2 (0.001 bar).
quint16 pressureRaw(int pressure, int c1, int c2);
quint16 rpmRaw(int rpm);

// The simulated temperature sensor: 0.2 degC per step, word 200 = 0 degC.
quint16 temperatureRaw(int tenthsC);
int temperatureTenths(quint16 word);
// The whole sensor curve as the program's temperature table file holds it (1024 signed 16-bit
// little-endian values in 0.1 degC).
QByteArray temperatureTable();

void append16(QByteArray &out, quint16 value); // low byte first
void append32(QByteArray &out, quint32 value); // high word first, each low byte first
void put16(QByteArray &frame, int offset, quint16 value);
void put32(QByteArray &frame, int offset, quint32 value);

} // namespace SimEncoding
