#pragma once

#include "calibration/CalibrationMap.h"
#include "calibration/CorrectionTable.h"

#include <QObject>
#include <QVector>

#include <array>

class CalibrationMapModel;
class CorrectionTables;
class MapEditor;

// Undo and redo of the installer's changes to the map and the correction tables. A mouse drag
// is one step, a block edit is one step, Default is one step; a map or tables taken whole from
// the ECU or a file start a fresh history.
class EditHistory : public QObject {
    Q_OBJECT
public:
    EditHistory(CalibrationMapModel &map, CorrectionTables &tables, MapEditor &editor,
                QObject *parent = nullptr);

    bool canUndo() const { return !m_undo.isEmpty(); }
    bool canRedo() const { return !m_redo.isEmpty(); }
    int undoCount() const { return int(m_undo.size()); }
    void undo();
    void redo();
    void clear();

signals:
    // An undo or redo changed the map (Transmit_Now sends it like an edit).
    void mapRestored();

private:
    static constexpr int MapTarget = -1;
    struct Step {
        int target = MapTarget; // the map, or a table's kind
        CalibrationMap mapBefore;
        CalibrationMap mapAfter;
        QVector<int> before;
        QVector<int> after;
    };

    void onMapChanged();
    void onTableEdited(CorrectionTable::Kind kind);
    void apply(const Step &step, bool forward);
    void push(const Step &step);

    CalibrationMapModel &m_map;
    CorrectionTables &m_tables;
    QVector<Step> m_undo;
    QVector<Step> m_redo;
    CalibrationMap m_lastMap;
    std::array<QVector<int>, 3> m_lastTables;
    bool m_applying = false;
    bool m_grouping = false;
    bool m_groupOpen = false;
};
