/*
 * Keeps the error words of the last reply and turns a stream of mostly repeated replies into few
 * signals. A reply asks for a redraw when a word or the injector mask changed, or once after
 * forceRedraw(). Every change of the current word is followed by syncTempAux1(), which reports the
 * AUX1 sensor on its first run and then when its state flips. The static functions need none of
 * this state.
 */
#include "dashboard/ErrorStatus.h"

#include "config/Configuration_Class.h"
#include "link/LiveData.h"

const std::array<ErrorKind, ErrorKind::Count> &ErrorKind::all() {
    // Rows keep the order of Id. By bit(), Injectors (0) is 0x0004 and TempSensor (9) is 0x0800.
    static const std::array<ErrorKind, Count> kinds{{
        {Injectors, "Label_OBD_Injectors", "LPG INJECTORS"},
        {Pump, "Label_OBD_Pump", "PUMP/MV"},
        {Solenoid, "Label_OBD_Solenoid", "SOLENOIDS"},
        {PressSensor, "Label_OBD_Pressure_Sensor", "PRESSURE SENSOR"},
        {PressLow, "Label_OBD_Pressure_Low", "SYSTEM PRESSURE TOO LOW"},
        {PressHigh, "Label_OBD_Pressure_High", "SYSTEM PRESSURE TOO HIGH"},
        {VoltageLow, "Label_OBD_Voltage_Low", "BATTERY VOLTAGE TOO LOW"},
        {VoltageHigh, "Label_OBD_Voltage_High", "BATTERY VOLTAGE TOO HIGH"},
        {Rpm, "Label_OBD_RPM", "NO RPM SIGNAL"},
        {TempSensor, "Label_OBD_Temper_Sensor", "TEMPERATURE SENSOR"},
    }};
    return kinds;
}

bool ErrorStatus::capable(int versionCode) {
    for (const int family : {400, 600, 800}) {
        // For example 420 and 499 pass, 419 and 500 do not.
        if (versionCode >= family + 20 && versionCode <= family + 99)
            return true;
    }
    return false;
}

bool ErrorStatus::coupleWarnings(Configuration_Class &c) {
    bool changed = false;
    for (int kind = 0; kind < ErrorKind::Count; ++kind) {
        OBD_Kind_Settings &s = c.OBD_Kind[std::size_t(kind)];
        if (kind == ErrorKind::Rpm || s.GP_ON || !s.RC_ON)
            continue;
        s.RC_ON = false;
        changed = true;
    }
    return changed;
}

ErrorStatus::ErrorStatus(QObject *parent)
    : QObject(parent) {}

void ErrorStatus::update(const LiveData &data) {
    update(quint16(data.obdErrorMode), quint16(data.obdFaultMode), quint8(data.obdErrorInjectors),
           data.variantCode);
}

void ErrorStatus::update(quint16 current, quint16 stored, quint8 injectors, int variantCode) {
    m_variant = variantCode;
    // A new variant code alone asks for no redraw.
    const bool changed = current != m_current || stored != m_stored || injectors != m_injectors;
    if (changed) {
        m_current = current;
        m_stored = stored;
        m_injectors = injectors;
    }
    syncTempAux1();
    if (changed) {
        // m_refreshDone stays untouched here, so a refresh still due comes with the first
        // unchanged reply.
        emit redrawNeeded();
    } else if (!m_refreshDone) {
        m_refreshDone = true;
        emit redrawNeeded();
    }
}

void ErrorStatus::clearCurrent() {
    if (m_current == 0)
        return;
    m_current = 0;
    syncTempAux1();
    emit redrawNeeded();
}

void ErrorStatus::showLoaded(quint16 current, quint8 injectors) {
    m_current = current;
    m_injectors = injectors;
    syncTempAux1();
    emit redrawNeeded();
}

void ErrorStatus::syncTempAux1() {
    const bool ok = TempAUX1_OK();
    // m_tempOk starts as true, so without m_seen a working sensor would not be announced at the
    // start.
    if (ok == m_tempOk && m_seen)
        return;
    m_tempOk = ok;
    m_seen = true;
    emit TempAUX1_OKChanged(ok);
}

QString ErrorStatus::injectorSuffix() const {
    QString suffix;
    // A mask of 0x05 gives " N1 N3".
    for (int n = 1; n <= 8; ++n) {
        if (m_injectors & (1u << (n - 1)))
            suffix += QStringLiteral(" N%1").arg(n);
    }
    return suffix;
}
