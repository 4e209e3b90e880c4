/*
 * Holds the connected state and ties the link, the script engine, the live data decoder, the
 * stability percentage and the port search together. The engine calls the decode and connect
 * actions registered here, and the link's signals drive the way back to not connected. A decoded
 * identification supplies the reply lengths in the shared CommandSet, the feature level conditions
 * and the program name shown by enterConnected(), so it has to come before them. Both state
 * changes finish with stateChanged, when the values the window reads are already set.
 */
#include "link/EcuConnection.h"
#include "link/ScriptCodes.h"

#include "link/CommandSet.h"
#include "link/EcuLink.h"
#include "link/ScriptEngine.h"
#include "link/SerialPort.h"

EcuConnection::EcuConnection(EcuLink &link, ScriptEngine &engine, CommandSet &commands,
                             QObject *parent)
    : QObject(parent)
    , m_link(link)
    , m_engine(engine)
    , m_commands(commands)
    , m_text([](const QString &key) { return key; }) {
    // The decoder gets a pointer to m_ident, which is declared before it and therefore outlives
    // it.
    m_decoder.setIdentification(&m_ident);
    m_connectStatus = {m_text(QStringLiteral("Not_Connect")), ColourRole::Failed, true};
    registerActions(engine);
    wirePortSearch();
    // The link calls these queries when it needs an answer, so it sees the current state. During a
    // port search, for example, a lost port does not start the connect script.
    m_link.setConnectedQuery([this] { return m_connected; });
    m_link.setPortSearchQuery([this] { return m_search.searching(); });
    connect(&m_link, &EcuLink::notConnectedShown, this, &EcuConnection::enterNotConnected);
    // A long transfer froze the petrol times: the cut-off watch must not take that for a stop.
    connect(&engine, &ScriptEngine::transferEnded, &m_decoder.cutOffWatch(), &CutOffWatch::restart);
    // The delay goes first because onValidReply() computes the step and the first timer interval
    // from it.
    connect(&m_link, &EcuLink::goodReply, &m_stability, [this] {
        m_stability.setReplyDelay(m_link.replyDelay());
        m_stability.onValidReply();
    });
    // The link emits notConnectedShown before portWasLost, so the panel already reads 0% here;
    // stopping the timer keeps later ticks from overwriting it.
    connect(&m_link, &EcuLink::portWasLost, this, [this] {
        m_stability.stop();
        if (m_searchPort)
            m_search.restartTimer();
    });
    connect(&m_stability, &ConnectionStability::percentChanged, this,
            &EcuConnection::onPercentChanged);
}

void EcuConnection::setTextLookup(std::function<QString(const QString &)> lookup) {
    m_text = lookup;
    // The lookup is needed twice, so m_text takes a copy before the original is moved away.
    m_decoder.setTextLookup(std::move(lookup));
    if (!m_connected)
        m_connectStatus.caption = m_text(QStringLiteral("Not_Connect"));
}

void EcuConnection::setPortCatalogue(std::function<QStringList()> list,
                                     std::function<bool(const QString &)> isListed) {
    m_listPorts = std::move(list);
    m_portListed = isListed;
    m_link.setPortListedCheck(std::move(isListed));
}

void EcuConnection::registerActions(ScriptEngine &engine) {
    engine.setAction(ScriptAction::DecodeIdent, [this] { decodeIdentification(); });
    engine.setAction(ScriptAction::DecodeLive, [this] { decodeLiveData(); });
    engine.setAction(ScriptAction::EnterConnected, [this] { enterConnected(); });
    engine.setCondition(ScriptCondition::VersionRefused, [this] { return checkVersionRefused(); });
    engine.setCondition(ScriptCondition::Level20,
                        [this] { return m_ident.hasFeatureLevel(FeatureLevelSecondBlock); });
    engine.setCondition(ScriptCondition::Level28,
                        [this] { return m_ident.hasFeatureLevel(FeatureLevelRcTable); });
    connect(&engine, &ScriptEngine::connectAttempt, &m_search, &PortSearch::onConnectRequest);
}

void EcuConnection::wirePortSearch() {
    PortSearch::Hooks hooks;
    hooks.listPorts = [this] { return m_listPorts ? m_listPorts() : QStringList(); };
    // An empty name or an unset catalogue counts as not listed.
    hooks.isListed = [this](const QString &name) {
        return !name.isEmpty() && m_portListed && m_portListed(name);
    };
    // The result is read from the port itself, because the link handles the opened signal only
    // later, from the event loop.
    hooks.openPort = [this](const QString &name) {
        m_link.setPortName(name);
        m_link.reopenIfListed();
        return m_link.port()->isOpen();
    };
    hooks.markNotOpen = [this] { m_link.markPortNotOpen(); };
    m_search.setHooks(hooks);
    connect(&m_search, &PortSearch::portNameChanged, this,
            [this](const QString &name) { m_link.setPortName(name); });
    connect(&m_search, &PortSearch::changed, this, [this] {
        if (m_search.noPort())
            m_link.setPortStatus({m_text(QStringLiteral("No_port")), ColourRole::Failed, true});
    });
}

// A reply that fails to decode leaves the lengths as they were and emits nothing.
void EcuConnection::decodeIdentification() {
    if (!m_ident.decode(m_link.reply(), m_modelNames))
        return;
    applyLengths();
    emit identificationDecoded();
}

void EcuConnection::applyLengths() {
    EcuLengths &lengths = m_commands.lengths;
    lengths.liveData = m_ident.liveDataLength();
    lengths.parameterBlock = m_ident.paramBlockLength();
    lengths.parameterBlock2 = m_ident.secondParamBlockLength();
    // With the default axes these three are 19, 23 and 11, from V4, V7 and V12.
    lengths.correctionC = m_ident.correctionAxes().columnCount();
    lengths.correctionR = m_ident.correctionAxes().rowCount();
    lengths.correctionV = m_ident.correctionAxes().countV();
}

bool EcuConnection::checkVersionRefused() {
    if (!m_ident.refused())
        return false;
    // The window stays disabled until enterNotConnected() enables it again.
    m_mainWindowEnabled = false;
    emit messagePosted(MessageVersionRefused,
                       m_ident.refusalMessage(m_text(QStringLiteral("Error_Version")),
                                              m_text(QStringLiteral("Error_Version_New"))),
                       0);
    emit stateChanged();
    return true;
}

void EcuConnection::decodeLiveData() {
    m_decoder.options().connected = m_connected;
    m_decoder.decode(m_link.reply());
}

void EcuConnection::enterConnected() {
    m_search.stop();
    m_link.startCheckTx();
    // Taken before the flag is set: connectedEntered goes out on every call, connectedChanged only
    // on a real transition.
    const bool changed = !m_connected;
    m_connected = true;
    m_link.restartWatchdog();
    m_connectStatus = {m_ident.programName(), ColourRole::Good, true};
    refreshPercentColours();
    m_link.setProtocolStatusVisible(true);
    emit connectedEntered();
    if (changed)
        emit connectedChanged(true);
    emit stateChanged();
}

// Also runs when a port opens and when the watchdog expires while connected, so it must cope with
// being called when already not connected.
void EcuConnection::enterNotConnected() {
    const bool changed = m_connected;
    m_decoder.resetVariantCode();
    m_connected = false;
    m_connectStatus = {m_text(QStringLiteral("Not_Connect")), ColourRole::Failed, true};
    refreshPercentColours();
    emit ecuControlsEnabled(false);
    m_engine.setRequestedOperation(0);
    m_mainWindowEnabled = true;
    m_link.setProtocolStatusVisible(false);
    emit notConnectedEntered();
    if (changed)
        emit connectedChanged(false);
    emit stateChanged();
}

bool EcuConnection::mainWindowEnabled() const {
    return m_mainWindowEnabled && !m_link.loaderMode();
}

void EcuConnection::onPercentChanged(int percent) {
    // The loader's window shows the boot loader's stability; the main panel stays at 0%.
    if (m_link.loaderMode())
        percent = 0;
    // A value of 55 gives "55%" in the colours of the 51 to 60 band.
    m_percentText = QString::number(percent) + QLatin1Char('%');
    m_percentColours = ConnectionStability::coloursFor(percent);
    emit stateChanged();
}

// Reads m_connectStatus.role, so callers set the status first. In the good state the text is left
// to onPercentChanged().
void EcuConnection::refreshPercentColours() {
    // The percentage panel takes the connection panel's colours; red reads 0%.
    if (m_connectStatus.role == ColourRole::Good) {
        m_percentColours = PanelColours::good();
        return;
    }
    m_percentColours = PanelColours::bad();
    m_percentText = QStringLiteral("0%");
}
