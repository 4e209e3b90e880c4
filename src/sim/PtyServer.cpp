/*
 * Carries bytes between a pseudo-terminal and the simulated ECU. Input read from the master goes
 * to the ECU at once, its replies pass through the paced output, and that writes them back to the
 * master when they are due. A second timer advances the simulation by the time that really passed.
 * An open master descriptor is what counts as running, and the device path and symlink follow it.
 */
#include "PtyServer.h"

#include "EcuSimulator.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Reads errno, so call it straight after the failing call, before anything else can change it.
QString systemError(const char *what) {
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

PtyServer::PtyServer(EcuSimulator *ecu, QObject *parent)
    : QObject(parent)
    , m_ecu(ecu) {
    // Each read restarts this timer, so it fires only after 50 ms without input and then drops an
    // unfinished request.
    m_gap.setSingleShot(true);
    m_gap.setInterval(InputGapMs);
    connect(&m_gap, &QTimer::timeout, this, [this] {
        if (m_ecu)
            m_ecu->dropPartialInput();
    });
    m_clock.setInterval(ClockTickMs);
    connect(&m_clock, &QTimer::timeout, this, &PtyServer::onClockTick);
    connect(&m_output, &PacedOutput::bytesReady, this, &PtyServer::onBytesReady);
}

PtyServer::~PtyServer() {
    stop();
}

bool PtyServer::start(QString *error) {
    if (isRunning())
        return true;
    if (!openPty(error))
        return false;
    // Without its symlink the server doesn't count as started, so the terminal just opened is
    // closed again.
    if (!updateLink(error)) {
        closePty();
        return false;
    }
    m_clockElapsed.start();
    m_clock.start();
    return true;
}

void PtyServer::stop() {
    m_clock.stop();
    // Must come before closePty(), which clears the device path that removeLink() compares with
    // the link's target.
    removeLink();
    closePty();
}

void PtyServer::unplug() {
    // The clock timer isn't stopped here, so simulated time goes on while the cable is out.
    if (m_ecu)
        m_ecu->setPlugged(false);
    removeLink();
    closePty();
}

bool PtyServer::replug(QString *error) {
    if (m_ecu)
        m_ecu->setPlugged(true);
    if (isRunning())
        return true;
    if (!openPty(error) || !updateLink(error))
        return false;
    // The new terminal may have another path, so listeners must take it from here. start() doesn't
    // emit this signal.
    emit devicePathChanged(m_devicePath);
    return true;
}

bool PtyServer::openPty(QString *error) {
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0) {
        *error = systemError("posix_openpt");
        return false;
    }
    const char *name = nullptr;
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0 || !(name = ptsname(m_master))) {
        *error = systemError("pseudo-terminal set-up");
        closePty();
        return false;
    }
    m_devicePath = QString::fromLocal8Bit(name);
    // Holding the slave side open keeps the master readable while no client is attached, and
    // lets us put the line into raw mode before anyone opens it.
    m_slave = ::open(name, O_RDWR | O_NOCTTY);
    if (m_slave >= 0) {
        termios attributes{};
        if (tcgetattr(m_slave, &attributes) == 0) {
            // Raw mode turns off echo, line editing and newline conversion, which would alter
            // binary frames.
            cfmakeraw(&attributes);
            cfsetispeed(&attributes, B9600);
            cfsetospeed(&attributes, B9600);
            tcsetattr(m_slave, TCSANOW, &attributes);
        }
    }
    // Non-blocking, so that a read without data or a write into a full buffer returns at once and
    // the event loop keeps running.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_notifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &PtyServer::onReadable);
    return true;
}

void PtyServer::closePty() {
    // The notifier goes first, as it must not watch a closed descriptor. Queued output is dropped
    // too, so an old reply can't reach the next terminal. The checks below let this run on a
    // half-opened terminal as well.
    m_notifier.reset();
    m_output.clear();
    m_gap.stop();
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
    m_slave = -1;
    m_master = -1;
    m_devicePath.clear();
}

bool PtyServer::updateLink(QString *error) {
    if (m_linkPath.isEmpty())
        return true;
    const QFileInfo existing(m_linkPath);
    // exists() follows the link and is false for one whose target is gone, so a stale link needs
    // the second test.
    if (existing.exists() || existing.isSymLink()) {
        if (!existing.isSymLink()) {
            *error =
                QStringLiteral("%1 exists and is not a symlink; not replacing it").arg(m_linkPath);
            return false;
        }
        QFile::remove(m_linkPath);
    }
    if (!QFile::link(m_devicePath, m_linkPath)) {
        *error = QStringLiteral("cannot create the symlink %1").arg(m_linkPath);
        return false;
    }
    return true;
}

void PtyServer::removeLink() {
    if (m_linkPath.isEmpty())
        return;
    const QFileInfo link(m_linkPath);
    // Only our own link, pointing at our device.
    if (link.isSymLink() && link.symLinkTarget() == m_devicePath)
        QFile::remove(m_linkPath);
}

void PtyServer::onReadable() {
    char buffer[1024];
    const ssize_t count = ::read(m_master, buffer, sizeof buffer);
    if (count <= 0 || !m_ecu)
        return;
    m_gap.start();
    const auto replies = m_ecu->receive(QByteArrayView(buffer, count));
    // One read can complete several requests; their replies are queued in order.
    for (const auto &reply : replies) {
        m_output.push(reply.bytes, reply.delayMs);
        emit replyQueued(reply.bytes);
    }
}

void PtyServer::onBytesReady(const QByteArray &bytes) {
    if (m_master < 0)
        return;
    // A full line buffer drops the rest of the reply, as a line without a listener would.
    [[maybe_unused]] const ssize_t written = ::write(m_master, bytes.constData(), bytes.size());
}

void PtyServer::onClockTick() {
    // Measures the real time since the last tick, as timers can run late. A stall of 5 s still
    // advances the ECU by 1000 ms only.
    const qint64 elapsed = m_clockElapsed.restart();
    if (m_ecu)
        m_ecu->advance(static_cast<int>(qMin<qint64>(elapsed, 1000)));
}
