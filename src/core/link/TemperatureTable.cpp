/*
 * Loads a temperature curve and looks it up both ways: decode() indexes it directly, encode()
 * searches it for the entry that fits a temperature.
 */
#include "TemperatureTable.h"

#include <QFile>
#include <cstdlib>

bool TemperatureTable::load(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_values.clear();
        m_present = false;
        return false;
    }
    *this = fromBytes(file.read(2 * Size));
    return true;
}

void TemperatureTable::setValues(const QVector<qint16> &values) {
    m_values = values.mid(0, Size);
    m_present = true;
}

TemperatureTable TemperatureTable::fromBytes(const QByteArray &bytes) {
    QVector<qint16> values;
    for (qsizetype i = 0; i + 1 < bytes.size() && values.size() < Size; i += 2) {
        const auto low = static_cast<quint8>(bytes[i]);
        const auto high = static_cast<quint8>(bytes[i + 1]);
        values.append(static_cast<qint16>(low | (high << 8)));
    }
    TemperatureTable table;
    table.setValues(values);
    return table;
}

int TemperatureTable::valueAt(int index) const {
    return index >= 0 && index < m_values.size() ? m_values[index] : 0;
}

int TemperatureTable::decode(int w) const {
    // The mask keeps the low ten bits, so 1024 wraps to entry 0.
    return m_present ? valueAt(w & (Size - 1)) : 0;
}

int TemperatureTable::encode(int t) const {
    if (!m_present)
        return MissingTableRaw;
    const int target = t * 10;
    int w = 0;
    while (w < Size - 1 && std::abs(valueAt(w + 1) - target) <= std::abs(valueAt(w) - target))
        ++w;
    // The walk above stops at the nearest entry; on a falling curve this moves it to the side away
    // from zero. With 205 then 198 and target 200 it goes back from 198 to 205.
    if (t >= 0) {
        while (w > 0 && valueAt(w) < target)
            --w;
    } else {
        while (w < Size - 1 && valueAt(w) > target)
            ++w;
    }
    return w;
}
