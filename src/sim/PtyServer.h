#pragma once

#include "PacedOutput.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <memory>

class EcuSimulator;

// Serves an EcuSimulator on a POSIX pseudo-terminal, so that the program reaches it through its
// real serial port code. The device path changes with every start (and every replug); the
// optional symlink always points at the current one.
class PtyServer : public QObject {
    Q_OBJECT
public:
    static constexpr int ClockTickMs = 50;
    // A pause this long in the middle of a request ends it.
    static constexpr int InputGapMs = 50;

    explicit PtyServer(EcuSimulator *ecu, QObject *parent = nullptr);
    ~PtyServer() override;

    void setPaced(bool paced) { m_output.setPaced(paced); }
    // Path of a symlink to keep pointing at the device. An existing file there that is not a
    // symlink is left alone and start() fails.
    void setLinkPath(const QString &path) { m_linkPath = path; }

    bool start(QString *error);
    void stop();
    bool isRunning() const { return m_master >= 0; }
    QString devicePath() const { return m_devicePath; }

    // The cable: unplugging closes the pseudo-terminal and removes the symlink; replugging
    // opens a new one.
    void unplug();
    bool replug(QString *error);

signals:
    void devicePathChanged(const QString &path);
    // A reply is on its way to the program.
    void replyQueued(const QByteArray &reply);

private:
    bool openPty(QString *error);
    void closePty();
    bool updateLink(QString *error);
    void removeLink();
    void onReadable();
    void onBytesReady(const QByteArray &bytes);
    void onClockTick();

    QPointer<EcuSimulator> m_ecu;
    QString m_linkPath;
    QString m_devicePath;
    int m_master = -1;
    int m_slave = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    PacedOutput m_output;
    QTimer m_gap;
    QTimer m_clock;
    QElapsedTimer m_clockElapsed;
};
