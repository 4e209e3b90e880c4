/*
 * Turns pointer positions and key commands into edits of the map's points and its knee. Mouse and
 * arrow keys share one path: a position is range-checked, then either picks the point under it or
 * moves the selected one in whole steps. A knee command is held in flags until a point is
 * selected. Moves are computed from a snapshot of the factors, which has to be renewed when an
 * edit begins; the model receives a finished copy of the map.
 */
#include "calibration/MapEditor.h"

#include "calibration/CalibrationMapModel.h"
#include "calibration/MapGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

MapEditor::MapEditor(CalibrationMapModel &model, QObject *parent)
    : QObject(parent)
    , m_model(model) {
    m_knikTimer.setObjectName(QStringLiteral("Timer_KnikPoint"));
    m_knikTimer.setSingleShot(true);
    m_knikTimer.setInterval(KnikPointMs);
    connect(&m_knikTimer, &QTimer::timeout, this, &MapEditor::onKnikPointTimer);
    connect(&m_model, &CalibrationMapModel::replaced, this, &MapEditor::takeSnapshot);
    takeSnapshot();
}

void MapEditor::takeSnapshot() {
    m_snapshot = m_model.map().Factor_Point;
}

void MapEditor::press(Button button) {
    // Sent before anything touches the model, so a knee change made by this press falls into the
    // same undo step.
    emit mouseEditStarted();
    m_keyboardSelection = false;
    if (button == Button::Left) {
        m_dragging = true;
    } else {
        m_set = true;
        m_model.setKnee(m_model.Knik_Point(), true);
    }
    if (m_model.Knik_Mode())
        m_knikTimer.start();
    takeSnapshot();
}

void MapEditor::move(int t, int f) {
    // While the timer runs, the jitter of a short click must not drag a point.
    if (m_keyboardSelection || m_knikTimer.isActive())
        return;
    CLB_Move_Point(t, f);
}

void MapEditor::release(int t, int f) {
    // A click shorter than the knee timer in knee mode is a knee command.
    if (m_knikTimer.isActive()) {
        m_knikTimer.stop();
        // With the left button, dragging is set too, so completeKnee() removes the knee if it is
        // the point hit; with the right one it sets a new knee.
        m_set = true;
    }
    CLB_Move_Point(t, f);
    m_dragging = false;
    m_set = false;
    if (m_selected >= 0) {
        m_selected = -1;
        emit selectionChanged();
    }
    emit mouseEditFinished();
}

void MapEditor::CLB_Move_Point(int t, int f) {
    if (t < 0 || t > MapGeometry::timeAt(MapGeometry::W) || f < 0 ||
        f > CalibrationMap::FactorRange)
        return;
    emit positionShown(t, f);
    // A drag first has to grab a point; until then each position is hit-tested, and movement
    // starts with the position after the hit.
    if (!m_dragging || m_selected < 0) {
        CLB_Hit_Test(t, f);
    } else {
        const int dx = t - m_originTime;
        const int df = f - m_originFactor;
        if (std::abs(dx) < TimeStep && std::abs(df) < FactorStep)
            return; // dead zone: nothing moves, no knee command either
        moveSelected(t, f);
    }
    if (m_set && m_selected >= 0) {
        m_pending = true;
        completeKnee();
    }
}

// A position 2.6 steps away moves the origin by 2 steps; the rest counts toward the next call.
void MapEditor::moveSelected(int t, int f) {
    // The origin moves toward the position in whole steps.
    if (t - m_originTime >= TimeStep)
        m_originTime += (t - m_originTime) / TimeStep * TimeStep;
    if (m_originTime - t >= TimeStep)
        m_originTime -= (m_originTime - t) / TimeStep * TimeStep;
    if (f - m_originFactor >= FactorStep)
        m_originFactor += (f - m_originFactor) / FactorStep * FactorStep;
    if (m_originFactor - f >= FactorStep)
        m_originFactor -= (m_originFactor - f) / FactorStep * FactorStep;
    emit positionShown(m_originTime, m_originFactor);

    CalibrationMap map = m_model.map();
    const auto [lo, hi] = std::minmax_element(map.Factor_Point.begin(), map.Factor_Point.end());
    const int minimum = *lo;
    const int maximum = *hi;
    map.Factor_Point = m_snapshot;
    auto &factor = map.Factor_Point;
    const int knee = m_model.Knik_Point();
    const int v = m_originFactor;

    if (m_selected == CalibrationMap::First) {
        const int d = v - factor[0];
        // Without a knee the whole curve shifts. If that would push the highest point past the
        // range, the next branch tilts the curve about the last point instead, provided the first
        // point itself fits.
        if (knee == 0 && maximum + d <= CalibrationMap::FactorRange && minimum + d >= 0) {
            for (int &value : factor)
                value += d; // parallel shift
            m_snapshot = factor;
        } else if (factor[0] + d <= CalibrationMap::FactorRange && minimum + d >= 0) {
            const int anchor = knee ? knee : CalibrationMap::Last;
            rescale(map, v, anchor, CalibrationMap::First, CalibrationMap::First, anchor - 1);
            m_snapshot = factor;
        }
    } else if (m_selected == CalibrationMap::Last) {
        // The snapshot is not renewed here, so each step scales the factors from the start of the
        // drag and rounding errors do not add up. Without a knee, the index is 0 and the first
        // point is the anchor.
        rescale(map, v, knee, CalibrationMap::Last, knee + 1, CalibrationMap::Last);
    } else {
        const auto &petrol = map.Petrol_Point;
        const int i = m_selected;
        const int t2 = m_originTime;
        // The point stays strictly between its neighbours, so petrol times keep rising; otherwise
        // the step is dropped, factor included.
        if (petrol[size_t(i - 1)] + 1 <= t2 && t2 <= petrol[size_t(i + 1)] - 1) {
            map.Petrol_Point[size_t(i)] = t2;
            factor[size_t(i)] = v;
            m_snapshot = factor;
        }
    }
    m_model.edit(map);
}

void MapEditor::rescale(CalibrationMap &map, int v, int anchor, int moved, int first,
                        int last) const {
    auto &factor = map.Factor_Point;
    const int fa = factor[size_t(anchor)];
    const int fm = factor[size_t(moved)];
    if (fa != fm) {
        // The moved point is aimed at v and the others keep their proportion to the anchor. With
        // fa 100, fm 200 and v 150, r is 0.5 and a factor of 180 becomes 140. A result outside the
        // range leaves that point as it is.
        const double r = double(fa - v) / double(fa - fm);
        for (int k = first; k <= last; ++k) {
            const double g = std::round(double(fa - factor[size_t(k)]) * r);
            const int value = fa - int(g);
            if (value >= 0 && value <= CalibrationMap::FactorRange)
                factor[size_t(k)] = value;
        }
    } else {
        // A flat run tilts in proportion to petrol time over the whole axis.
        for (int k = first; k <= last; ++k)
            factor[size_t(k)] = int(std::trunc(fa + double(v - fm) * map.Petrol_Point[size_t(k)] /
                                                        CalibrationMap::PetrolRange));
    }
}

void MapEditor::CLB_Hit_Test(int t, int f) {
    const CalibrationMap &map = m_model.map();
    const int dt = MapGeometry::hitTime();
    const int df = MapGeometry::hitFactor();
    // The lowest index wins where hit areas overlap.
    for (int k = 0; k < CalibrationMap::Points; ++k) {
        if (std::abs(t - map.Petrol_Point[size_t(k)]) <= dt &&
            std::abs(f - map.Factor_Point[size_t(k)]) <= df) {
            select(k);
            return;
        }
    }
    if (m_selected != -1) {
        m_selected = -1;
        emit selectionChanged();
    }
}

void MapEditor::select(int point) {
    m_selected = point;
    // The origin is the point's own position, not the pointer's, so the next move is measured from
    // the point.
    m_originTime = m_model.map().Petrol_Point[size_t(point)];
    m_originFactor = m_model.map().Factor_Point[size_t(point)];
    emit selectionChanged();
}

void MapEditor::completeKnee() {
    const int p = m_selected;
    bool removed = false;
    if (CalibrationMap::isInner(p)) {
        // Dragging on the knee means remove, set without dragging means place; other combinations,
        // and end points, leave the knee where it is.
        if (p == m_model.Knik_Point() && m_dragging)
            removed = true;
        else if (p != m_model.Knik_Point() && m_set && !m_dragging)
            m_model.setKnee(p, true);
    }
    if (removed)
        m_model.setKnee(0, false);
    else
        m_model.setKnee(m_model.Knik_Point(), true);
    m_selected = -1;
    m_dragging = false;
    m_set = false;
    m_pending = false;
    emit selectionChanged();
}

void MapEditor::CLB_Key_Point(int n) {
    if (!CalibrationMap::isPoint(n))
        return;
    if (n == m_selected) {
        m_selected = -1;
        m_dragging = false;
        m_keyboardSelection = false;
    } else {
        m_selected = n;
        if (!m_pending)
            m_keyboardSelection = true;
    }
    // After P or O, the number key names the point and finishes the command here, which also
    // clears the selection.
    if (m_pending)
        completeKnee();
    takeSnapshot();
    if (m_selected >= 0)
        select(m_selected);
    else
        emit selectionChanged();
}

void MapEditor::CLB_Arrow_Key(int dt, int df) {
    if (!m_keyboardSelection || m_selected < 0)
        return;
    // Makes CLB_Move_Point() move the point instead of hit-testing.
    m_dragging = true;
    const CalibrationMap &map = m_model.map();
    CLB_Move_Point(map.Petrol_Point[size_t(m_selected)] + dt,
                   map.Factor_Point[size_t(m_selected)] + df);
}

void MapEditor::escape() {
    m_selected = -1;
    m_dragging = false;
    m_keyboardSelection = false;
    emit selectionChanged();
}

void MapEditor::deselect() {
    escape();
}

void MapEditor::keyP() {
    m_pending = true;
    m_set = true;
    m_dragging = false;
}

void MapEditor::keyO() {
    if (!m_model.Knik_Mode())
        return;
    m_pending = true;
    // Dragging without set is the removal case of completeKnee(), which runs once a number key
    // names the point.
    m_dragging = true;
    m_set = false;
}

bool MapEditor::offsetFactors(int direction) {
    const int d = direction > 0 ? OffsetStep : -OffsetStep;
    CalibrationMap map = m_model.map();
    for (int &value : map.Factor_Point) {
        // Works on a copy: one factor out of range refuses the whole shift, so the curve keeps its
        // shape.
        value += d;
        if (value < 0 || value > OffsetMax)
            return false;
    }
    m_model.edit(map);
    takeSnapshot();
    return true;
}
