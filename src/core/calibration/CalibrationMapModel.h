#pragma once

#include "calibration/CalibrationMap.h"

#include <QObject>

#include <optional>

// The program's calibration map and the state kept beside it that outlives one edit: the knee
// and the enrichment backup. Every change goes through edit() or replace(); views follow
// changed(), and replaced() tells them the map was taken whole from elsewhere (the ECU, a
// file, the default).
class CalibrationMapModel : public QObject {
    Q_OBJECT
public:
    explicit CalibrationMapModel(QObject *parent = nullptr);

    const CalibrationMap &map() const { return m_map; }

    // A change made by the installer (or the auto-calibration).
    void edit(const CalibrationMap &map);
    // The map taken whole from the ECU, a file or the default.
    void replace(const CalibrationMap &map);
    // CLB_Set_Default: the default map. The knee stays.
    void CLB_Set_Default() { replace(CalibrationMap::defaults()); }

    // The knee: an inner point 1 ... 7 that rescaling pivots on; 0 = none.
    int Knik_Point() const { return m_knikPoint; }
    bool Knik_Mode() const { return m_knikMode; }
    void setKnee(int point, bool mode);

    // CLB_Apply_Enrichment: with the option on, the points from the one nearest to ms onwards
    // are spread evenly to the right end and their factors fall to about 0 there (the map as
    // it was is backed up first); off, the backup comes back.
    void CLB_Apply_Enrichment(bool on, int ms);
    const std::optional<CalibrationMap> &Enrichment_Backup() const { return m_backup; }

signals:
    void changed();
    void replaced();
    void kneeChanged();

private:
    CalibrationMap m_map;
    int m_knikPoint = 0;
    bool m_knikMode = false;
    std::optional<CalibrationMap> m_backup;
};
