/*
 * Forwards the link's calls to a port that is created only when open() needs one. A new name drops
 * the old port, and the next open() asks the factory for its successor. Once the failure flag is
 * set, opening, reading and writing are refused until it is cleared.
 */
#include "link/PortRouter.h"

PortRouter::PortRouter(QObject *parent)
    : SerialPort(parent) {}

PortRouter::~PortRouter() {
    // m_port is destroyed after this body, so its signals must be cut off before then.
    if (m_port)
        m_port->disconnect(this);
}

void PortRouter::setPortName(const QString &name) {
    if (name == m_name && m_port)
        return;
    m_name = name;
    if (m_port) {
        // Closing comes before disconnecting, so a closed signal sent on the way still reaches the
        // link.
        m_port->close();
        m_port->disconnect(this);
        m_port.reset();
    }
}

void PortRouter::replacePort() {
    m_port = m_factory ? m_factory(m_name) : nullptr;
    if (!m_port)
        return;
    m_port->setPortName(m_name);
    connect(m_port.get(), &SerialPort::opened, this, &SerialPort::opened);
    connect(m_port.get(), &SerialPort::closed, this, &SerialPort::closed);
    connect(m_port.get(), &SerialPort::readyRead, this, &SerialPort::readyRead);
    // A failure goes through setPortFailed(), so the router's own flag is set too.
    connect(m_port.get(), &SerialPort::failed, this, [this] { setPortFailed(); });
}

bool PortRouter::open() {
    if (portFailed())
        return false;
    if (!m_port)
        replacePort();
    if (!m_port) {
        // No factory, or one that returns nothing, counts as a port failure.
        setPortFailed();
        return false;
    }
    // The link cleared our flag before reopening; the port behind starts afresh too.
    m_port->clearPortFailed();
    const bool ok = m_port->open();
    if (!ok)
        setPortFailed();
    return ok;
}

void PortRouter::close() {
    if (m_port)
        m_port->close();
}

qint64 PortRouter::write(const QByteArray &bytes) {
    if (portFailed() || !m_port)
        return -1;
    return m_port->write(bytes);
}

QByteArray PortRouter::read(qint64 maxBytes) {
    if (portFailed() || !m_port)
        return {};
    return m_port->read(maxBytes);
}

qint64 PortRouter::bytesAvailable() const {
    return m_port && !portFailed() ? m_port->bytesAvailable() : 0;
}

void PortRouter::clear() {
    if (!portFailed() && m_port)
        m_port->clear();
}

bool PortRouter::setReadThreshold(int count) {
    return !portFailed() && m_port && m_port->setReadThreshold(count);
}
