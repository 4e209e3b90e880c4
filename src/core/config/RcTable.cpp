/*
 * Holds an editable copy of the record's RC_Level and moves values between grid, record, ECU and
 * CSV text. Cell edits, defaults and CSV loads change only the grid; takeIntoRecord copies it to
 * the record when a write is built, and decode fills both from a reply. installHooks lets the
 * script engine run these steps, and changed() announces new grid contents.
 */
#include "config/RcTable.h"

#include "config/ConfigModel.h"
#include "link/EcuLink.h"
#include "link/ScriptCodes.h"
#include "link/ScriptEngine.h"

#include <QFile>

#include <algorithm>

namespace {
constexpr int PayloadOffset = 2; // address and command come first
constexpr qint64 MaxFileSize = 64 * 1024;
} // namespace

RcTable::RcTable(ConfigModel &model, QObject *parent)
    : QObject(parent)
    , m_model(model) {
    // A file load or factory values replace the record: the grid follows.
    connect(&model, &ConfigModel::recordReplaced, this, &RcTable::takeRecord);
    // The signal covers later replacements only, so the first fill is done here.
    takeRecord();
}

// The callbacks keep plain pointers to this table and the link, so both must outlive their use by
// the engine. The reply is fetched when the action runs, not when the hook is installed.
void RcTable::installHooks(ScriptEngine &engine, const EcuLink &link) {
    const EcuLink *l = &link;
    engine.setAction(ScriptAction::DecodeRcTable, [this, l] { decode(l->reply()); });
    engine.setPayload(ScriptAction::WriteRcTable, [this] { return takeIntoRecord(); });
    // The firmware rule is tested here; differsFromRecord compares values only.
    engine.setCondition(ScriptCondition::RcTableChanged, [this] {
        return m_model.record().ruleHolds(FirmwareRule::Rule_28) && differsFromRecord();
    });
}

void RcTable::setValue(int row, int value) {
    if (row < 0 || row >= Rows)
        return;
    const auto v = std::uint8_t(std::clamp(value, 0, MaxValue));
    // Compared after clamping, so entering 200 over 127 emits nothing.
    if (m_values[size_t(row)] == v)
        return;
    m_values[size_t(row)] = v;
    emit changed();
}

void RcTable::fillDefault() {
    for (int r = 0; r < Rows; ++r)
        m_values[size_t(r)] = std::uint8_t(r);
    emit changed();
}

void RcTable::takeRecord() {
    m_values = m_model.record().RC_Level;
    emit changed();
}

bool RcTable::differsFromRecord() const {
    return m_values != m_model.record().RC_Level;
}

// The record takes the grid as the payload is built, before any answer from the ECU, so
// differsFromRecord turns false from then on.
QByteArray RcTable::takeIntoRecord() {
    m_model.edit([this](Configuration_Class &c) { c.RC_Level = m_values; });
    return QByteArray(reinterpret_cast<const char *>(m_values.data()), Rows);
}

bool RcTable::decode(QByteArrayView reply) {
    // Needs 130 bytes; a shorter reply leaves record and grid as they were, and bytes after the
    // table are ignored.
    if (reply.size() < PayloadOffset + Rows)
        return false;
    Values read{};
    for (int r = 0; r < Rows; ++r)
        read[size_t(r)] = std::uint8_t(reply[PayloadOffset + r]);
    m_model.edit([&read](Configuration_Class &c) { c.RC_Level = read; });
    m_values = read;
    emit changed();
    return true;
}

RcTable::LoadResult RcTable::parseCsv(const QByteArray &text, Values &values) {
    LoadResult result;
    const QList<QByteArray> lines = text.split('\n');
    int row = 0;
    for (int i = 0; i < lines.size(); ++i) {
        // Also removes the carriage return of Windows line ends.
        const QByteArray line = lines[i].trimmed();
        const int lineNo = i + 1;
        if (line.isEmpty()) {
            if (i + 1 < lines.size()) // the file's last line break is not a blank line
                result.skipped << QStringLiteral("line %1: blank").arg(lineNo);
            continue;
        }
        bool ok = false;
        const int value = line.toInt(&ok);
        if (!ok || value < 0) {
            result.skipped << QStringLiteral("line %1: not a number").arg(lineNo);
            continue;
        }
        if (value > MaxValue) {
            result.skipped << QStringLiteral("line %1: above %2").arg(lineNo).arg(MaxValue);
            continue;
        }
        // Tested last, so a surplus line that is no valid number is reported for that reason
        // instead.
        if (row >= Rows) {
            result.skipped << QStringLiteral("line %1: beyond row %2").arg(lineNo).arg(Rows);
            continue;
        }
        values[size_t(row++)] = std::uint8_t(value);
    }
    result.loaded = row;
    return result;
}

RcTable::LoadResult RcTable::loadCsv(const QString &path) {
    QFile file(path);
    LoadResult result;
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    if (file.size() > MaxFileSize) {
        result.error = QStringLiteral("the file is too large for a table of %1 values").arg(Rows);
        return result;
    }
    // Starts from the present grid, so a short file changes only its first rows.
    Values values = m_values;
    result = parseCsv(file.readAll(), values);
    m_values = values;
    emit changed();
    return result;
}
