/*
 * Links the calibration map and the correction tables to the ECU, the configuration record, the
 * configuration file and the live data. Engine hooks decode replies and supply write payloads,
 * while receive() and transmit() only request an operation and raise the busy flag. That flag
 * falls later, through status texts or a lost connection. Wherever a whole new map is put in
 * place, the editor's selection is dropped first.
 */
#include "session/CalibrationChannel.h"

#include "calibration/MapFileKeys.h"
#include "calibration/MapFrame.h"
#include "config/ConfigFile.h"
#include "config/ConfigModel.h"
#include "config/Key_Store.h"
#include "link/ScriptCodes.h"
#include "session/ConfigChannel.h"
#include "session/EcuChannel.h"
#include "settings/Settings_Class.h"

#include <algorithm>
#include <utility>

namespace {

// Keys the constructor's handlers compare with the engine's status texts to notice the end of a
// transfer. They are matched as keys, so they must not be translated.
const QString ReceivOff = QStringLiteral("Error_Receiv_Data_Off");
const QString ErrorTransmission = QStringLiteral("Error_Transmission");

} // namespace

CalibrationChannel::CalibrationChannel(EcuChannel &ecu, ConfigChannel &config,
                                       Settings_Class &settings, QObject *parent)
    : QObject(parent)
    , m_ecu(ecu)
    , m_config(config)
    , m_settings(settings)
    , m_editor(m_map)
    , m_history(m_map, m_tables, m_editor) {
    // Evaluated at each call, so the tables follow the current catalogue and record. The empty
    // check comes first because first() must not be called on an empty list; no names means the
    // answer is false.
    m_tables.setFirstInjectorType([this] {
        const QStringList names = m_config.catalogues().injectTypeNames();
        return !names.isEmpty() && m_config.record().Inject_Type == names.first();
    });
    installHooks();
    EcuConnection &connection = ecu.connection();
    connect(&connection, &EcuConnection::identificationDecoded, this, [this] {
        if (!m_tables.setAxes(m_ecu.connection().identification().correctionAxes()))
            setStatus(tr("The ECU announces correction tables no frame can carry; the tables "
                         "are neither read nor written"));
    });
    connect(&connection.liveData(), &LiveDataDecoder::decoded, this,
            &CalibrationChannel::followLive);
    // Offset_Adjust_CLB is shown on the Calibration tab whoever changes it.
    connect(&config.model(), &ConfigModel::changed, this, [this] {
        // The model's changed signal covers any field, so the last shown value is remembered and
        // the signal goes out only when the offset itself differs.
        if (m_config.record().Offset_Adjust_CLB != m_shownOffset) {
            m_shownOffset = m_config.record().Offset_Adjust_CLB;
            emit offsetAdjustChanged(m_shownOffset);
        }
    });
    // The installer's choices in the configuration reshape the calibration: the enrichment
    // option the map (its time only while the shape is on; switching off restores the
    // backup), a new injector type the gas offsets. A record taken whole from a file or the
    // ECU comes with its own map and tables.
    connect(&config.model(), &ConfigModel::fieldChanged, this, [this](const ConfigField &field) {
        if (m_config.model().replacing())
            return;
        // Only noted here. The map is reshaped once in the changed handler below, so switching the
        // option and its time together does not apply the shape twice.
        if (field.key == QLatin1String("PI_Enrichment_ON") ||
            (field.key == QLatin1String("PI_Enrichment_MS") && m_config.record().PI_Enrichment_ON))
            m_enrichmentEdited = true;
        else if (field.key == QLatin1String("Inject_Type"))
            m_tables.injectorTypeChosen();
    });
    connect(&config.model(), &ConfigModel::changed, this, [this] {
        // The exchange clears the flag before applyEnrichment() runs, so a further changed signal
        // without a new edit does nothing.
        if (std::exchange(m_enrichmentEdited, false))
            applyEnrichment();
    });
    connect(&config, &ConfigChannel::factoryReset, this, &CalibrationChannel::factoryReset);
    connect(&m_editor, &MapEditor::mouseEditFinished, this,
            &CalibrationChannel::transmitAfterMouseEdit);
    // With Transmit_Now an undo of the map is sent like the edit it takes back.
    connect(&m_history, &EditHistory::mapRestored, this,
            &CalibrationChannel::transmitAfterMouseEdit);
    // A transfer of this tab ends with the received text (reads) or the end of transfer
    // (writes); either way the tab's progress stops.
    ScriptEngine &engine = ecu.engine();
    connect(&engine, &ScriptEngine::statusTextShown, this, [this](const QString &key) {
        if (key == ReceivOff)
            setBusy(false);
    });
    connect(&engine, &ScriptEngine::statusTextRemoved, this, [this](const QString &key) {
        // The removed text alone does not end the transfer: while another operation is still
        // requested, the tab stays busy.
        if (key == ErrorTransmission && m_ecu.engine().RequestedOperation() == 0)
            setBusy(false);
    });
    connect(&connection, &EcuConnection::connectedChanged, this, [this](bool on) {
        if (!on)
            setBusy(false);
    });
}

CalibrationChannel::~CalibrationChannel() = default;

void CalibrationChannel::installHooks() {
    ScriptEngine &engine = m_ecu.engine();
    engine.setAction(ScriptAction::DecodeMap, [this] { decodeMap(); });
    engine.setAction(ScriptAction::DecodeCorrection, [this] { decodeTables(); });
    engine.setPayload(ScriptAction::WriteMap, [this] { return MapFrame::payload(m_map.map()); });
    engine.setPayload(ScriptAction::WriteCorrection, [this] { return m_tables.payload(); });
    // Only tables of the size the ECU expects go out; anything else would be cut or padded.
    engine.setCondition(ScriptCondition::CorrectionEdited, [this] {
        // The length is compared first on purpose: if it differs, takeModified() is not called, so
        // a refused write does not use up the tables' edited mark.
        return m_tables.frameLength() == m_ecu.commands().correctionFrameLength() &&
               m_tables.takeModified();
    });
}

// The present map goes into the decoder as the base, so values it refuses keep what they had and
// the rest is taken from the reply. The status line speaks up only if something was refused.
void CalibrationChannel::decodeMap() {
    const MapFrame::Decoded decoded = MapFrame::decode(m_ecu.link().reply(), m_map.map());
    m_editor.deselect();
    m_map.replace(decoded.map);
    if (decoded.refused > 0)
        setStatus(tr("Map from the ECU: %n value(s) out of range kept unchanged", nullptr,
                     decoded.refused));
}

void CalibrationChannel::decodeTables() {
    QString error;
    if (!m_tables.decode(m_ecu.link().reply(), &error))
        setStatus(error);
}

void CalibrationChannel::addFileSections(ConfigFile &file) {
    file.addSection({ConfigFile::Slot::CalibrationMap,
                     [this](Key_Store &store, const ConfigFile::TextLookup &) {
                         MapFileKeys::CLB_Save_Keys(store, m_map.map());
                     },
                     [this](Key_Store &store) {
                         // Loading works on a copy of the current map. Keys that are missing or
                         // unreadable leave their cells as they were, and the editor and map see
                         // one complete replacement instead of cell-by-cell changes.
                         CalibrationMap map = m_map.map();
                         const int skipped = MapFileKeys::CLB_Load_Keys(store, map);
                         m_editor.deselect();
                         m_map.replace(map);
                         if (skipped > 0)
                             setStatus(tr("Map in the file: %n value(s) missing or not whole "
                                          "numbers kept unchanged",
                                          nullptr, skipped));
                     }});
    file.addSection(
        {ConfigFile::Slot::CorrectionTables,
         [this](Key_Store &store, const ConfigFile::TextLookup &) { m_tables.writeKeys(store); },
         [this](Key_Store &store) {
             const int bad = m_tables.readKeys(store);
             if (bad > 0)
                 setStatus(tr("Correction tables in the file: %n value(s) not "
                              "numbers kept unchanged",
                              nullptr, bad));
         }});
}

void CalibrationChannel::startUp() {
    m_tables.setAxes(m_tables.axes());
}

// Returns false without touching the busy flag when not connected. True means only that the read
// was requested; the data arrives through decodeMap() and decodeTables(). Save_Load_Data widens
// the request from the map alone to the whole configuration.
bool CalibrationChannel::receive() {
    if (!m_ecu.connection().EcuConnected())
        return false;
    m_ecu.engine().setRequestedOperation(
        m_settings.Save_Load_Data ? ScriptOperation::ReadConfiguration : ScriptOperation::ReadMap);
    setBusy(true);
    return true;
}

// Mirrors receive() for writing: the payload is not captured here but built by the hooks when the
// engine asks for it, so edits made in between go out too.
bool CalibrationChannel::transmit() {
    if (!m_ecu.connection().EcuConnected())
        return false;
    m_ecu.engine().setRequestedOperation(m_settings.Save_Load_Data
                                             ? ScriptOperation::WriteConfiguration
                                             : ScriptOperation::WriteMap);
    setBusy(true);
    return true;
}

void CalibrationChannel::setDefault() {
    m_editor.deselect();
    // An edit, not a replacement: the installer can take it back.
    m_map.edit(CalibrationMap::defaults());
    m_config.model().set(&Configuration_Class::Offset_Adjust_CLB, 0);
}

// The correction tables are reset in either case; withMap adds the map and its offset adjustment,
// which belong together as in setDefault().
void CalibrationChannel::factoryReset(bool withMap) {
    m_tables.setFactoryAll();
    if (!withMap)
        return;
    m_editor.deselect();
    m_map.CLB_Set_Default();
    m_config.model().set(&Configuration_Class::Offset_Adjust_CLB, 0);
}

int CalibrationChannel::offsetAdjust() const {
    return m_config.record().Offset_Adjust_CLB;
}

// Any direction of zero or below steps down. At the limit the clamped value equals the old one, so
// neither the record changes nor anything is sent; otherwise the record is updated before the
// parameter is transmitted.
void CalibrationChannel::stepOffsetAdjust(int direction) {
    const int value = m_config.record().Offset_Adjust_CLB;
    const int next = std::clamp(value + (direction > 0 ? OffsetAdjustStep : -OffsetAdjustStep),
                                -OffsetAdjustLimit, OffsetAdjustLimit);
    if (next == value)
        return;
    m_config.model().set(&Configuration_Class::Offset_Adjust_CLB, next);
    m_config.transmitNow().Transmit_Change(OffsetAdjustParam);
}

void CalibrationChannel::applyEnrichment() {
    const Configuration_Class &record = m_config.record();
    m_map.CLB_Apply_Enrichment(record.PI_Enrichment_ON, record.PI_Enrichment_MS);
}

// Runs for every decoded live sample. The tables get each one, but the page values and the map's
// live point raise their signals only when they differ from the last ones, which spares needless
// redraws.
void CalibrationChannel::followLive() {
    const LiveData &live = m_ecu.connection().liveData().data();
    m_tables.followLive(live);
    const CalibrationPageValues values = CalibrationPageValues::fromLiveData(live);
    if (!(values == m_pageValues)) {
        m_pageValues = values;
        emit pageValuesChanged();
    }
    // A gasFactor of 128 lands exactly on FactorOne, and 64 on half of it. Outside gas mode the
    // point sits at 0, so the mode is compared as well to tell that apart from a real factor of 0.
    const QPoint point(live.petrolAvg,
                       live.gasMode() ? live.gasFactor * CalibrationMap::FactorOne / 128 : 0);
    if (point == m_livePoint && live.gasMode() == m_liveGas)
        return;
    m_livePoint = point;
    m_liveGas = live.gasMode();
    emit liveChanged();
}

void CalibrationChannel::setBusy(bool busy) {
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

void CalibrationChannel::setStatus(const QString &text) {
    m_status = text;
    emit statusChanged(text);
}

// Also serves undo and takeMap(). Sending needs the Transmit_Now setting, an activated window and
// a connection; if one is lacking, the edit simply stays local.
void CalibrationChannel::transmitAfterMouseEdit() {
    if (m_settings.Transmit_Now && m_config.windowActivated() && m_ecu.connection().EcuConnected())
        transmit();
}

// Enters the given map as an edit, like setDefault(), and then follows the same sending rule as a
// mouse edit.
void CalibrationChannel::takeMap(const CalibrationMap &map) {
    m_editor.deselect();
    m_map.edit(map);
    transmitAfterMouseEdit();
}
