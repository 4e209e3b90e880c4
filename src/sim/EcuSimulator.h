#pragma once

#include "EcuIdentity.h"
#include "EngineModel.h"
#include "ReplyFaults.h"
#include "RequestSplitter.h"
#include "SimBootLoader.h"
#include "SimRpmInput.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <array>

// One simulated gas ECU at address 29 (with its boot loader at 253): takes request bytes,
// answers every command with a reply of the exact length, keeps what is written so that a
// later read gives it back, and runs a small engine behind its live data.
class EcuSimulator : public QObject {
    Q_OBJECT
public:
    struct Reply {
        QByteArray bytes;
        int delayMs = 0;
    };

    struct ServiceTime {
        quint8 spare = 0;
        quint8 speed = 40;
        quint16 setHours = 0;
        quint32 remainingMinutes = 0;
        bool blockGas = false;
    };

    enum class InjectionType { Sequential, NonSequential, Mono };

    enum ServiceFlag : quint8 {
        DetectInjection = 0x01,
        ClearAccidentCounter = 0x02,
        ClearErrors = 0x04,
        PumpTest = 0x08,
        ChangeCpuClock = 0x10,
    };

    enum StatusBit : quint16 {
        EngineRunning = 0x0001,
        PressureNormal = 0x0002,
        DataSaved = 0x0008,
        HighPressure = 0x0010,
        PumpRunning = 0x0080,
        PumpStartPressure = 0x0100,
        PumpTestDone = 0x0200,
        PumpTestPassed = 0x0400,
        PumpLevelling = 0x0800,
        PumpLabelHidden = 0x1000,
        SensitivitySet = 0x2000,
    };

    static constexpr int PasswordLength = 64;
    static constexpr int CarNumberLength = 8;
    static constexpr int RcTableLength = 128;
    static constexpr int MapPoints = 9;
    static constexpr int MapLength = MapPoints * 6;
    // The injection-type detection reports its result once this much simulated time has
    // passed (setDetectionMs) and it has answered at least this many live data replies.
    static constexpr int DetectionLiveReads = 3;
    static constexpr int DefaultDetectionMs = 3000;
    // A new threshold of sensitivity sent for a measurement is confirmed (status bit 13) on
    // this live data reply after it.
    static constexpr int SensitivityConfirmReads = 2;
    // Live data replies that show the data-saved bit after a store: long enough for a poll
    // to catch it, short enough that the next store raises it anew.
    static constexpr int SavedBitLiveReads = 4;
    static constexpr int PumpTestMs = 8000;
    // Automatic mode switches to gas once the reducer is this warm (0.1 degC).
    static constexpr int GasSwitchTemp = 300;
    static constexpr int GasSwitchDelayMs = 3000;

    explicit EcuSimulator(const EcuIdentity &identity = EcuIdentity(), quint32 seed = 1,
                          QObject *parent = nullptr);

    // Bytes from the PC. Returns the replies due for every complete request among them, with
    // the configured faults applied (a lost reply is simply absent).
    QList<Reply> receive(QByteArrayView bytes);
    // Forgets a partly received request (the line was quiet for a while).
    void dropPartialInput() { m_splitter.clear(); }
    // Moves the engine and the ECU's timed actions on by ms.
    void advance(int ms);

    const EcuIdentity &identity() const { return m_identity; }
    void setIdentity(const EcuIdentity &identity);
    EngineModel &engine() { return m_engine; }
    ReplyFaults &faults() { return m_faults; }
    SimBootLoader &bootLoader() { return m_bootLoader; }

    // The cable: while unplugged nothing is answered and the port is not listed.
    bool isPlugged() const { return m_plugged; }
    void setPlugged(bool plugged);

    // Error bits (current errors word) a broken sensor raises, and the injectors concerned.
    void setSensorFaults(quint16 errorBits, quint8 injectorMask = 0);
    quint16 sensorFaults() const { return m_sensorFaults; }
    quint16 currentErrors() const { return m_currentErrors; }
    quint16 storedFaults() const { return m_storedFaults; }
    quint8 errorInjectors() const { return m_errorInjectors; }
    // What the clear-memory service action does: current and stored errors gone until a
    // sensor that is still broken raises its bit again.
    void clearErrorMemory();

    // Stored parameter bytes A, B as a request carries them.
    QByteArray parameter(int code) const;
    void setParameter(int code, quint8 a, quint8 b);
    QList<int> blockList() const;
    QList<int> block2List() const;

    const QByteArray &map() const { return m_map; }
    // Puts a map of MapLength bytes (the write frame's payload) into the ECU's memory.
    void setMap(const QByteArray &points);
    const QByteArray &correctionTables() const { return m_correction; }
    int correctionLength() const;
    const QByteArray &password() const { return m_password; }
    // The 64-byte access block as an installer left it (shorter blocks are filled with 0xFF).
    void setPassword(const QByteArray &block);
    // Protects the ECU as an installer would: the password (1..8 Latin-1 characters, none of
    // code 255), a note with today's date and the installer's name. An empty password removes
    // the protection. On refusal nothing changes and error says why.
    bool protectWith(const QString &password, const QString &installer = QString(),
                     QString *error = nullptr);
    const QByteArray &carNumber() const { return m_carNumber; }
    const QByteArray &rcTable() const { return m_rcTable; }
    const ServiceTime &serviceTime() const { return m_serviceTime; }
    void setServiceTime(const ServiceTime &time) { m_serviceTime = time; }

    // The driver's switch: 1 petrol, 2 automatic, 4 gas on every cylinder.
    void selectWorkMode(int mode) { setWorkMode(0, static_cast<quint8>(mode)); }
    // Mode as the live data reports it: 1 petrol, 2 automatic (not yet on gas), 4 gas.
    int reportedWorkMode() const;
    quint8 gasMask() const;
    quint16 statusWord() const;
    // Gas factor (1/10000) the map gives for a petrol time (us).
    int mapFactorAt(int petrolUs) const;
    // The factor the ECU injects with: the map's, through the correction tables.
    int gasFactorAt(int petrolUs) const;

    // The car's petrol injection, as the detection finds it.
    void setInjectionType(InjectionType type) { m_injectionType = type; }
    InjectionType injectionType() const { return m_injectionType; }
    void setDetectionMs(int ms) { m_detectionMs = qMax(0, ms); }
    bool detecting() const { return m_detectionReadsLeft > 0; }
    // The car's RPM signal: amplitude, noise level and pulses per revolution.
    SimRpmInput &rpmInput() { return m_rpmInput; }
    // The ECU takes its speed from the injection signals (RPM_Virtual_ON, parameter 66).
    bool virtualRpm() const;
    void setVirtualRpm(bool on);
    // The threshold of sensitivity the ECU works with (0.01 V, as the PC reads it back) and
    // the prescaler (1 ... 6).
    int threshold() const;
    quint16 thresholdWord() const;
    int divider() const;
    // The speed the last live data reply reported.
    int reportedRpm() const { return m_reportedRpm; }
    void setVariantCode(quint8 code) { m_variantCode = code; }

    // The car and its installation as the ECU's configuration says (what the program reads).
    void setCylinders(int count);
    int cylinders() const { return injectorCount(); }
    // Dual injection system: scheme 1 .. 3 of the cylinder count's group, 0 off. False when
    // the group has no such scheme.
    bool setDualInjection(int scheme);
    bool dualInjection() const;
    // Petrol injection type (parameter 65's mono and non-sequential flags).
    void setPetrolInjection(InjectionType type);
    // Lambda sensor type: position 1 .. 3 of the catalogue (2 = 0 - 5 V).
    void setLambdaType(int position);
    // Level sensor type: position 1 .. 7 of the catalogue (7 = software level sensor).
    void setLevelType(int position);
    // Mode bits of the software level sensor (0, 16, 32, 64, 128) the live data reports.
    void setLevelMode(int bits) { m_levelMode = quint8(bits & 0xF0); }
    // Petrol pulses of this length (us) on every cylinder, 0 for the engine's own.
    void setPetrolPulse(int us) { m_petrolPulseUs = qMax(0, us); }
    // Emergency starts counted since the last clear (the identification's counter).
    void setAccidentCounter(int count);

signals:
    void pluggedChanged(bool plugged);
    // A parameter sent in a frame of its own (the RPM threshold of a measurement).
    void singleParameterReceived(int code, quint8 a, quint8 b);

private:
    int requestLength(quint8 address, quint8 command) const;
    // Frame length a bulk write needs (RequestSplitter::ScanEntries: any 3k + 3), or
    // RequestSplitter::NotAFrame for a command that is no bulk write.
    int requiredWriteLength(quint8 command) const;
    bool fitsWriteLength(quint8 command, qsizetype frameLength) const;
    // Whether the last length announcement sizes this bulk write: the frame right after it,
    // and the same command again when its acknowledgement was lost and the PC repeats it.
    bool announcementCovers(quint8 command) const;
    void followAnnouncement(quint8 command);
    QByteArray handle(const QByteArray &frame);
    QByteArray handleEcu(const QByteArray &frame);
    QByteArray handleWrite(quint8 command, const QByteArray &payload);
    // The ECU reports the data stored on the next live data replies.
    void markDataStored();
    QByteArray readReply(quint8 command);
    void storeParameters(const QByteArray &payload);
    void storeParameter(int code, quint8 a, quint8 b);
    void setWorkMode(quint8 mask, quint8 mode);
    void serviceAction(quint8 flags);
    void storeServiceTime(const QByteArray &payload);
    QByteArray serviceTimePayload() const;
    QByteArray parameterPayload(const QList<int> &codes) const;
    QByteArray liveData();
    void fillLiveSensors(QByteArray &frame) const;
    void finishDetection();
    void updateGas(int ms);
    void updateCounters(int ms);
    quint16 pumpTestBits() const;
    quint16 word(int code) const;
    int injectorCount() const;
    int petrolTime(int cylinder) const;
    // Petrol injectors that have a gas injector of their own under the dual injection system.
    quint8 gasInjectorPetrolMask() const;
    int readRpm();
    void storeDetectedMap();
    int sensorC1() const;
    int sensorC2() const;
    void resetMemories();
    void resetCorrection();
    void setDefaultParameters();

    EcuIdentity m_identity;
    EngineModel m_engine;
    ReplyFaults m_faults;
    SimBootLoader m_bootLoader;
    RequestSplitter m_splitter;
    bool m_plugged = true;
    int m_announcedLength = 0;
    quint8 m_announcementUsedBy = 0; // the bulk write that took the announcement, 0 none yet

    QHash<int, std::array<quint8, 2>> m_parameters;
    QByteArray m_map;
    QByteArray m_correction;
    QByteArray m_password;
    QByteArray m_carNumber;
    QByteArray m_rcTable;
    ServiceTime m_serviceTime;

    quint8 m_selectedMode = 2;
    quint8 m_forceMask = 0;
    bool m_automatOnGas = false;
    int m_warmMs = 0;
    bool m_cpuClockBit = false;

    quint16 m_sensorFaults = 0;
    quint16 m_currentErrors = 0;
    quint16 m_storedFaults = 0;
    quint8 m_errorInjectors = 0;
    quint8 m_faultInjectors = 0;
    quint8 m_variantCode = 27; // doubled by the program: 54
    quint8 m_levelMode = 0;
    int m_petrolPulseUs = 0;

    InjectionType m_injectionType = InjectionType::Sequential;
    int m_detectionReadsLeft = 0;
    int m_detectionMs = DefaultDetectionMs;
    int m_detectionMsLeft = 0;
    int m_confirmReadsLeft = 0;
    int m_savedReadsLeft = 0;
    bool m_savedBitShown = false; // the last live data reply carried the data-saved bit
    bool m_savedBitGap = false;   // one reply without it first, so a new store is a new edge
    bool m_sensitivityEvent = false;
    int m_pumpTestMs = -1;
    bool m_pumpLabelHidden = false;
    SimRpmInput m_rpmInput;
    int m_reportedRpm = 0;

    int m_gasMsCarry = 0;
    int m_petrolMsCarry = 0;
    double m_levelCounter = 0;
};
