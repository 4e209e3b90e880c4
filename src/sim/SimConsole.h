#pragma once

#include <QString>
#include <QStringList>

class EcuSimulator;
class PtyServer;

// Text commands that steer a running simulator (kestro-ecusim reads them from its standard
// input): engine, throttle, faults and the cable. One line in, one answer out.
class SimConsole {
public:
    SimConsole(EcuSimulator &ecu, PtyServer *server = nullptr);

    QString execute(const QString &line);
    static QString help();

private:
    QString setFault(const QString &name, int value);
    QString setServiceTime(const QStringList &args);
    QString setParameter(const QStringList &args);
    QString setSensorFault(const QStringList &args);
    // The car's installation: cylinders, dual injection, injection type, sensors, pulses.
    QString setInstallation(const QString &command, const QStringList &args);
    QString setRpmSignal(const QStringList &args);
    QString setPulses(const QStringList &args);
    QString setInjection(const QStringList &args);
    QString rpmStatus() const;

    EcuSimulator &m_ecu;
    PtyServer *m_server;
};
