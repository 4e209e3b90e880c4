#pragma once

#include "link/SerialPort.h"

#include <QByteArray>
#include <QList>
#include <functional>

// An in-memory serial port for link tests. Writes are recorded and, when a responder is set,
// its answer waits in pending() until the test delivers it, so a test decides when the bytes
// "arrive". Failures are injected on demand.
class FakeSerialPort : public SerialPort {
    Q_OBJECT
public:
    using Responder = std::function<QByteArray(const QByteArray &request)>;

    using SerialPort::SerialPort;

    QString portName() const override { return m_name; }
    void setPortName(const QString &name) override { m_name = name; }
    bool open() override;
    void close() override;
    bool isOpen() const override { return m_open; }
    qint64 write(const QByteArray &bytes) override;
    QByteArray read(qint64 maxBytes) override;
    qint64 bytesAvailable() const override { return m_input.size(); }
    void clear() override;
    // Honoured only after setHoldsBack(true): then readyRead() waits for count bytes, and
    // lowering it announces bytes already waiting from the event loop, as a terminal does.
    bool setReadThreshold(int count) override;
    void setHoldsBack(bool holdsBack) { m_holdsBack = holdsBack; }
    int readThreshold() const { return m_threshold; }

    void setResponder(Responder responder) { m_responder = std::move(responder); }
    // The next open() fails; the next write() fails.
    void setFailOpen(bool fail) { m_failOpen = fail; }
    void setFailWrite(bool fail) { m_failWrite = fail; }
    // The device went away while open.
    void unplug();

    // Bytes arrive: they join the input and readyRead() is emitted.
    void receive(const QByteArray &bytes);
    // Delivers the responder's answer to the last write, if any; false when there was none.
    bool deliver();
    QByteArray pending() const { return m_pending; }

    const QList<QByteArray> &written() const { return m_written; }
    void clearWritten() { m_written.clear(); }
    int clearCount() const { return m_clears; }
    int openCount() const { return m_opens; }

private:
    QString m_name;
    bool m_open = false;
    bool m_failOpen = false;
    bool m_failWrite = false;
    bool m_holdsBack = false;
    int m_threshold = 1;
    QByteArray m_input;
    QByteArray m_pending;
    QList<QByteArray> m_written;
    Responder m_responder;
    int m_clears = 0;
    int m_opens = 0;
};
