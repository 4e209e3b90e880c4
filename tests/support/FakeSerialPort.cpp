/*
 * Moves bytes through two buffers: write() records a request and parks the responder's answer as
 * pending, deliver() passes that answer to receive(), which appends it to the input, and read()
 * takes bytes from the front. While portFailed() is true, open(), write(), read() and clear()
 * refuse to act.
 */
#include "FakeSerialPort.h"

bool FakeSerialPort::open() {
    if (portFailed())
        return false;
    ++m_opens;
    if (m_failOpen) {
        setPortFailed();
        return false;
    }
    m_open = true;
    // Reopening drops a threshold set earlier, so a single byte announces itself again.
    m_threshold = 1;
    emit opened();
    return true;
}

void FakeSerialPort::close() {
    if (!m_open)
        return;
    m_open = false;
    m_input.clear();
    m_pending.clear();
    emit closed();
}

qint64 FakeSerialPort::write(const QByteArray &bytes) {
    if (portFailed() || !m_open)
        return -1;
    if (m_failWrite) {
        setPortFailed();
        return -1;
    }
    m_written.append(bytes);
    // An answer still undelivered from an earlier write is replaced here, even by an empty one.
    m_pending = m_responder ? m_responder(bytes) : QByteArray();
    return bytes.size();
}

QByteArray FakeSerialPort::read(qint64 maxBytes) {
    if (portFailed())
        return {};
    const QByteArray out = m_input.left(maxBytes);
    m_input.remove(0, out.size());
    return out;
}

void FakeSerialPort::clear() {
    if (portFailed())
        return;
    ++m_clears;
    m_input.clear();
}

void FakeSerialPort::unplug() {
    m_open = false;
    setPortFailed();
}

void FakeSerialPort::receive(const QByteArray &bytes) {
    m_input.append(bytes);
    if (m_input.size() >= m_threshold)
        emit readyRead();
}

bool FakeSerialPort::setReadThreshold(int count) {
    if (!m_holdsBack || portFailed() || !m_open)
        return false;
    m_threshold = qBound(1, count, 255);
    // The signal comes after the caller has returned; by then the port may be closed or its input
    // drained, so both are tested again.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_open && !m_input.isEmpty() && m_input.size() >= m_threshold)
                emit readyRead();
        },
        Qt::QueuedConnection);
    return true;
}

bool FakeSerialPort::deliver() {
    if (m_pending.isEmpty())
        return false;
    const QByteArray bytes = m_pending;
    // Emptied before receive(), because a readyRead() slot may write at once and park a new
    // answer.
    m_pending.clear();
    receive(bytes);
    return true;
}
