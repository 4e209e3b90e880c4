/*
 * Follows one transfer at a time from the engine's status texts and the link's signals. A transfer
 * enters through begin() and leaves through finish(); good replies in between only move the
 * percentage and do not end it. finish() also makes the record the new baseline for unsent edits
 * when the transfer succeeded, so the edit marks and the transfer state change together. Failure
 * leaves that baseline alone, so the edits still count as unsent.
 */
#include "session/ConfigTransferStatus.h"

#include "config/ConfigModel.h"
#include "config/ConfigTransmitNow.h"
#include "config/ParamLists.h"
#include "link/EcuLink.h"
#include "link/ScriptCodes.h"
#include "link/ScriptEngine.h"

#include <algorithm>

namespace {
const QString ReceivOn = QStringLiteral("Error_Receiv_Data_On");
const QString ReceivOff = QStringLiteral("Error_Receiv_Data_Off");
const QString Transmission = QStringLiteral("Error_Transmission");
const QString ReceiveFailed = QStringLiteral("Error_CFG_Receiv");
const QString TransmitFailed = QStringLiteral("Error_CFG_Transmitt");
constexpr int Started = 2; // percent shown as soon as a transfer starts
} // namespace

ConfigTransferStatus::ConfigTransferStatus(ScriptEngine &engine, EcuLink &link, ConfigModel &model,
                                           ConfigTransmitNow &transmitNow, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_transmitNow(transmitNow) {
    connect(&engine, &ScriptEngine::statusTextShown, this, [this](const QString &key) {
        if (key == ReceivOn)
            begin(State::Receiving);
        else if (key == ReceivOff && m_state == State::Receiving)
            finish(State::Received);
    });
    connect(&engine, &ScriptEngine::statusTextRemoved, this, [this](const QString &key) {
        // The end of a write that was running when Transmit was pressed is not this one's.
        if (key == Transmission && m_state == State::Transmitting && m_writeStarted)
            finish(State::Transmitted);
    });
    // Set when the engine runs the write operation and cleared by transmitRequested(), so a
    // Transmission text removed before this point leaves the state at Transmitting.
    engine.setOperation(ScriptOperation::WriteConfiguration, [this] { m_writeStarted = true; });
    connect(&link, &EcuLink::goodReply, this, &ConfigTransferStatus::onReply);
    // The watchdog reports a transfer it cut; a lost port ends it too.
    connect(&link, &EcuLink::messagePosted, this, [this](int, const QString &text) {
        if (busy() && (text == ReceiveFailed || text == TransmitFailed))
            finish(State::Failed);
    });
    // A cut transfer may be reported by both the message and the lost port; the first one ends
    // busy(), so the second does nothing.
    connect(&link, &EcuLink::portWasLost, this, [this] {
        if (busy())
            finish(State::Failed);
    });
    connect(&transmitNow, &ConfigTransmitNow::changeRequested, this, [this](int code) {
        // The code itself is appended to its Change_List, so the changed parameter is accepted
        // together with the ones listed for it.
        m_unsent.accept(ParamLists::Change_List(code, m_model.record()) << code, m_model.record());
        emit unsentChanged();
    });
    connect(&model, &ConfigModel::changed, this, &ConfigTransferStatus::unsentChanged);
}

void ConfigTransferStatus::transmitRequested() {
    begin(State::Transmitting);
    m_writeStarted = false;
}

QString ConfigTransferStatus::textKey() const {
    switch (m_state) {
    case State::Receiving:
        return ReceivOn;
    case State::Received:
        return ReceivOff;
    // Running and finished writes share one key; a caller must use state() to tell them apart.
    case State::Transmitting:
    case State::Transmitted:
        return Transmission;
    case State::Failed:
        return m_failedKey;
    case State::Idle:
        break;
    }
    return {};
}

QStringList ConfigTransferStatus::unsentKeys() const {
    // Without a setting function, "transmit now" counts as off and the edits are listed.
    if (m_transmitNowOn && m_transmitNowOn())
        return {};
    return m_unsent.keys(m_model.record());
}

int ConfigTransferStatus::unwrittenCount() const {
    if (!(m_transmitNowOn && m_transmitNowOn()))
        return int(m_unsent.keys(m_model.record()).size());
    if (!m_transmitNow.waiting())
        return 0;
    // Before anything was read the edited fields are not known; the waiting send still is.
    const int edited = int(m_unsent.keys(m_model.record()).size());
    // With a send waiting, no known edits give max(0, 1) = 1, and three edits give 3.
    return std::max(edited, 1);
}

void ConfigTransferStatus::begin(State state) {
    m_state = state;
    m_replies = 0;
    m_progress = Started;
    emit changed();
}

void ConfigTransferStatus::finish(State state) {
    // Chosen from the old state, so this must come before m_state is overwritten below.
    if (state == State::Failed)
        m_failedKey = m_state == State::Receiving ? ReceiveFailed : TransmitFailed;
    else
        m_unsent.setBaseline(m_model.record()); // what the ECU holds now
    m_state = state;
    m_progress = state == State::Failed ? 0 : 100;
    emit changed();
    emit unsentChanged();
}

void ConfigTransferStatus::onReply() {
    if (!busy())
        return;
    ++m_replies;
    // In a read of 7, the first reply gives 100 / 7 = 14 percent and the seventh gives 100, held
    // at 95; only finish() sets 100.
    const int expected = m_state == State::Receiving ? ReadReplies : WriteReplies;
    // Never shows done before the transfer says so.
    m_progress = std::clamp(m_replies * 100 / expected, Started, 95);
    emit changed();
}
