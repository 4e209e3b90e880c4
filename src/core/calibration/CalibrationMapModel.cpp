/*
 * Holds the calibration map and tells views about changes. edit() stays silent when nothing
 * differs, while replace() always signals, replaced() before changed(). The enrichment builds its
 * shape on a copy and hands it to edit(), so views see one change.
 */
#include "calibration/CalibrationMapModel.h"

#include <cstdlib>

CalibrationMapModel::CalibrationMapModel(QObject *parent)
    : QObject(parent) {}

void CalibrationMapModel::edit(const CalibrationMap &map) {
    if (map == m_map)
        return;
    m_map = map;
    emit changed();
}

void CalibrationMapModel::replace(const CalibrationMap &map) {
    m_map = map;
    emit replaced();
    emit changed();
}

void CalibrationMapModel::setKnee(int point, bool mode) {
    // An end point or an invalid index turns into 0, meaning no knee.
    const int knee = CalibrationMap::isInner(point) ? point : 0;
    if (knee == m_knikPoint && mode == m_knikMode)
        return;
    m_knikPoint = knee;
    m_knikMode = mode;
    emit kneeChanged();
}

void CalibrationMapModel::CLB_Apply_Enrichment(bool on, int ms) {
    const int target = ms * 1000;
    int nearest = 0;
    int distance = 32000;
    for (int k = 0; k < CalibrationMap::Points; ++k) {
        const int d = std::abs(m_map.Petrol_Point[size_t(k)] - target);
        // A tie keeps the lower point, as only a smaller distance wins.
        if (d < distance) {
            distance = d;
            nearest = k;
        }
    }
    if (!CalibrationMap::isInner(nearest))
        return;
    if (!on) {
        if (m_backup)
            edit(*m_backup);
        setKnee(0, m_knikMode);
        return;
    }
    // Must be saved before shaping, as switching off returns to this copy.
    m_backup = m_map;
    setKnee(nearest, m_knikMode);
    CalibrationMap shaped = m_map;
    auto &p = shaped.Petrol_Point;
    auto &f = shaped.Factor_Point;
    const int i = nearest;
    const int steps = CalibrationMap::Last - i;
    p[size_t(i)] = target;
    // On the default map 6 ms picks point 3: five steps of 3800 lead from 6000 to 25000, and
    // factors fall by 2000 each, from 10000 to 0.
    const int step = (p[CalibrationMap::Last] - p[size_t(i)]) / steps;
    const int fall = f[size_t(i)] / steps;
    for (int k = i + 1; k <= CalibrationMap::Last; ++k) {
        p[size_t(k)] = p[size_t(k - 1)] + step;
        f[size_t(k)] = f[size_t(k - 1)] - fall;
    }
    edit(shaped);
}
