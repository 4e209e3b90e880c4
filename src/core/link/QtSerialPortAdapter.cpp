#include "QtSerialPortAdapter.h"

#include <QSocketNotifier>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#endif

QtSerialPortAdapter::QtSerialPortAdapter(QObject *parent)
    : SerialPort(parent) {
    connect(&m_port, &QSerialPort::readyRead, this, &SerialPort::readyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &QtSerialPortAdapter::onError);
    m_heldBytesDue.setSingleShot(true);
    m_heldBytesDue.setTimerType(Qt::PreciseTimer);
    connect(&m_heldBytesDue, &QTimer::timeout, this, &QtSerialPortAdapter::checkHeldBytes);
}

QtSerialPortAdapter::~QtSerialPortAdapter() {
    if (m_port.isOpen())
        m_port.close();
}

bool QtSerialPortAdapter::open() {
    if (portFailed())
        return false;
    if (m_port.isOpen())
        m_port.close();
    m_port.setPortName(m_name);
    m_settingUp = true;
    const bool ok = m_port.open(QIODevice::ReadWrite) && configure();
    m_settingUp = false;
    if (!ok) {
        fail();
        return false;
    }
    m_port.clearError();
    m_readThreshold = 1; // a fresh descriptor reports every byte
    m_heldBytesDue.stop();
    emit opened();
    return true;
}

bool QtSerialPortAdapter::configure() {
    if (!m_port.setBaudRate(QSerialPort::Baud9600) || !m_port.setDataBits(QSerialPort::Data8) ||
        !m_port.setParity(QSerialPort::NoParity) || !m_port.setStopBits(QSerialPort::OneStop) ||
        !m_port.setFlowControl(QSerialPort::NoFlowControl))
        return false;
    // A pseudo-terminal has no modem lines ("Inappropriate ioctl for device"): that is fine.
    m_port.setDataTerminalReady(false);
    m_port.setRequestToSend(false);
    return true;
}

void QtSerialPortAdapter::close() {
    m_heldBytesDue.stop();
    if (!m_port.isOpen())
        return;
    m_port.close();
    emit closed();
}

qint64 QtSerialPortAdapter::write(const QByteArray &bytes) {
    if (portFailed() || !m_port.isOpen())
        return -1;
    qint64 direct = 0;
#ifdef Q_OS_UNIX
    // A request is a few bytes the terminal takes at once: written straight away, it needs no
    // write notifier and no extra pass of the event loop. Anything left goes the buffered way.
    if (m_port.bytesToWrite() == 0) {
        const ssize_t n = ::write(int(m_port.handle()), bytes.constData(), size_t(bytes.size()));
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            fail();
            return -1;
        }
        direct = qMax<qint64>(0, n);
    }
#endif
    if (direct == bytes.size())
        return direct;
    const qint64 written = m_port.write(bytes.constData() + direct, bytes.size() - direct);
    if (written != bytes.size() - direct) {
        fail();
        return written < 0 ? -1 : direct + written;
    }
    return bytes.size();
}

QByteArray QtSerialPortAdapter::read(qint64 maxBytes) {
    if (portFailed() || !m_port.isOpen() || maxBytes <= 0)
        return {};
    QByteArray bytes = m_port.read(maxBytes);
#ifdef Q_OS_UNIX
    // A terminal hands out at most 64 bytes per read, however many are in: take the rest of
    // what is already there now instead of at another wake-up. A hang-up is left to the port.
    while (bytes.size() < maxBytes) {
        char buffer[256];
        const qint64 want = qMin<qint64>(maxBytes - bytes.size(), qint64(sizeof buffer));
        const ssize_t n = ::read(int(m_port.handle()), buffer, size_t(want));
        if (n <= 0)
            break;
        bytes.append(buffer, n);
    }
#endif
    return bytes;
}

qint64 QtSerialPortAdapter::bytesAvailable() const {
    return portFailed() ? 0 : m_port.bytesAvailable();
}

void QtSerialPortAdapter::clear() {
    if (portFailed() || !m_port.isOpen())
        return;
    m_port.clear(QSerialPort::AllDirections);
}

bool QtSerialPortAdapter::setReadThreshold(int count) {
#ifdef Q_OS_UNIX
    if (portFailed() || !m_port.isOpen())
        return false;
    const int threshold = std::clamp(count, 1, 255);
    if (threshold == m_readThreshold)
        return true;
    if (QSocketNotifier *notifier = readNotifier()) {
        // The descriptor is not watched until the bytes' time on the wire has passed: the
        // terminal wakes every watcher at each byte, however many are asked for.
        notifier->setEnabled(threshold == 1);
        if (threshold == 1)
            m_heldBytesDue.stop();
        else
            m_heldBytesDue.start(transferMs(threshold));
    } else if (!setMinimumRead(threshold)) {
        return false;
    }
    m_readThreshold = threshold;
    return true;
#else
    Q_UNUSED(count);
    return false;
#endif
}

bool QtSerialPortAdapter::setMinimumRead(int count) {
#ifdef Q_OS_UNIX
    // Without a read timer, poll() reports the terminal readable only once VMIN bytes are in;
    // the descriptor is non-blocking, so a read still takes whatever is there.
    const int fd = int(m_port.handle());
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0)
        return false;
    settings.c_cc[VMIN] = cc_t(count);
    settings.c_cc[VTIME] = 0;
    return ::tcsetattr(fd, TCSANOW, &settings) == 0;
#else
    Q_UNUSED(count);
    return false;
#endif
}

QSocketNotifier *QtSerialPortAdapter::readNotifier() const {
    // QSerialPort keeps its read notifier as a child while the port is open.
    const auto notifiers = m_port.findChildren<QSocketNotifier *>(Qt::FindDirectChildrenOnly);
    for (QSocketNotifier *notifier : notifiers) {
        if (notifier->type() == QSocketNotifier::Read)
            return notifier;
    }
    return nullptr;
}

void QtSerialPortAdapter::checkHeldBytes() {
#ifdef Q_OS_UNIX
    if (portFailed() || !m_port.isOpen())
        return;
    const int fd = int(m_port.handle());
    int waiting = 0;
    pollfd state{fd, POLLIN, 0};
    const bool known = ::ioctl(fd, FIONREAD, &waiting) == 0 && ::poll(&state, 1, 0) >= 0;
    const bool hungUp = state.revents & (POLLHUP | POLLERR | POLLNVAL);
    if (known && !hungUp && waiting < m_readThreshold) {
        m_heldBytesDue.start(transferMs(m_readThreshold - waiting));
        return;
    }
    // Watched again: the port takes and announces what is there (or finds the hang-up) on the
    // event loop's next pass.
    if (QSocketNotifier *notifier = readNotifier())
        notifier->setEnabled(true);
#endif
}

void QtSerialPortAdapter::onError(QSerialPort::SerialPortError error) {
    // Set-up errors are judged by open() itself; modem-line ioctls fail on pseudo-terminals.
    if (m_settingUp || error == QSerialPort::NoError || error == QSerialPort::TimeoutError ||
        error == QSerialPort::UnsupportedOperationError)
        return;
    fail();
}

void QtSerialPortAdapter::fail() {
    // A dead descriptor keeps its notifier firing (poll reports a hang-up, read gives 0 bytes)
    // and would spin a core until the device returns: close it at once. failed() reports it.
    m_heldBytesDue.stop();
    if (m_port.isOpen())
        m_port.close();
    setPortFailed();
}
