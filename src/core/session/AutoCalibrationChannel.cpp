/*
 * Connects the auto-calibration run to the ECU exchange, the configuration and the calibration
 * map. Receive events and decoded live data drive the run, and its signals come back as script
 * operations, command flags and page requests. Starting passes a check, an optional gate and then
 * the same check again, because the gate may answer much later.
 */
#include "session/AutoCalibrationChannel.h"

#include "config/ConfigModel.h"
#include "link/ScriptCodes.h"
#include "session/CalibrationChannel.h"
#include "session/ConfigChannel.h"
#include "session/EcuChannel.h"
#include "settings/MessagePoster.h"
#include "settings/Settings_Class.h"

#include <QPointer>

#include <memory>

AutoCalibrationChannel::AutoCalibrationChannel(EcuChannel &ecu, ConfigChannel &config,
                                               CalibrationChannel &calibration,
                                               Settings_Class &settings, MessagePoster &messages,
                                               QObject *parent)
    : QObject(parent)
    , m_ecu(ecu)
    , m_config(config)
    , m_calibration(calibration)
    , m_settings(settings)
    , m_run(calibration.map()) {
    m_run.setSetup(m_settings.setup());
    const auto followSetup = [this] { m_run.setSetup(m_settings.setup()); };
    connect(&m_settings, &AcbSettings::changed, this, followSetup);
    // The cylinder count is passed on at each call, but availability is announced only when the
    // mono flag flips.
    config.model().follow(this, [this](const Configuration_Class &c) {
        m_settings.setCylinders(c.Inject_Num);
        if (c.MonoInject != m_mono) {
            m_mono = c.MonoInject;
            emit availableChanged(!m_mono);
        }
    });
    connect(&m_run, &AutoCalibration::scriptError, &messages,
            [&messages](const QString &text) { messages.post(MessageScriptError, text); });
    // A restored map replaces what the user had selected in the editor, so the selection is
    // dropped.
    connect(&m_run, &AutoCalibration::mapRestored, this,
            [this] { m_calibration.editor().deselect(); });
    connect(&m_run, &AutoCalibration::viewReturnDue, this,
            &AutoCalibrationChannel::autoCalibrationPageWanted);
    wireExchange();
}

AutoCalibrationChannel::~AutoCalibrationChannel() = default;

void AutoCalibrationChannel::wireExchange() {
    EcuConnection &connection = m_ecu.connection();
    ScriptEngine &engine = m_ecu.engine();
    CommandSet &commands = m_ecu.commands();
    LiveDataDecoder &live = connection.liveData();

    engine.setCondition(ScriptCondition::AutoCalibrationIdle, [this] { return !m_run.running(); });
    engine.setAction(ScriptAction::EndOfTransfer, [this] { m_run.onTransmissionEnded(); });
    // The two feeds differ: this one runs per handled receive event with the four single petrol
    // times, while the decoded signal below passes only their average field.
    connect(&m_ecu.link(), &EcuLink::receiveEventHandled, this, [this, &live] {
        const LiveData &d = live.data();
        m_run.onReceiveEvent({d.petrolTime[0], d.petrolTime[1], d.petrolTime[2], d.petrolTime[3]});
    });
    connect(&live, &LiveDataDecoder::decoded, this,
            [this, &live] { m_run.onLiveData(live.data().petrolAvg); });
    connect(&connection, &EcuConnection::connectedChanged, &m_run,
            &AutoCalibration::onConnectionChanged);
    connect(&m_run, &AutoCalibration::cutOffHoldChanged, this,
            [&live](int ms) { live.cutOffWatch().setHoldMs(ms); });
    connect(&m_run, &AutoCalibration::startDownChanged, this,
            [&commands](bool down) { commands.autoCalibrationRunning = down; });
    connect(&m_run, &AutoCalibration::workModeRequested, this,
            [&engine, &commands](AutoCalibration::Mode mode, quint8 gasSet) {
                // Only gas mode carries a set of cylinders; it is stored before the operation is
                // requested, so the command finds the new mask. Petrol mode leaves the old mask in
                // place.
                if (mode == AutoCalibration::Mode::Gas) {
                    commands.forceGasMask = gasSet;
                    engine.setRequestedOperation(ScriptOperation::ForceGas);
                } else {
                    engine.setRequestedOperation(ScriptOperation::Petrol);
                }
            });
    connect(&m_run, &AutoCalibration::mapTransmitRequested, this, [this, &engine](bool animate) {
        // Only the map: the run's own writes skip the car number (condition 208).
        if (m_ecu.connection().EcuConnected())
            engine.setRequestedOperation(ScriptOperation::WriteMap);
        if (animate)
            emit calibrationPageWanted();
    });
}

// Stop always returns false. Start returns true only if the run began before this call returned;
// with a gate that answers later, the result is false although the run may still start.
bool AutoCalibrationChannel::startStop(bool down) {
    if (!down) {
        // Stopping never waits: the restored map must go out whatever the answer.
        if (m_gate && m_run.running())
            m_gate({});
        m_run.stop();
        return false;
    }
    // Checked before the gate so that no question is asked for a start that would be refused
    // anyway.
    if (!startAllowed())
        return false;
    if (!m_gate)
        return startNow();
    // Shared, as the gate may run the step after this call has returned.
    auto started = std::make_shared<bool>(false);
    // The step may outlive this object, so the QPointer is tested before startNow() touches any
    // member. It holds its own share of the flag for the same reason: the local one is gone once
    // startStop() returns.
    m_gate([this, started, alive = QPointer<AutoCalibrationChannel>(this)] {
        if (alive)
            *started = startNow();
    });
    return *started;
}

bool AutoCalibrationChannel::startAllowed() const {
    return !m_editorOpen && !m_mono && m_ecu.connection().EcuConnected();
}

bool AutoCalibrationChannel::startNow() {
    // While the gate waited, the connection may have dropped, the script editor opened or another
    // pending start gone through, so everything is tested again.
    if (!startAllowed() || m_run.running())
        return false;
    // The setup is handed over once more so the run begins with the current settings.
    m_run.setSetup(m_settings.setup());
    return m_run.start();
}
