/*
 * Builds undo steps by comparison: a change signal sets the current values against a kept copy of
 * the last known ones, and the difference becomes a step holding both states. Undo and redo put
 * one of the two states back and move the step between two stacks. The kept copies must follow
 * every change, including those made here, or the next step would start from a stale state.
 */
#include "calibration/EditHistory.h"

#include "calibration/CalibrationMapModel.h"
#include "calibration/CorrectionTables.h"
#include "calibration/MapEditor.h"

namespace {
// Enough for a working session; the oldest steps go first.
constexpr int MaxSteps = 200;
} // namespace

EditHistory::EditHistory(CalibrationMapModel &map, CorrectionTables &tables, MapEditor &editor,
                         QObject *parent)
    : QObject(parent)
    , m_map(map)
    , m_tables(tables) {
    connect(&map, &CalibrationMapModel::replaced, this, &EditHistory::clear);
    connect(&map, &CalibrationMapModel::changed, this, &EditHistory::onMapChanged);
    connect(&tables, &CorrectionTables::replaced, this, &EditHistory::clear);
    connect(&tables, &CorrectionTables::edited, this, &EditHistory::onTableEdited);
    connect(&editor, &MapEditor::mouseEditStarted, this, [this] {
        // The next map change opens a new step; later ones in the same drag extend it.
        m_grouping = true;
        m_groupOpen = false;
    });
    connect(&editor, &MapEditor::mouseEditFinished, this, [this] {
        m_grouping = false;
        m_groupOpen = false;
    });
    clear();
}

void EditHistory::clear() {
    m_undo.clear();
    m_redo.clear();
    m_lastMap = m_map.map();
    for (const auto kind : {CorrectionTable::Kind::Cor_Factor, CorrectionTable::Kind::OffSet_Gas,
                            CorrectionTable::Kind::OffSet_Petrol})
        m_lastTables[size_t(kind)] = m_tables.table(kind).values();
}

void EditHistory::push(const Step &step) {
    m_undo.append(step);
    if (m_undo.size() > MaxSteps)
        m_undo.removeFirst();
    m_redo.clear();
}

void EditHistory::onMapChanged() {
    const CalibrationMap &now = m_map.map();
    if (m_applying || now == m_lastMap)
        return;
    if (m_grouping && m_groupOpen && !m_undo.isEmpty() && m_undo.last().target == MapTarget) {
        // mapBefore stays, so a drag from A through B to C leaves one step from A to C.
        m_undo.last().mapAfter = now; // the same drag goes on
    } else {
        Step step;
        step.mapBefore = m_lastMap;
        step.mapAfter = now;
        push(step);
        m_groupOpen = m_grouping;
    }
    m_lastMap = now;
}

void EditHistory::onTableEdited(CorrectionTable::Kind kind) {
    if (m_applying)
        return;
    const QVector<int> now = m_tables.table(kind).values();
    QVector<int> &last = m_lastTables[size_t(kind)];
    if (now == last)
        return;
    Step step;
    // Kinds count from 0, so none collides with MapTarget, which is -1.
    step.target = int(kind);
    step.before = last;
    step.after = now;
    push(step);
    last = now;
}

void EditHistory::apply(const Step &step, bool forward) {
    // Changes made below can come back as change signals; without the flag an undo would be
    // recorded as a new edit and empty the redo list.
    m_applying = true;
    if (step.target == MapTarget) {
        m_map.edit(forward ? step.mapAfter : step.mapBefore);
        m_lastMap = m_map.map();
    } else {
        const auto kind = CorrectionTable::Kind(step.target);
        CorrectionTable &table = m_tables.table(kind);
        const QVector<int> &values = forward ? step.after : step.before;
        if (values.size() == table.values().size())
            table.setValues(values);
        // setValues() does not report an edit, so the transmit flag is set here.
        m_tables.markModified();
        m_lastTables[size_t(kind)] = table.values();
    }
    m_applying = false;
    if (step.target == MapTarget)
        emit mapRestored();
}

void EditHistory::undo() {
    if (m_undo.isEmpty())
        return;
    const Step step = m_undo.takeLast();
    apply(step, false);
    m_redo.append(step);
}

void EditHistory::redo() {
    if (m_redo.isEmpty())
        return;
    const Step step = m_redo.takeLast();
    apply(step, true);
    // Appended directly, since push() would drop the redo steps still waiting.
    m_undo.append(step);
}
