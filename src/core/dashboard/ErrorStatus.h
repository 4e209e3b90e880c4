#pragma once

#include <QObject>

#include <array>

struct LiveData;
class Configuration_Class;

// One kind of fault the ECU's error monitor watches, in the fixed order of its bits.
struct ErrorKind {
    enum Id {
        Injectors,
        Pump,
        Solenoid,
        PressSensor,
        PressLow,
        PressHigh,
        VoltageLow,
        VoltageHigh,
        Rpm,
        TempSensor,
        Count
    };
    Id id;
    const char *labelKey; // row label text key
    const char *englishText;
    // Bit of the kind in the current and stored error words (kind number + 1).
    quint16 bit() const { return quint16(1u << (int(id) + 2)); }

    static const std::array<ErrorKind, Count> &all();
};

// The error state the ECU reports in every live-data reply: current errors, stored faults,
// the injectors concerned and the hardware variant. Decides when the Errors tab redraws and
// whether the AUX1 temperature sensor can be trusted.
class ErrorStatus : public QObject {
    Q_OBJECT
public:
    // Bits of the current error word outside the ten kinds.
    static constexpr quint16 TempAux1Fault = 0x0001;
    static constexpr quint16 PressInjectFault = 0x0002;
    static constexpr quint16 KnownBits = 0x0fff;
    // The hardware variant that couples the driver warning to the gas-to-petrol change.
    static constexpr int CoupledVariant = 54;

    // Error records (stored faults, injector numbers, reaction settings) exist only in
    // firmware 4.20..4.99, 6.20..6.99 and 8.20..8.99.
    static bool capable(int versionCode);
    // Under the coupled variant a driver warning needs the gas-to-petrol change: the warning
    // of every kind but RPM whose change is off is switched off. True when one was on.
    static bool coupleWarnings(Configuration_Class &c);

    explicit ErrorStatus(QObject *parent = nullptr);

    // The error-status update of one reply; the caller passes zeros for the stored word and
    // the injectors when the ECU is not capable.
    void update(quint16 current, quint16 stored, quint8 injectors, int variantCode);
    void update(const LiveData &data);
    // After a Clear the next reply redraws even when nothing changed.
    void forceRedraw() { m_refreshDone = false; }
    // Monitoring flags refilled or sent: the current word no longer applies.
    void clearCurrent();
    // An error snapshot loaded from a file: its current word and injectors are shown until the
    // next reply replaces them.
    void showLoaded(quint16 current, quint8 injectors);

    quint16 OBD_Error_Mode() const { return m_current; }
    quint16 OBD_Fault_Mode() const { return m_stored; }
    quint8 OBD_Error_Injectors() const { return m_injectors; }
    int variantCode() const { return m_variant; }
    // False while the current word reports the AUX1 sensor broken.
    bool TempAUX1_OK() const { return !(m_current & TempAux1Fault); }
    bool hasCurrent(const ErrorKind &kind) const { return m_current & kind.bit(); }
    bool hasStored(const ErrorKind &kind) const { return m_stored & kind.bit(); }
    // Bits set in the current word that belong to no known kind.
    quint16 unknownBits() const { return m_current & ~KnownBits; }
    // " N1" .. " N8" of the injectors in the mask.
    QString injectorSuffix() const;

signals:
    // The Errors tab paints the status again.
    void redrawNeeded();
    void TempAUX1_OKChanged(bool ok);

private:
    void syncTempAux1();

    quint16 m_current = 0;
    quint16 m_stored = 0;
    quint8 m_injectors = 0;
    int m_variant = CoupledVariant;
    bool m_refreshDone = false;
    bool m_tempOk = true;
    bool m_seen = false;
};
