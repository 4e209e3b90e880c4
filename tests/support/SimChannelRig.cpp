/*
 * Connects an EcuChannel to an in-process simulator by replacing its port factory, port catalogue
 * and link times. Ports made by that factory show outgoing bytes to the recorder before passing
 * them to the simulated port.
 */
#include "SimChannelRig.h"

#include "session/EcuChannel.h"

RecordingSimPort::RecordingSimPort(EcuSimulator *ecu, Recorder recorder)
    : SimulatedPort(ecu)
    , m_recorder(std::move(recorder)) {
    setFastMode(true);
    setClockRunning(false);
}

qint64 RecordingSimPort::write(const QByteArray &bytes) {
    // Writes to a closed port are not recorded, but an open port's frame is noted whatever the
    // base write returns.
    if (isOpen() && m_recorder)
        m_recorder(bytes);
    return SimulatedPort::write(bytes);
}

namespace SimChannelRig {

EcuIdentity identityFor(const QString &version) {
    EcuIdentity identity;
    identity.firmwareVersion = version;
    return identity;
}

RecordingSimPort::Recorder commandRecorder(QList<int> *commands) {
    // Only the pointer is captured, so the list must outlive every copy of this recorder.
    return [commands](const QByteArray &frame) {
        if (frame.size() >= 2)
            commands->append(quint8(frame.at(1)));
    };
}

EcuLink::Timing shortTiming(int watchdogMs) {
    EcuLink::Timing timing;
    timing.replyTimeout = 40;
    timing.watchdog = watchdogMs;
    timing.checkTx = 40;
    return timing;
}

void attach(EcuChannel &ecu, EcuSimulator &sim, RecordingSimPort::Recorder recorder, int watchdogMs,
            std::function<bool()> listed) {
    const QString name = SimulatedPort::simulatorPortName();
    // The factory keeps a reference to sim, which must outlive its use; recorder and name are
    // copied.
    ecu.port().setFactory(
        [&sim, recorder, name](const QString &wanted) -> std::unique_ptr<SerialPort> {
            if (wanted != name)
                return nullptr;
            return std::make_unique<RecordingSimPort>(&sim, recorder);
        });
    // Evaluated at each catalogue query, so a test can make the port vanish or return while
    // running. An empty listed means present.
    const auto isListed = [listed] { return !listed || listed(); };
    ecu.connection().setPortCatalogue(
        [isListed, name] { return isListed() ? QStringList{name} : QStringList(); },
        [isListed, name](const QString &wanted) { return wanted == name && isListed(); });
    ecu.link().setTiming(shortTiming(watchdogMs));
    ecu.link().setReplyDelay(1);
    ecu.link().setPortName(name);
}

} // namespace SimChannelRig
