#pragma once

#include "calibration/CalibrationMapModel.h"
#include "calibration/CalibrationPageValues.h"
#include "calibration/CorrectionTables.h"
#include "calibration/EditHistory.h"
#include "calibration/MapEditor.h"

#include <QObject>
#include <QPoint>

class ConfigChannel;
class ConfigFile;
class EcuChannel;
class Settings_Class;

// The calibration map and the correction tables in the running program: the models, the map
// editor, their place in the exchange scripts (decoders, write payloads, "tables modified") and
// in the configuration file, the Receive / Transmit / Default commands of the Calibration tab
// and the live working point. One instance, owned by the session.
class CalibrationChannel : public QObject {
    Q_OBJECT
public:
    static constexpr int OffsetAdjustParam = 124;
    static constexpr int OffsetAdjustLimit = 1000; // us
    static constexpr int OffsetAdjustStep = 100;

    CalibrationChannel(EcuChannel &ecu, ConfigChannel &config, Settings_Class &settings,
                       QObject *parent = nullptr);
    ~CalibrationChannel() override;

    CalibrationMapModel &map() { return m_map; }
    MapEditor &editor() { return m_editor; }
    CorrectionTables &tables() { return m_tables; }
    // Undo and redo of map and table edits.
    EditHistory &history() { return m_history; }

    // The map and tables as sections of the configuration file.
    void addFileSections(ConfigFile &file);
    // Before the last file is read at start: the tables' factory values for the record.
    void startUp();

    // Button_CLB_Receiv / Button_CLB_Transmitt: only while connected; false otherwise.
    bool receive();
    bool transmit();
    // A map taken over from elsewhere value by value: an edit of the installer's (one undo
    // step), sent as a mouse edit is.
    void takeMap(const CalibrationMap &map);
    // Button_CLB_Default: the default map (one undo step), Offset_Adjust_CLB 0.
    void setDefault();
    // The configuration's factory reset: factory tables (marked for the next write) and, with
    // withMap, the default map and Offset_Adjust_CLB 0. A fresh edit history either way.
    void factoryReset(bool withMap);
    // UpDown_CLB_Offset_Adjust: Offset_Adjust_CLB one step up or down (within +-1 ms),
    // sent as its parameter.
    void stepOffsetAdjust(int direction);
    int offsetAdjust() const;
    // The enrichment option of the configuration, applied to the map.
    void applyEnrichment();

    // A Receive or Transmit of this tab is under way.
    bool busy() const { return m_busy; }
    // The working point on the map (us, 1/10000); the factor is 0 outside gas mode.
    QPoint livePoint() const { return m_livePoint; }
    bool liveGas() const { return m_liveGas; }
    QString statusText() const { return m_status; }
    // The tab's live value panels for the last live data reply.
    const CalibrationPageValues &pageValues() const { return m_pageValues; }

signals:
    void busyChanged(bool busy);
    // A text for the tab's status line (a refused value, a refused reply).
    void statusChanged(const QString &text);
    // The live point moved (once per live data reply at most).
    void liveChanged();
    // A live value shown on the tab changed (not emitted for a reply that changes none).
    void pageValuesChanged();
    void offsetAdjustChanged(int us);

private:
    void installHooks();
    void decodeMap();
    void decodeTables();
    void followLive();
    void setBusy(bool busy);
    void setStatus(const QString &text);
    void transmitAfterMouseEdit();

    EcuChannel &m_ecu;
    ConfigChannel &m_config;
    Settings_Class &m_settings;
    CalibrationMapModel m_map;
    MapEditor m_editor;
    CorrectionTables m_tables;
    EditHistory m_history;
    bool m_busy = false;
    QPoint m_livePoint;
    bool m_liveGas = false;
    CalibrationPageValues m_pageValues;
    QString m_status;
    int m_shownOffset = 0;
    bool m_enrichmentEdited = false;
};
