/*
 * Serves a correction table to Qt views as an editable grid. Values are whole hundredths in one
 * row-by-row vector; text() and parse() convert them at the edge. layOut() must come first,
 * because it fixes the size that setValues() and the index checks rely on. User changes run
 * through Commit_Cell(), stepBlock() or clearValues(), which emit edited(); setValues() and
 * putValue() do not, so loading data is not taken for an edit.
 */
#include "calibration/CorrectionTable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

CorrectionTable::CorrectionTable(Kind kind, QObject *parent)
    : QAbstractTableModel(parent)
    , m_kind(kind) {}

QString CorrectionTable::name() const {
    switch (m_kind) {
    case Kind::Cor_Factor:
        return QStringLiteral("Cor_Factor");
    case Kind::OffSet_Gas:
        return QStringLiteral("OffSet_Gas");
    case Kind::OffSet_Petrol:
        return QStringLiteral("OffSet_Petrol");
    }
    return {};
}

QString CorrectionTable::rangeText() const {
    return m_kind == Kind::Cor_Factor ? QStringLiteral("0.01 .. 1.99")
                                      : QStringLiteral("0 .. 2.55");
}

void CorrectionTable::layOut(const QStringList &rowHeaders, const QStringList &columnHeaders,
                             const QString &corner) {
    beginResetModel();
    m_rowHeaders = rowHeaders;
    m_columnHeaders = columnHeaders;
    m_corner = corner;
    // A new layout starts with zeros and without a live cell, since old positions mean nothing on
    // new axes.
    m_values = QVector<int>(rowHeaders.size() * columnHeaders.size(), 0);
    m_liveRow = -1;
    m_liveColumn = -1;
    endResetModel();
}

QString CorrectionTable::text(int hundredths) {
    // The sign is handled apart because -5 / 100 is 0 and would lose it: -5 becomes "-0.05".
    const QChar sign = hundredths < 0 ? QLatin1Char('-') : QChar();
    const int v = std::abs(hundredths);
    return (sign.isNull() ? QString() : QString(sign)) +
           QStringLiteral("%1.%2").arg(v / 100).arg(v % 100, 2, 10, QLatin1Char('0'));
}

std::optional<int> CorrectionTable::parse(const QString &text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (const QChar c : t) {
        if (!c.isDigit() && c != u'.' && c != u',')
            return std::nullopt;
    }
    QString normal = t;
    normal.replace(u',', u'.');
    bool ok = false;
    const double v = normal.toDouble(&ok);
    // The upper limit keeps the value times 100 within an int.
    if (!ok || !std::isfinite(v) || v > 1e6)
        return std::nullopt;
    return int(std::lround(v * 100));
}

void CorrectionTable::setValues(const QVector<int> &values) {
    // A vector of another size would break the row and column arithmetic, so it is ignored.
    if (values.size() != m_values.size())
        return;
    beginResetModel();
    m_values = values;
    endResetModel();
}

// Emits nothing and does not clamp; after a series of calls refreshAll() makes the views repaint
// once.
void CorrectionTable::putValue(int row, int column, int value) {
    if (row < 0 || column < 0 || row >= rows() || column >= columns())
        return;
    m_values[row * columns() + column] = value;
}

void CorrectionTable::refreshAll() {
    if (rows() > 0 && columns() > 0)
        emit dataChanged(index(0, 0), index(rows() - 1, columns() - 1), {Qt::DisplayRole});
}

int CorrectionTable::clamp(int value) const {
    if (value > maximum())
        return maximum();
    if (value < minimum())
        return minimum();
    return value;
}

// Does not check the position: Commit_Cell() tests it beforehand and stepBlock() cuts its loops to
// the table.
void CorrectionTable::setCell(int row, int column, int value) {
    int &cell = m_values[row * columns() + column];
    if (cell == value)
        return;
    cell = value;
    const QModelIndex at = index(row, column);
    emit dataChanged(at, at, {Qt::DisplayRole, Qt::EditRole});
}

// Returns the text of the value now stored, so the caller can show it in place of what was typed:
// the old value after unreadable input, the limit after a value beyond it. edited() is sent only
// if the clamped value differs from the one before.
QString CorrectionTable::Commit_Cell(int row, int column, const QString &typed) {
    if (row < 0 || column < 0 || row >= rows() || column >= columns())
        return {};
    if (const auto v = parse(typed)) {
        const int before = value(row, column);
        setCell(row, column, clamp(*v));
        if (value(row, column) != before)
            emit edited();
    }
    return text(value(row, column));
}

// Moves each cell by 0.01, up for a positive direction and down otherwise. Cells at their limit
// stay there. The result is the text of the lowest, rightmost cell visited, or empty when the
// block misses the table, and edited() comes once for the whole block.
QString CorrectionTable::stepBlock(int top, int left, int bottom, int right, int direction) {
    QString last;
    bool changed = false;
    for (int c = std::max(0, left); c <= std::min(right, columns() - 1); ++c) {
        for (int r = std::max(0, top); r <= std::min(bottom, rows() - 1); ++r) {
            const int before = value(r, c);
            setCell(r, c, clamp(before + (direction > 0 ? 1 : -1)));
            changed = changed || value(r, c) != before;
            last = text(value(r, c));
        }
    }
    if (changed)
        emit edited();
    return last;
}

void CorrectionTable::clearValues() {
    setValues(QVector<int>(m_values.size(), clearValue()));
    emit edited();
}

// A position outside the table, such as -1, leaves no cell marked.
void CorrectionTable::setLiveCell(int row, int column) {
    if (row == m_liveRow && column == m_liveColumn)
        return;
    const int oldRow = m_liveRow;
    const int oldColumn = m_liveColumn;
    m_liveRow = row;
    m_liveColumn = column;
    // Only the two cells concerned repaint.
    for (const auto &[r, c] : {std::pair{oldRow, oldColumn}, std::pair{row, column}}) {
        // The old position may lie outside the table, as it does right after layOut(), so both are
        // tested before an index is made.
        if (r >= 0 && c >= 0 && r < rows() && c < columns())
            emit dataChanged(index(r, c), index(r, c), {LiveRole});
    }
}

// Qt asks for children of cells too; a flat table must answer 0 there.
int CorrectionTable::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : rows();
}

int CorrectionTable::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : columns();
}

QVariant CorrectionTable::data(const QModelIndex &index, int role) const {
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Display and editing share one text, so the editor opens with what the cell shows.
        return text(value(index.row(), index.column()));
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case LiveRole:
        return index.row() == m_liveRow && index.column() == m_liveColumn;
    default:
        return {};
    }
}

bool CorrectionTable::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // Clamping and dataChanged() happen on this path, through setCell(), so nothing is emitted
    // here.
    Commit_Cell(index.row(), index.column(), value.toString());
    return true;
}

QVariant CorrectionTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    const QStringList &headers = orientation == Qt::Horizontal ? m_columnHeaders : m_rowHeaders;
    return section >= 0 && section < headers.size() ? QVariant(headers.at(section)) : QVariant();
}

Qt::ItemFlags CorrectionTable::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}
