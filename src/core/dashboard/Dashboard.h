#pragma once

#include "dashboard/ErrorStatus.h"
#include "dashboard/ForceGasButtons.h"
#include "dashboard/LambdaHistory.h"
#include "dashboard/PumpTestState.h"
#include "dashboard/StatusWordMonitor.h"
#include "dashboard/SwitchLamps.h"
#include "dashboard/TextLookup.h"
#include "dashboard/WorkModeDisplay.h"
#include "link/ScriptCodes.h"

#include <QObject>

class KestroMSG_Class;
struct LiveData;

// The dashboard's state: work mode, force-gas buttons, pump test, switch lamps, lambda
// histories and the status-word messages. The live data decoder feeds it on every reply;
// the General tab and the status panels show it.
class Dashboard : public QObject {
    Q_OBJECT
public:
    static constexpr int OperationNextWorkMode = ScriptOperation::NextWorkMode;

    enum LambdaPicture { GeneralLambda, CalibrationLambda, AutoCalibrationLambda, LambdaCount };

    explicit Dashboard(KestroMSG_Class &messages, QObject *parent = nullptr);

    void setTextLookup(TextLookup lookup);
    void setConnected(bool connected);
    bool connected() const { return m_connected; }
    // The force-gas part of EnableEcuControls.
    void setEcuControlsEnabled(bool enabled);
    bool ecuControlsEnabled() const { return m_ecuControlsEnabled; }
    void setCylinders(int injectNum, bool dualInjection, bool haveConfiguration);
    // A new lambda sensor type restarts the histories with its scale.
    void setLambdaScale(int lambdaScale);

    // Lambda_ON: the histories grow only while the lambda sensor is used.
    void setLambdaOn(bool on) { m_lambdaOn = on; }
    bool lambdaOn() const { return m_lambdaOn; }

    // Everything one decoded live data reply changes here.
    void onLiveData(const LiveData &data);

    // Live data, reply by reply.
    void updateWorkMode(quint8 modeByte, quint8 gasMask);
    void updateLevelMode(quint8 levelByte);
    // Only while connected: the remembered word must not move on the idle decode.
    void updateStatusWord(const StatusWordMonitor::Reply &reply);
    void addLambda(int lambdaVolt);

    // Button_WorkMode and Button_GEN_Pump_Run.
    void requestWorkModeChange();
    void requestPumpTest();
    // Button_ERR_Clear / Button_OBD_Clear and Button_ERR_Change_Freq: the service flag waits
    // in the command set; without an ECU its action is requested once connected.
    void requestErrorClear();
    void requestCpuClockChange();
    // Button_OBD_Clear: only the flag; it rides with the clear date's parameter write, or
    // with the first service action after connecting.
    void markErrorClear();

    ForceGasButtons &forceGas() { return m_forceGas; }
    SwitchLamps &lamps() { return m_lamps; }
    WorkModeDisplay &workMode() { return m_workMode; }
    PumpTestState &pump() { return m_pump; }
    StatusWordMonitor &status() { return m_status; }
    ErrorStatus &errors() { return m_errors; }
    const LambdaHistory &lambda(LambdaPicture picture) const;

signals:
    void operationRequested(int operation);
    void serviceFlagRequested(quint8 flag);
    void enableEcuControlsRequested();
    void engineRunningChanged(bool running);
    void pumpTestStarted();
    void dataSavedReported();
    void sensitivityEventReported();
    void lambdaChanged();
    void ecuControlsEnabledChanged(bool enabled);

private:
    void requestServiceAction(quint8 flag);

    ForceGasButtons m_forceGas;
    SwitchLamps m_lamps;
    WorkModeDisplay m_workMode;
    PumpTestState m_pump;
    StatusWordMonitor m_status;
    ErrorStatus m_errors;
    LambdaHistory m_lambda[LambdaCount];
    bool m_connected = false;
    bool m_ecuControlsEnabled = false;
    bool m_lambdaOn = true;
    bool m_serviceActionPending = false;
};
