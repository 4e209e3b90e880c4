#pragma once

#include "link/SerialPort.h"

#include <QSerialPort>
#include <QTimer>

class QSocketNotifier;

// A real serial device through QSerialPort: 9600 8N1, no flow control, DTR and RTS held
// inactive. Any real I/O failure sets the sticky failure flag; modem-line errors while setting
// up a pseudo-terminal do not.
class QtSerialPortAdapter : public SerialPort {
    Q_OBJECT
public:
    explicit QtSerialPortAdapter(QObject *parent = nullptr);
    ~QtSerialPortAdapter() override;

    QString portName() const override { return m_name; }
    void setPortName(const QString &name) override { m_name = name; }
    bool open() override;
    void close() override;
    bool isOpen() const override { return m_port.isOpen(); }
    qint64 write(const QByteArray &bytes) override;
    QByteArray read(qint64 maxBytes) override;
    qint64 bytesAvailable() const override;
    void clear() override;
    // Holds up to 255 bytes back. While more than one is awaited the descriptor is not watched
    // at all; it is looked at again once the awaited bytes' time on the wire has passed.
    // Without QSerialPort's notifier to pause, the terminal's minimum read count (VMIN) holds
    // them back instead. Unix only.
    bool setReadThreshold(int count) override;

private:
    bool configure();
    void onError(QSerialPort::SerialPortError error);
    void fail();
    bool setMinimumRead(int count);
    QSocketNotifier *readNotifier() const;
    void checkHeldBytes();

    QString m_name;
    QSerialPort m_port;
    bool m_settingUp = false;
    int m_readThreshold = 1; // bytes asked for before an announcement
    QTimer m_heldBytesDue;
};
