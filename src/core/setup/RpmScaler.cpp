/*
 * Answers a script that searches for a divider and threshold at which the engine speed reads near
 * idle. startStop() notes the present values as the result and requests the script; conditions
 * then judge readings and step through candidates, actions adjust the level and record the
 * outcome, and Finish puts the result values into the record. Within a search only Succeeded
 * replaces those values, so a failed or stopped one ends with the Start values. After a lost
 * connection, restoreAfterReconnect() takes the same finish path.
 */
#include "RpmScaler.h"

#include "config/ConfigModel.h"
#include "config/ConfigTransfer.h"
#include "link/CommandSet.h"
#include "link/ScriptCodes.h"
#include "link/ScriptEngine.h"
#include "setup/RpmLevels.h"

#include <algorithm>
#include <cstdlib>

namespace {

namespace Code {
// These numbers must agree with the ranges install() registers; a code without a case here falls
// into the default branch and does nothing.
enum : int {
    Failed = 99,
    Stopped = 100,
    Succeeded = 101,
    Finish = 102,
    Done = 103,
    UpdateWindow = 104,
    PassDown = 105,
    PassUp = 106,
    FinalLevel = 107,
    BackToSaved = 108,
    TakeBest = 109,
    DividerInvalid = 214,
    EngineTurns = 215,
    SpeedOutside = 216,
    NextDivider = 217,
    NextLevel = 218,
};
}

constexpr int DividerParameter = 94;
constexpr int SensitivityParameter = 70;

} // namespace

RpmScaler::RpmScaler(const SetupParts &parts, QObject *parent)
    : QObject(parent)
    , m_parts(parts) {
    m_commentKey = QStringLiteral("Label_RPM_Comment_Set_PreStart");
}

void RpmScaler::install() {
    ScriptEngine &engine = m_parts.engine;
    for (int code = ScriptAction::ScalerFirst; code <= ScriptAction::ScalerLast; ++code)
        engine.setAction(code, [this, code] { action(code); });
    for (int code = ScriptCondition::ScalerDividerInvalid;
         code <= ScriptCondition::ScalerNextSensitivity; ++code)
        engine.setCondition(code, [this, code] { return condition(code); });
    engine.setOperation(ScriptOperation::ScalerStart, [this] { resetSearch(); });
    // The threshold pass has its own start because it needs fresh level limits while the divider
    // found so far is kept.
    engine.setChainPrelude(ScriptChain::ScalerThreshold, [this] { startThresholdPass(); });
}

int RpmScaler::sensitiv() const {
    return m_parts.model.record().RPM_Sensitiv;
}

void RpmScaler::setSensitiv(int level) {
    m_parts.model.set(&Configuration_Class::RPM_Sensitiv, level);
}

int RpmScaler::dividerPosition() const {
    // indexOf() gives -1 for a text not in the list, which becomes position 0.
    return int(m_parts.dividers.indexOf(m_parts.model.record().RPM_Divider)) + 1;
}

void RpmScaler::setDivider(int position) {
    // Positions count from 1, and value() gives an empty text for one outside the list instead of
    // reading past its end.
    m_parts.model.set(&Configuration_Class::RPM_Divider, m_parts.dividers.value(position - 1));
}

QString RpmScaler::keyFor(const char *key) const {
    const QString k = QLatin1String(key);
    // The suffix selects the texts for a setup with virtual RPM, where the threshold is not
    // enabled.
    return m_sensitivityEnabled ? k : k + QStringLiteral("_S");
}

void RpmScaler::setAllPanels(SetupPanelColour colour) {
    for (SetupPanelColour &c : m_colours)
        c = colour;
}

// The window

void RpmScaler::show() {
    m_open = true;
    emit changed();
}

void RpmScaler::activate() {
    emit mainWindowEnabled(false);
    m_sensitivityEnabled = !m_parts.model.record().RPM_Virtual_ON;
    // An activation keeps a result the installer is reading.
    if (!m_searching && !m_resultShown)
        m_commentKey = keyFor("Label_RPM_Comment_Set_PreStart");
    emit changed();
}

void RpmScaler::close() {
    if (!m_open)
        return;
    m_open = false;
    // Lets the next activation show the start text again, provided no search is running.
    m_resultShown = false;
    emit mainWindowEnabled(true);
    emit changed();
}

void RpmScaler::startStop() {
    if (m_searching) {
        // Stop: the stopped result, then the finish writes the Start values back.
        if (m_startDown) {
            // The stopped text and colour must be stored before the finish is requested, because
            // Finish copies them to the panels. The search flags stay set until Done.
            action(Code::Stopped);
            m_parts.engine.setRequestedOperation(ScriptOperation::ScalerFinish);
        }
        return;
    }
    if (!m_parts.connected())
        return;
    // The result begins as the Start values, so Finish has something to write back even when
    // nothing is found.
    m_resultDivider = dividerPosition();
    m_resultLevel = sensitiv();
    m_startDivider = m_resultDivider;
    m_startLevel = m_resultLevel;
    m_searchedEcu = m_parts.ecuIdentity ? m_parts.ecuIdentity() : QString();
    m_restorePending = false;
    m_resultShown = false;
    setAllPanels(SetupPanelColour::Neutral);
    m_waitVisible = true;
    m_startDown = true;
    m_searching = true;
    m_parts.engine.setRequestedOperation(ScriptOperation::ScalerStart);
    emit changed();
}

// The search

void RpmScaler::resetSearch() {
    m_search = ScalerSearch{};
    m_search.Saved_Level = sensitiv();
}

void RpmScaler::startThresholdPass() {
    // The limits start crossed over, so the first turning level becomes the lowest, and FinalLevel
    // can tell that a limit was not found.
    m_search.Lowest_Level = RpmLevels::Highest;
    m_search.Highest_Level = 0;
    m_search.Saved_Level = sensitiv();
}

void RpmScaler::setResult(SetupPanelColour colour, const char *key) {
    m_resultColour = colour;
    m_resultKey = keyFor(key);
}

void RpmScaler::prepareList(const QList<int> &codes) {
    m_parts.commands.WriteLength = m_parts.transfer.Build_List(codes);
}

bool RpmScaler::nextDivider() {
    // Divider_Step is the position tried last: calls from 0 to 5 select positions 1 to 6, and the
    // next one reports that none is left.
    if (m_search.Divider_Step > 5)
        return false;
    ++m_search.Divider_Step;
    setDivider(m_search.Divider_Step);
    prepareList({DividerParameter});
    emit changed();
    return true;
}

void RpmScaler::action(int code) {
    ScalerSearch &s = m_search;
    switch (code) {
    case Code::Failed:
        setResult(SetupPanelColour::Bad, "Label_RPM_Comment_Set_Bad");
        break;
    case Code::Stopped:
        setResult(SetupPanelColour::Bad, "Label_RPM_Comment_Set_Stopped");
        break;
    case Code::Succeeded:
        m_resultDivider = dividerPosition();
        m_resultLevel = sensitiv();
        setResult(SetupPanelColour::Success, "Label_RPM_Comment_Set_Good");
        break;
    case Code::Finish:
        m_commentKey = m_resultKey;
        m_resultShown = true;
        for (int p = PanelRpm; p < PanelCount; ++p) {
            // Without an enabled threshold its panel keeps its colour, as the result says nothing
            // about it.
            if (p != PanelSensitiv || m_sensitivityEnabled)
                m_colours[p] = m_resultColour;
        }
        prepareList({DividerParameter, SensitivityParameter});
        m_parts.model.edit([this](Configuration_Class &c) {
            // If the divider at Start was not in the list, m_resultDivider is 0 and the lookup at
            // -1 falls back to the text now in the record.
            c.RPM_Divider = m_parts.dividers.value(m_resultDivider - 1, c.RPM_Divider);
            c.RPM_Sensitiv = m_resultLevel;
        });
        break;
    case Code::Done:
        m_startDown = false;
        m_searching = false;
        m_waitVisible = false;
        break;
    case Code::UpdateWindow:
        break;
    case Code::PassDown:
        // Level 21 still goes down to 1, while 20 stays, so a pass never reaches zero or below.
        if (sensitiv() >= RpmLevels::PassStep + 1)
            setSensitiv(sensitiv() - RpmLevels::PassStep);
        break;
    case Code::PassUp:
        if (sensitiv() + RpmLevels::PassStep <= RpmLevels::Highest)
            setSensitiv(sensitiv() + RpmLevels::PassStep);
        break;
    case Code::FinalLevel:
        // One turning level alone sets only the lowest limit, so the saved level is used then too.
        // With limits 100 and 300 the threshold becomes their middle, 200.
        if (s.Lowest_Level == RpmLevels::Highest || s.Highest_Level < 1)
            setSensitiv(s.Saved_Level);
        else
            setSensitiv((s.Lowest_Level + s.Highest_Level) / 2);
        break;
    case Code::BackToSaved:
        setSensitiv(s.Saved_Level);
        break;
    case Code::TakeBest:
        // nextDivider() increments first, so the step is set one short: best position 4 becomes
        // step 3 and then 4. With no best divider, position 1 is taken.
        s.Divider_Step = std::max(1, s.Best_Divider) - 1;
        nextDivider();
        break;
    default:
        return;
    }
    emit changed();
}

// Asking a condition also changes the search state, so evaluating NextDivider or NextLevel twice
// would skip a candidate.
bool RpmScaler::condition(int code) {
    ScalerSearch &s = m_search;
    const int rpm = m_parts.rpm();
    bool holds = false;
    switch (code) {
    case Code::DividerInvalid:
        // Restarts the divider walk whatever the answer, so the next NextDivider begins at
        // position 1.
        s.Divider_Step = 0;
        holds = dividerPosition() == 0;
        break;
    case Code::EngineTurns:
        if (rpm <= 0) {
            // A reading without speed forgets the best distance, so a later turning reading can
            // take over as best.
            s.Best_Distance = RpmLevels::NoDistance;
            m_colours[PanelSensitiv] = SetupPanelColour::Bad;
            break;
        }
        // A speed of 1500 is 750 away from the target and 760 is only 10 away, so the second
        // replaces the first. On a tie the earlier divider stays.
        if (const int d = std::abs(rpm - RpmLevels::IdleTarget); d < s.Best_Distance) {
            s.Best_Distance = d;
            s.Best_Divider = dividerPosition();
        }
        s.Lowest_Level = std::min(s.Lowest_Level, sensitiv());
        // Compared after the lowest limit is updated, so a new lowest level does not count as the
        // highest as well.
        if (s.Lowest_Level < sensitiv())
            s.Highest_Level = sensitiv();
        m_colours[PanelSensitiv] = SetupPanelColour::Good;
        holds = true;
        break;
    case Code::SpeedOutside:
        // Keeps the level this speed was read at, for BackToSaved and as the fallback of
        // FinalLevel.
        s.Saved_Level = sensitiv();
        holds = rpm < RpmLevels::IdleLow || rpm > RpmLevels::IdleHigh;
        m_colours[PanelRpm] = m_colours[PanelScaler] =
            holds ? SetupPanelColour::Bad : SetupPanelColour::Good;
        m_commentKey = QStringLiteral("Label_RPM_Comment_Set_Check");
        break;
    case Code::NextDivider:
        return nextDivider();
    case Code::NextLevel:
        // Level_Step counts the levels used: the first call sets 10, the eighth sets 2000, and the
        // ninth ends the walk.
        if (s.Level_Step > 7)
            return false;
        ++s.Level_Step;
        setSensitiv(RpmLevels::Scaler_Levels[size_t(s.Level_Step - 1)]);
        holds = true;
        break;
    default:
        return false;
    }
    emit changed();
    return holds;
}

// A lost connection

void RpmScaler::onConnectionLost() {
    if (m_searching) {
        // The ECU may hold a half-searched prescaler or threshold: the Start values go back
        // when the same ECU answers again.
        m_restorePending = true;
        m_searching = false;
        m_startDown = false;
        m_waitVisible = false;
    }
    if (m_open)
        emit closeRequested();
    emit changed();
}

bool RpmScaler::restoreAfterReconnect() {
    if (!m_restorePending)
        return false;
    // Cleared before the ECU is compared, so one reconnect settles the matter and a different ECU
    // also drops the pending restore.
    m_restorePending = false;
    // When no identity function is supplied, the values go back without a comparison.
    if (m_parts.ecuIdentity && m_parts.ecuIdentity() != m_searchedEcu)
        return false; // another ECU: its own values stay
    // Finish writes from the result fields, so the Start values are loaded there before it is
    // requested.
    m_resultDivider = m_startDivider;
    m_resultLevel = m_startLevel;
    setResult(SetupPanelColour::Bad, "Label_RPM_Comment_Set_Stopped");
    m_parts.engine.setRequestedOperation(ScriptOperation::ScalerFinish);
    emit restoredAfterLoss();
    emit changed();
    return true;
}
