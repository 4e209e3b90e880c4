/*
 * Holds the data sides of a comparison and works out where they differ. The program side is built
 * on demand from the live record, map and tables, while the ECU side is kept from the last read
 * that completed. readEcu only requests the ordinary read; onTransferChanged then follows the
 * transfer's states, saves the program's data when receiving begins, takes the ECU snapshot when
 * it ends and has the saved data put back. A read started elsewhere leaves its data in the program
 * and leads to the client file check instead. Single values go the other way through take, which
 * uses the editors' own paths.
 */
#include "session/CompareChannel.h"

#include "calibration/CorrectionTables.h"
#include "config/CarFileName.h"
#include "config/ConfigCouplings.h"
#include "config/ConfigFieldTable.h"
#include "link/EcuConnection.h"
#include "link/ScriptCodes.h"
#include "link/ScriptEngine.h"
#include "session/CalibrationChannel.h"
#include "session/ConfigChannel.h"
#include "session/ConfigTransferStatus.h"
#include "session/EcuChannel.h"
#include "settings/Language.h"
#include "settings/Settings_Class.h"

#include <QDir>
#include <QFileInfo>

namespace {

using Kind = CorrectionTable::Kind;
// The position in this array is the table index used throughout: restoreProgram reads the
// snapshot's tables with it and take reads row.table with it. The order therefore has to match the
// one in which a ConfigSnapshot stores its tables.
constexpr std::array<Kind, 3> Kinds{Kind::Cor_Factor, Kind::OffSet_Gas, Kind::OffSet_Petrol};

} // namespace

CompareChannel::CompareChannel(const Parts &parts, QObject *parent)
    : QObject(parent)
    , m_parts(parts) {
    connect(&parts.config.transferStatus(), &ConfigTransferStatus::changed, this,
            &CompareChannel::onTransferChanged);
    // A link lost during a fresh read ends that read with an error text and puts the program's
    // data back. Only then are the ECU snapshot and the offer dropped, and readEcu refuses until a
    // new read has filled m_ecu again.
    connect(&parts.ecu.connection(), &EcuConnection::connectedChanged, this, [this](bool on) {
        if (on)
            return;
        if (readingEcu())
            finishRead(text(QStringLiteral("Compare_Not_Connected")));
        // The next connection may be another car.
        m_ecu.reset();
        setOffer(std::nullopt);
    });
}

QString CompareChannel::text(const QString &key) const {
    return m_parts.language.text(key);
}

ConfigSnapshot CompareChannel::program() const {
    return ConfigSnapshot::of(text(QStringLiteral("Compare_Program")), m_parts.config.record(),
                              m_parts.calibration.map().map(), m_parts.calibration.tables());
}

// The context holds pointers and a reference to the live record, catalogues and language, not
// copies. It must not outlive them, and the rules it applies are those of the record at the time
// of the comparison.
ConfigComparison::Context CompareChannel::context() const {
    ConfigComparison::Context c;
    c.rules = &m_parts.config.record();
    c.catalogues = &m_parts.config.catalogues();
    const Language &language = m_parts.language;
    c.text = [&language](const QString &key) { return language.text(key); };
    return c;
}

QList<ConfigDifference> CompareChannel::compare(const ConfigSnapshot &left,
                                                const ConfigSnapshot &right) const {
    return ConfigComparison::compare(left, right, context());
}

std::optional<ConfigSnapshot> CompareChannel::file(const QString &path,
                                                   ConfigSnapshot::FileError *error) const {
    return ConfigSnapshot::fromFile(path, program(), m_parts.config.catalogues(),
                                    m_parts.language.codePage(), error);
}

QList<ConfigHistory::Copy> CompareChannel::historyCopies() const {
    return ConfigHistory::copiesOf(m_parts.settings.CFG_File_Path, m_parts.settings.CFG_File_Name);
}

// Not before the connection's own read has ended, nor during another transfer: a read that
// is already under way would otherwise be taken for this one.
bool CompareChannel::readEcu() {
    // An empty m_ecu means that no read has completed on this connection yet, which is how the
    // connection's own first read is waited for.
    if (!m_parts.ecu.connection().EcuConnected() || !m_ecu || readingEcu() ||
        m_parts.config.transferStatus().busy())
        return false;
    // Set before the request, so that onTransferChanged finds the mark when the state turns to
    // Receiving and knows the read as this one.
    m_readRequested = true;
    m_parts.ecu.engine().setRequestedOperation(ScriptOperation::ReadConfiguration);
    emit ecuReadStarted();
    return true;
}

// Only the step into Received or Failed counts: the status also signals progress and marks.
void CompareChannel::onTransferChanged() {
    // The exchange stores the new state and yields the old one in one step. Receiving followed by
    // a progress signal that is still Receiving returns here; Receiving followed by Received goes
    // on once.
    const ConfigTransferStatus &status = m_parts.config.transferStatus();
    if (std::exchange(m_transferState, status.state()) == status.state())
        return;
    // What the read will overwrite is kept from the moment it begins.
    if (status.state() == ConfigTransferStatus::State::Receiving && m_readRequested) {
        // The mark is replaced by m_saved, and since readingEcu() tests both, a fresh read counts
        // as running from the request until finishRead.
        m_readRequested = false;
        m_saved = program();
    }
    if (status.state() == ConfigTransferStatus::State::Received) {
        // At this moment the program's models hold what the ECU sent, so program() is the ECU's
        // snapshot and only its name needs changing. It has to be taken before finishRead, which
        // overwrites those models with the saved data.
        m_ecu = program();
        m_ecu->name = text(QStringLiteral("Compare_Ecu"));
        if (m_saved)
            finishRead({});
        else
            checkClientFile();
    } else if (status.state() == ConfigTransferStatus::State::Failed && m_saved) {
        // A failed fresh read leaves m_ecu as it was, because only the Received state assigns it.
        finishRead(m_parts.language.text(status.textKey()));
    }
}

// The signal goes out last, so a listener finds readingEcu() false and the program's own data back
// in place.
void CompareChannel::finishRead(const QString &error) {
    m_readRequested = false;
    restoreProgram();
    emit ecuReadFinished(error);
}

// A read writes straight into the program's models; what it replaced goes back.
void CompareChannel::restoreProgram() {
    // Emptying m_saved first makes a second call do nothing and lets the change signals raised
    // below run with readingEcu() already false.
    const std::optional<ConfigSnapshot> saved = std::exchange(m_saved, std::nullopt);
    if (!saved)
        return;
    // Only what the read changed is put back: a replace also starts a fresh undo history.
    if (!(m_parts.config.record() == saved->record))
        m_parts.config.model().replace([&](Configuration_Class &c) { c = saved->record; });
    if (m_parts.calibration.map().map() != saved->map)
        m_parts.calibration.map().replace(saved->map);
    CorrectionTables &tables = m_parts.calibration.tables();
    for (size_t i = 0; i < Kinds.size(); ++i) {
        CorrectionTable &t = tables.table(Kinds[i]);
        // Values are set only when the saved list has as many entries as the table holds now.
        if (t.values() != saved->tables[i].values &&
            t.values().size() == saved->tables[i].values.size())
            t.setValues(saved->tables[i].values);
    }
}

void CompareChannel::checkClientFile() {
    const QString name = CarFileName::fileNameFor(m_parts.config.record().Car_Num);
    const QString path = QDir(m_parts.settings.CFG_File_Path).filePath(name);
    // An empty name would make path the folder itself, which does exist, so the name is tested on
    // its own.
    if (name.isEmpty() || !m_ecu || !QFileInfo::exists(path)) {
        setOffer(std::nullopt);
        return;
    }
    const std::optional<ConfigSnapshot> client = file(path, nullptr);
    // A client file that cannot be read counts as 0 differences and withdraws an earlier offer,
    // just as an equal file does. With 3 differing rows the offer becomes the path and 3.
    const int count = client ? ConfigComparison::differing(compare(*client, *m_ecu)) : 0;
    setOffer(count > 0 ? std::optional<Offer>(Offer{path, count}) : std::nullopt);
}

void CompareChannel::setOffer(std::optional<Offer> offer) {
    // The comparison runs before the move below overwrites m_offer. Unequal has_value() results
    // end it early, so m_offer is dereferenced only when both sides hold an offer. The same path
    // with 3 differences twice stays silent; 3 and then 2 is signalled.
    const bool same =
        offer.has_value() == m_offer.has_value() &&
        (!offer || (offer->path == m_offer->path && offer->differences == m_offer->differences));
    m_offer = std::move(offer);
    if (!same)
        emit offerChanged();
}

QString CompareChannel::offerText() const {
    if (!m_offer)
        return {};
    // Each arg() call fills the lowest numbered marker left, so the file name takes the first and
    // the count the second; a translation has to number them that way.
    return text(QStringLiteral("Compare_Offer"))
        .arg(QFileInfo(m_offer->path).fileName())
        .arg(m_offer->differences);
}

bool CompareChannel::take(const ConfigDifference &row, const ConfigSnapshot &from) {
    if (row.state != ConfigDifference::State::Differs)
        return false;
    switch (row.kind) {
    case ConfigDifference::Kind::Field: {
        const ConfigField *field = ConfigFieldTable::find(row.key);
        if (!field || !field->isEditable())
            return false;
        // Most field types are handed over as their value. An Int field is handed over as the
        // position that ConfigCouplings works out from the source record, since applyEdit expects
        // what the field's editor would deliver.
        QVariant edit = field->value(from.record);
        if (field->type == ConfigField::Type::Int)
            edit = ConfigCouplings::position(*field, from.record);
        return m_parts.config.applyEdit(*field, edit);
    }
    case ConfigDifference::Kind::MapPoint: {
        if (!CalibrationMap::isPoint(row.row))
            return false;
        // The point is changed in a copy of the whole map, its petrol and factor parts together,
        // so takeMap gets one complete edit that a single undo takes back.
        CalibrationMap map = m_parts.calibration.map().map();
        map.Petrol_Point[size_t(row.row)] = from.map.Petrol_Point[size_t(row.row)];
        map.Factor_Point[size_t(row.row)] = from.map.Factor_Point[size_t(row.row)];
        m_parts.calibration.takeMap(map);
        return true;
    }
    case ConfigDifference::Kind::TableCell: {
        if (row.table < 0 || row.table >= int(Kinds.size()))
            return false;
        CorrectionTable &t = m_parts.calibration.tables().table(Kinds[size_t(row.table)]);
        const TableGrid &grid = from.tables[size_t(row.table)];
        // Row and column index both grids, so they name the same cell only when the two layouts
        // agree.
        if (t.rows() != grid.rows || t.columns() != grid.columns)
            return false;
        t.Commit_Cell(row.row, row.column, CorrectionTable::text(grid.value(row.row, row.column)));
        return true;
    }
    }
    return false;
}

bool CompareChannel::takeAllFromEcu() {
    if (!m_parts.ecu.connection().EcuConnected())
        return false;
    // m_readRequested stays false here, so onTransferChanged saves nothing: the ECU's data remains
    // in the program and its client file is checked afterwards.
    m_parts.ecu.engine().setRequestedOperation(ScriptOperation::ReadConfiguration);
    return true;
}

bool CompareChannel::writeAllToEcu() {
    if (!m_parts.ecu.connection().EcuConnected())
        return false;
    m_parts.config.requestFullWrite();
    return true;
}
