/*
 * Hands decoded live data and user requests to the member state objects and passes their signals
 * on as its own, so a view can connect to one object. onLiveData() feeds errors, work mode, switch
 * lamps, status word and lambda in that order. Being connected is a condition for the work mode
 * and the status word, while errors, lamps and the lambda histories also follow a reply handled
 * offline. A service action asked for offline is remembered in one flag and requested at the next
 * connect.
 */
#include "Dashboard.h"

#include "dashboard/KestroMSG_Class.h"
#include "link/Command.h"
#include "link/LiveData.h"

namespace {
// The lambda pictures' design sizes; drawing scales them to the widgets' real sizes.
constexpr QSize GeneralLambdaSize(300, 64);
constexpr QSize CalibrationLambdaSize(300, 64);
constexpr QSize AutoCalibrationLambdaSize(400, 100);
} // namespace

// Members are built in declaration order, so m_forceGas, m_lamps and m_pump must stay declared
// ahead of the members that receive them here.
Dashboard::Dashboard(KestroMSG_Class &messages, QObject *parent)
    : QObject(parent)
    , m_workMode(m_forceGas, m_lamps)
    , m_status(messages, m_forceGas, m_pump)
    , m_lambda{{LambdaHistory::GeneralPoints, GeneralLambdaSize},
               {LambdaHistory::CalibrationPoints, CalibrationLambdaSize},
               {LambdaHistory::AutoCalibrationPoints, AutoCalibrationLambdaSize}} {
    connect(&m_forceGas, &ForceGasButtons::operationRequested, this,
            &Dashboard::operationRequested);
    connect(&m_pump, &PumpTestState::operationRequested, this, &Dashboard::operationRequested);
    connect(&m_pump, &PumpTestState::serviceFlagRequested, this, &Dashboard::serviceFlagRequested);
    // While the pump test runs, allEnabled() is false and with it every force-gas button is
    // disabled.
    connect(&m_pump, &PumpTestState::runningChanged, &m_forceGas,
            &ForceGasButtons::setPumpTestRunning);
    connect(&m_workMode, &WorkModeDisplay::enableEcuControlsRequested, this,
            &Dashboard::enableEcuControlsRequested);
    connect(&m_status, &StatusWordMonitor::enableEcuControlsRequested, this,
            &Dashboard::enableEcuControlsRequested);
    connect(&m_status, &StatusWordMonitor::engineRunningChanged, this,
            &Dashboard::engineRunningChanged);
    connect(&m_status, &StatusWordMonitor::pumpTestStarted, this, &Dashboard::pumpTestStarted);
    connect(&m_status, &StatusWordMonitor::dataSavedReported, this, &Dashboard::dataSavedReported);
    connect(&m_status, &StatusWordMonitor::sensitivityEventReported, this,
            &Dashboard::sensitivityEventReported);
}

void Dashboard::setTextLookup(TextLookup lookup) {
    // The pump gets its copy first, because the next line moves the lookup away.
    m_pump.setTextLookup(lookup);
    m_status.setTextLookup(std::move(lookup));
}

void Dashboard::setConnected(bool connected) {
    m_connected = connected;
    m_forceGas.setConnected(connected);
    if (!connected)
        m_workMode.reset();
    if (connected && m_serviceActionPending) {
        // Cleared before the emit, so a slot that calls back into this class cannot request the
        // action twice. Several requests made offline end in one ServiceAction, as their flags
        // were already signalled when they were made.
        m_serviceActionPending = false;
        emit operationRequested(ScriptOperation::ServiceAction);
    }
}

void Dashboard::setEcuControlsEnabled(bool enabled) {
    m_forceGas.setControlsEnabled(enabled);
    // Stored before the signal, so a slot that reads ecuControlsEnabled() sees the new value.
    m_ecuControlsEnabled = enabled;
    emit ecuControlsEnabledChanged(enabled);
}

void Dashboard::setCylinders(int injectNum, bool dualInjection, bool haveConfiguration) {
    m_forceGas.setActiveCylinders(
        ForceGasButtons::activeCylinders(injectNum, dualInjection, haveConfiguration));
}

void Dashboard::setLambdaScale(int lambdaScale) {
    for (LambdaHistory &history : m_lambda)
        history.setLambdaScale(lambdaScale);
    emit lambdaChanged();
}

void Dashboard::onLiveData(const LiveData &data) {
    m_errors.update(data);
    // The idle decode must not bring back the mode of an ECU that is gone.
    if (m_connected)
        updateWorkMode(quint8(data.workModeByte), quint8(data.forceGasMask));
    updateLevelMode(quint8(data.levelMode));
    updateStatusWord({quint16(data.statusWord), data.pumpLevel, data.pumpPressure});
    if (m_lambdaOn)
        addLambda(data.lambdaVolt);
}

void Dashboard::updateWorkMode(quint8 modeByte, quint8 gasMask) {
    m_workMode.update(modeByte, gasMask, m_connected);
}

void Dashboard::updateLevelMode(quint8 levelByte) {
    m_lamps.updateLevelMode(levelByte);
}

void Dashboard::updateStatusWord(const StatusWordMonitor::Reply &reply) {
    if (m_connected)
        m_status.update(reply);
}

void Dashboard::addLambda(int lambdaVolt) {
    for (LambdaHistory &history : m_lambda)
        history.append(lambdaVolt);
    emit lambdaChanged();
}

void Dashboard::requestWorkModeChange() {
    // Offline the press is dropped, not kept for later as a service action is.
    if (m_connected)
        emit operationRequested(OperationNextWorkMode);
}

void Dashboard::requestPumpTest() {
    m_pump.requestRun(m_connected);
}

void Dashboard::requestErrorClear() {
    m_errors.forceRedraw();
    requestServiceAction(Command::ClearErrorMemory);
}

// Differs from requestErrorClear() only while connected, when no ServiceAction is requested here;
// offline both leave the same pending flag.
void Dashboard::markErrorClear() {
    m_errors.forceRedraw();
    emit serviceFlagRequested(Command::ClearErrorMemory);
    if (!m_connected)
        m_serviceActionPending = true;
}

void Dashboard::requestCpuClockChange() {
    requestServiceAction(Command::ChangeCpuClock);
}

void Dashboard::requestServiceAction(quint8 flag) {
    // The flag is signalled before the operation, so a directly connected receiver has it by the
    // time the action is requested.
    emit serviceFlagRequested(flag);
    if (m_connected)
        emit operationRequested(ScriptOperation::ServiceAction);
    else
        m_serviceActionPending = true;
}

const LambdaHistory &Dashboard::lambda(LambdaPicture picture) const {
    // The enum value is the array index, so its order must match the initializer list in the
    // constructor, and LambdaCount is not a valid argument.
    return m_lambda[picture];
}
