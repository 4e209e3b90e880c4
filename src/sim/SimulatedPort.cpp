/*
 * Carries bytes between the program and the simulated ECU. write() hands a request to the ECU and
 * queues its replies in m_output, which releases them through onBytesReady() into m_input, where
 * read() collects them. Opening, closing, clearing and unplugging empty both buffers, so no stale
 * reply reaches a later exchange. A separate timer advances the engine while the port is open and
 * the clock is enabled.
 */
#include "SimulatedPort.h"

#include "EcuSimulator.h"

SimulatedPort::SimulatedPort(EcuSimulator *ecu, QObject *parent)
    : SerialPort(parent)
    , m_ecu(ecu) {
    m_clock.setInterval(ClockTickMs);
    connect(&m_clock, &QTimer::timeout, this, &SimulatedPort::onClockTick);
    connect(&m_output, &PacedOutput::bytesReady, this, &SimulatedPort::onBytesReady);
    if (m_ecu)
        connect(m_ecu, &EcuSimulator::pluggedChanged, this, &SimulatedPort::onPluggedChanged);
}

SimulatedPort::~SimulatedPort() = default;

void SimulatedPort::setFastMode(bool fast) {
    m_output.setPaced(!fast);
}

void SimulatedPort::setClockRunning(bool running) {
    m_clockRunning = running;
    updateClock();
}

bool SimulatedPort::isListed() const {
    return m_ecu && m_ecu->isPlugged();
}

bool SimulatedPort::open() {
    if (portFailed())
        return false;
    if (!isListed() || m_name != simulatorPortName()) {
        setPortFailed();
        return false;
    }
    // Opening a port that is already open keeps its buffers and pending replies, but still emits
    // opened().
    if (!m_open) {
        m_open = true;
        m_input.clear();
        m_output.clear();
        m_ecu->dropPartialInput();
        updateClock();
    }
    emit opened();
    return true;
}

void SimulatedPort::close() {
    if (!m_open)
        return;
    m_open = false;
    m_input.clear();
    m_output.clear();
    updateClock();
    emit closed();
}

qint64 SimulatedPort::write(const QByteArray &bytes) {
    if (portFailed() || !m_open || !m_ecu)
        return -1;
    // The gap is measured from the previous write, so this test must come before the timer
    // restarts; the first write has no valid timer and drops nothing.
    if (m_lastWrite.isValid() && m_lastWrite.elapsed() > InputGapMs)
        m_ecu->dropPartialInput();
    m_lastWrite.start();
    const auto replies = m_ecu->receive(bytes);
    for (const auto &reply : replies)
        m_output.push(reply.bytes, reply.delayMs);
    return bytes.size();
}

QByteArray SimulatedPort::read(qint64 maxBytes) {
    if (portFailed() || maxBytes <= 0)
        return {};
    const QByteArray taken = m_input.left(maxBytes);
    m_input.remove(0, taken.size());
    return taken;
}

void SimulatedPort::clear() {
    if (portFailed())
        return;
    m_input.clear();
    m_output.clear();
    if (m_ecu)
        m_ecu->dropPartialInput();
}

void SimulatedPort::onBytesReady(const QByteArray &bytes) {
    if (!m_open || portFailed())
        return;
    m_input.append(bytes);
    emit readyRead();
}

void SimulatedPort::onPluggedChanged(bool plugged) {
    // Plugging the cable back in does not reopen the port.
    if (plugged || !m_open)
        return;
    // The cable is gone: the port fails as a removed USB adapter does.
    m_open = false;
    m_input.clear();
    m_output.clear();
    updateClock();
    setPortFailed();
}

void SimulatedPort::onClockTick() {
    const qint64 elapsed = m_clockElapsed.restart();
    // Timer ticks can come late, so measured time is used; a stall of 3000 ms advances the engine
    // by 1000 and the rest is dropped.
    if (m_ecu)
        m_ecu->advance(static_cast<int>(qMin<qint64>(elapsed, 1000)));
}

void SimulatedPort::updateClock() {
    const bool run = m_open && m_clockRunning;
    // A clock already running is left alone, since restarting m_clockElapsed would lose the time
    // since the last tick.
    if (run && !m_clock.isActive()) {
        m_clockElapsed.start();
        m_clock.start();
    } else if (!run) {
        m_clock.stop();
    }
}
