#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// The program's view of one serial port. Implemented over QSerialPort for real devices and
// in-process for the simulated ECU. Every call returns at once; received bytes are announced
// by readyRead() and taken with read().
//
// Any operating-system failure sets the sticky portFailed() flag and closes the device at once
// (reported by failed(), not closed()); while the flag is set every operation does nothing.
// Only the link clears it, just before it reopens the port.
class SerialPort : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SerialPort() override = default;

    virtual QString portName() const = 0;
    virtual void setPortName(const QString &name) = 0;

    // Opens the port at 9600 8N1, no flow control, DTR and RTS inactive. Emits opened() on
    // success; returns false (and sets portFailed()) otherwise.
    virtual bool open() = 0;
    // Closes the port if open and emits closed().
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    virtual qint64 write(const QByteArray &bytes) = 0;
    // Takes up to maxBytes of the bytes received so far.
    virtual QByteArray read(qint64 maxBytes) = 0;
    virtual qint64 bytesAvailable() const = 0;
    // Purges both directions: unread input and unsent output are dropped.
    virtual void clear() = 0;
    // Asks that readyRead() wait until count bytes are in (1: every arrival), so a reply that
    // arrives a byte at a time wakes the program once. A hang-up is still reported, at the
    // latest once those bytes' time on the wire has passed.
    // False when the port cannot hold bytes back: then it announces every arrival.
    virtual bool setReadThreshold(int count) {
        Q_UNUSED(count);
        return false;
    }

    // Time in ms that count bytes take on the wire at 9600 8N1 (ten bits a byte), rounded up.
    static constexpr int BitsPerSecond = 9600;
    static constexpr int transferMs(int count) {
        return count <= 0 ? 0 : (count * 10 * 1000 + BitsPerSecond - 1) / BitsPerSecond;
    }

    bool portFailed() const { return m_portFailed; }
    void clearPortFailed() { m_portFailed = false; }

signals:
    void opened();
    void closed();
    void readyRead();
    // The port went away under us (cable pulled, device removed).
    void failed();

protected:
    void setPortFailed() {
        const bool wasFailed = m_portFailed;
        m_portFailed = true;
        if (!wasFailed)
            emit failed();
    }

private:
    bool m_portFailed = false;
};
