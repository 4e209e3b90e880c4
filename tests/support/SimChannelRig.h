#pragma once

#include "EcuSimulator.h"
#include "SimulatedPort.h"
#include "link/EcuLink.h"

#include <functional>

class EcuChannel;

// The simulated port in fast mode with its clock stopped, handing every request frame it is
// given to a recorder.
class RecordingSimPort : public SimulatedPort {
public:
    using Recorder = std::function<void(const QByteArray &frame)>;
    RecordingSimPort(EcuSimulator *ecu, Recorder recorder);
    qint64 write(const QByteArray &bytes) override;

private:
    Recorder m_recorder;
};

namespace SimChannelRig {

EcuIdentity identityFor(const QString &version);
// A recorder that keeps the command byte of every frame.
RecordingSimPort::Recorder commandRecorder(QList<int> *commands);
// Short link times, so a lost reply or a silent ECU shows in milliseconds.
EcuLink::Timing shortTiming(int watchdogMs);
// Points the channel's port "SIM" at sim through a RecordingSimPort, with short link times.
// listed decides whether "SIM" is listed (default: always).
void attach(EcuChannel &ecu, EcuSimulator &sim, RecordingSimPort::Recorder recorder,
            int watchdogMs = 400, std::function<bool()> listed = {});

} // namespace SimChannelRig
