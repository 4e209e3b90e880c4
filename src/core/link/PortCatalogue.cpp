/*
 * Asks a replaceable source for port names at each call and puts them into a fixed order, so
 * isListed() follows devices as they come and go.
 */
#include "PortCatalogue.h"

#include <QFileInfo>
#include <QSerialPortInfo>
#include <algorithm>

namespace {
QStringList systemPorts() {
    QStringList names;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        names << info.portName();
    return names;
}
// Name order with numbers compared by value: ttyS2 before ttyS10.
bool naturalLess(const QString &a, const QString &b) {
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            // Runs of digits compare as numbers, so ttyS2 and ttyS10 give 2 < 10. Equal values
            // such as 01 and 1 are stepped over, whatever their length.
            const qulonglong x = a.mid(i, ei - i).toULongLong();
            const qulonglong y = b.mid(j, ej - j).toULongLong();
            if (x != y)
                return x < y;
            i = ei;
            j = ej;
        } else {
            if (a[i] != b[j])
                return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    // With no difference so far, the name with less left comes first: ttyS before ttyS1.
    return a.size() - i < b.size() - j;
}
} // namespace

PortCatalogue::PortCatalogue()
    : m_source(systemPorts) {}

QStringList PortCatalogue::ports() const {
    QStringList names = m_source();
    // A system port with the simulator's name would otherwise show while the simulator is off, or
    // twice while it is on.
    names.removeAll(SimulatorPort);
    names.removeDuplicates();
    std::sort(names.begin(), names.end(), naturalLess);
    if (m_simulatorOn)
        names << SimulatorPort;
    return names;
}

bool PortCatalogue::isListed(const QString &name) const {
    if (name.isEmpty())
        return false;
    if (name.contains(QLatin1Char('/')))
        return QFileInfo::exists(name);
    return ports().contains(name);
}

QString PortCatalogue::defaultPortName() {
#ifdef Q_OS_WIN
    return QStringLiteral("COM1");
#else
    return QStringLiteral("ttyUSB0");
#endif
}
