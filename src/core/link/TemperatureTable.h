#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// The temperature curve of the ECU's sensor input: up to 1024 signed 16-bit little-endian
// values in 0.1 degC, one per 10-bit converter value, kept in a file beside the program.
//
// Without a table nothing can be looked up: decode() gives 0 and encode() gives
// MissingTableRaw, so a caller that must not send a made-up value checks present() first.
class TemperatureTable {
public:
    static constexpr int Size = 1024;
    // Raw value sent for any temperature while no table is loaded.
    static constexpr int MissingTableRaw = 0;

    // Reads the table file; false (and present() false) when it is missing or unreadable.
    bool load(const QString &path);
    void setValues(const QVector<qint16> &values);
    static TemperatureTable fromBytes(const QByteArray &bytes);

    bool present() const { return m_present; }
    // Temperature in 0.1 degC of raw value w; 0 without a table or beyond its end.
    int decode(int w) const;
    // Raw value for a temperature t in whole degC.
    int encode(int t) const;

private:
    int valueAt(int index) const;

    QVector<qint16> m_values;
    bool m_present = false;
};
