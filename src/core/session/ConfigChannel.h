#pragma once

#include "config/Catalogues.h"
#include "config/ConfigModel.h"
#include "config/ConfigTransfer.h"
#include "config/ConfigTransmitNow.h"
#include "config/Configuration_Class.h"
#include "config/EditorLockSet.h"
#include "config/RcTable.h"
#include "session/ConfigTransferStatus.h"
#include "session/UnsentCloseGuard.h"

#include <QObject>
#include <QVariant>

#include <functional>

class ConfigField;
class EcuChannel;
class Settings_Class;

// The configuration in memory and its way to the ECU: the record, the component catalogues,
// the transfer behind the exchange scripts and "transmit now after change". One instance,
// owned by the session; the Configuration, Calibration and Errors tabs work on it.
class ConfigChannel : public QObject {
    Q_OBJECT
public:
    // Change_List(125) carries the dual injection scheme (DIS_PI, DIS_GI).
    static constexpr int DualInjectionSchemeParameter = 125;

    explicit ConfigChannel(EcuChannel &ecu, QObject *parent = nullptr);
    ~ConfigChannel() override;

    // CFG_File_Name / CFG_File_Path and Transmit_Now come from the settings.
    void useSettings(Settings_Class *settings);
    // What "transmit now" asks of the main window: activated once, and enabled.
    void setWindowState(std::function<bool()> activated, std::function<bool()> enabled);

    // Every change of the record goes through the model; record() is for reading.
    ConfigModel &model() { return m_model; }
    const Configuration_Class &record() const { return m_model.record(); }
    Catalogues &catalogues() { return m_catalogues; }
    ConfigTransfer &transfer() { return m_transfer; }
    EditorLockSet &locks() { return m_locks; }
    ConfigTransmitNow &transmitNow() { return m_transmitNow; }
    // Receive / Transmit progress and the edits not written yet.
    ConfigTransferStatus &transferStatus() { return m_transferStatus; }
    // The remote-control table's grid.
    RcTable &rcTable() { return m_rcTable; }
    // Whether closing the main window may lose edits the ECU has not got.
    UnsentCloseGuard &closeGuard() { return m_closeGuard; }

    // The one edit path of a field's editor: the edit and its couplings into the record, then
    // "transmit now" for the field's code. False (nothing changed) when it does not convert.
    bool applyEdit(const ConfigField &field, const QVariant &edit);

    // The start-up sequence: factory values, the last configuration file (through the loader
    // set here), then the start values of the cylinder count, MAP offset and gas etalon.
    using FileLoader = std::function<void(Configuration_Class &)>;
    void setLastFileLoader(FileLoader loader) { m_lastFileLoader = std::move(loader); }
    void startUp();

    bool windowActivated() const { return m_windowActivated && m_windowActivated(); }
    // Requested operation 2: the whole configuration to the ECU (runs when the current
    // exchange ends).
    void requestFullWrite();
    // The most cylinders the connected ECU's model family serves (8 without an ECU).
    int maxCylinders() const;

    // The record was just reset to its factory values (Default, the password reset): the
    // correction tables follow, and the calibration map too when withMap.
    void announceFactoryReset(bool withMap) { emit factoryReset(withMap); }

signals:
    void factoryReset(bool withMap);
    // The firmware rules of a new identification or of the end of a connection were applied.
    void firmwareRulesApplied();
    // maxCylinders() may have changed (identification, end of a connection).
    void cylinderLimitChanged();

private:
    void takeIdentification();
    void wireTransmitNow();
    void wireCloseGuard();
    bool transmitChangeAllowed() const;
    bool transmitAlwaysAllowed() const;

    EcuChannel &m_ecu;
    ConfigModel m_model;
    Catalogues m_catalogues;
    ConfigTransfer m_transfer;
    EditorLockSet m_locks;
    ConfigTransmitNow m_transmitNow;
    ConfigTransferStatus m_transferStatus;
    RcTable m_rcTable;
    UnsentCloseGuard m_closeGuard;
    Settings_Class *m_settings = nullptr;
    std::function<bool()> m_windowActivated;
    std::function<bool()> m_windowEnabled;
    FileLoader m_lastFileLoader;
};
