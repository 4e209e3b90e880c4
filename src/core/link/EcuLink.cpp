#include "EcuLink.h"

#include "link/Command.h"
#include "link/ExchangeClient.h"
#include "link/Frame.h"
#include "link/LoaderHooks.h"
#include "link/SerialPort.h"

#include <algorithm>

namespace {

bool inRange(int v, int low, int high) {
    return v >= low && v <= high;
}

std::uint8_t byteAt(const QByteArray &frame, int i) {
    return i < frame.size() ? static_cast<std::uint8_t>(frame[i]) : 0;
}

// Requests whose time-out makes the script build them again one cell back.
bool stepsBackOne(int command) {
    return command == Command::Announce_Length || inRange(command, 56, 61) ||
           command == Command::Write_RC_Table;
}

bool isConfigurationRead(int command) {
    return command == 48 || inRange(command, 50, 55);
}

bool isConfigurationWrite(int command) {
    return inRange(command, 56, 61) || Command::isParameterCode(command);
}

} // namespace

EcuLink::EcuLink(SerialPort *port, QObject *parent)
    : QObject(parent)
    , m_port(port)
    , m_portListed([](const QString &) { return true; })
    , m_connected([] { return false; })
    , m_portSearch([] { return false; }) {
    m_interByte.setSingleShot(true);
    // The poll rate hangs on Reply_Delay; a coarse timer would stretch every exchange.
    m_sending.setTimerType(Qt::PreciseTimer);
    setTiming(m_timing);
    connect(&m_sending, &QTimer::timeout, this, &EcuLink::Timer_SendingTimer);
    connect(&m_connect, &QTimer::timeout, this, &EcuLink::Timer_ConnectTimer);
    connect(&m_checkTx, &QTimer::timeout, this, &EcuLink::Timer_Check_TxTimer);
    connect(&m_interByte, &QTimer::timeout, this, &EcuLink::interByteTimeout);
    // Opened, closed and failed arrive as events of their own, never inside the call that
    // caused them.
    connect(m_port, &SerialPort::readyRead, this, &EcuLink::ComPortRxChar);
    connect(m_port, &SerialPort::opened, this, &EcuLink::ComPortAfterOpen, Qt::QueuedConnection);
    connect(m_port, &SerialPort::closed, this, &EcuLink::ComPortAfterClose, Qt::QueuedConnection);
    connect(
        m_port, &SerialPort::failed, this,
        [this] {
            if (m_portOpen && PortFailed())
                portLost();
        },
        Qt::QueuedConnection);
}

EcuLink::~EcuLink() = default;

void EcuLink::setTiming(const Timing &timing) {
    m_timing = timing;
    m_connect.setInterval(timing.watchdog);
    m_checkTx.setInterval(timing.checkTx);
    m_interByte.setInterval(timing.interByte);
}

void EcuLink::setPortName(const QString &name) {
    m_portName = name;
}

void EcuLink::setPortListedCheck(std::function<bool(const QString &)> check) {
    m_portListed = std::move(check);
}

void EcuLink::setConnectedQuery(std::function<bool()> query) {
    m_connected = std::move(query);
}

void EcuLink::setPortSearchQuery(std::function<bool()> query) {
    m_portSearch = std::move(query);
}

bool EcuLink::EcuConnected() const {
    return m_connected();
}

bool EcuLink::PortFailed() const {
    return m_port->portFailed();
}

std::uint8_t EcuLink::activeAddress() const {
    return m_active.isEmpty() ? Frame::EcuAddress : byteAt(m_active, 0);
}

void EcuLink::setActiveAddress(std::uint8_t address) {
    if (m_active.isEmpty())
        m_active.append(char(0));
    m_active[0] = static_cast<char>(address);
}

void EcuLink::setPortStatus(const StatusPanelState &state) {
    if (state == m_portStatus)
        return;
    m_portStatus = state;
    emit portStatusChanged();
}

void EcuLink::setProtocolStatusVisible(bool visible) {
    if (m_protocolStatus.visible == visible)
        return;
    m_protocolStatus.visible = visible;
    emit protocolStatusChanged();
}

void EcuLink::setProtocolRole(ColourRole role) {
    if (m_protocolStatus.role == role)
        return;
    m_protocolStatus.role = role;
    emit protocolStatusChanged();
}

bool EcuLink::loaderMode() const {
    return m_loader && m_loader->loaderMode();
}

void EcuLink::StageRequest(const Request &request) {
    if (m_client)
        m_client->raiseWaitFlag();
    m_sending.stop();
    m_staged = request.frame.left(Frame::MaxLength);
    m_requestLength = static_cast<int>(m_staged.size());
    m_replyLength = request.replyLength;
    if (m_requestLength >= 3)
        m_staged[m_requestLength - 1] =
            static_cast<char>(Frame::checksum(QByteArrayView(m_staged).first(m_requestLength - 1)));
    m_sending.setInterval(m_replyDelay);
    m_sending.start();
    m_sendPending = true;
}

void EcuLink::SendRequest() {
    m_sendPending = false;
    if (m_requestLength > 0)
        m_active = m_staged.left(m_requestLength);
    if (!m_portOpen) {
        reopenIfListed();
        return;
    }
    setProtocolRole(ColourRole::Busy);
    // The first byte of the reply must be announced as it comes.
    releaseHeldBytes();
    if (m_port->isOpen())
        m_port->write(m_active);
    if (PortFailed()) {
        portLost();
        return;
    }
    m_sending.setInterval(m_timing.replyTimeout);
    m_sending.start();
}

void EcuLink::reopenIfListed() {
    // While the port is away the list is polled at the reply time-out's pace, never faster.
    m_sending.setInterval(std::max(m_sending.interval(), m_timing.replyTimeout));
    // A port left open while its device is gone would keep the event loop busy.
    m_port->close();
    if (m_portName.isEmpty() || !m_portListed(m_portName))
        return;
    m_port->setPortName(m_portName);
    m_port->clearPortFailed();
    m_port->open();
}

void EcuLink::Timer_SendingTimer() {
    if (PortFailed() && !m_connect.isActive()) {
        reopenIfListed();
        return;
    }
    const int stagedCommand = byteAt(m_staged, 1);
    if (m_staged.size() > 1 &&
        (stagedCommand == Command::Connect || stagedCommand == Command::Loader::Connect)) {
        // Connect requests repeat every reply time-out until one is answered.
        if (loaderMode())
            m_loader->LoaderConnect();
        else if (m_client)
            m_client->restageConnect();
        SendRequest();
        return;
    }
    m_sending.stop();
    if (m_sendPending) {
        SendRequest();
        return;
    }
    // No good reply in time: lost, garbled or cut short.
    ++m_failedExchanges;
    decideTimeout();
}

void EcuLink::decideTimeout() {
    if (m_active.size() < 2)
        return;
    const int address = byteAt(m_active, 0);
    const int command = byteAt(m_active, 1);
    if (address == Frame::EcuAddress) {
        if (stepsBackOne(command) && m_client)
            m_client->stepBack(1);
        else if (Command::isParameterCode(command) && m_client)
            m_client->stepBack(2);
        else
            SendRequest();
        return;
    }
    if (address != Frame::LoaderAddress)
        return;
    const bool retry = m_loader && m_loader->loaderRetry();
    if (command == Command::Loader::Connect) {
        SendRequest();
    } else if (command == Command::Loader::Header) {
        if (retry)
            SendRequest();
        else if (m_loader)
            m_loader->OnBootTimeout();
    } else if (command == Command::Loader::Record) {
        if (retry)
            m_loader->resendRecord();
        else if (m_loader)
            m_loader->OnBootTimeout();
    }
}

void EcuLink::ComPortRxChar() {
    if (!m_portOpen)
        return;
    m_sending.stop();
    const qint64 missing = m_replyLength - m_rx.size();
    if (missing > 0)
        m_rx.append(m_port->read(missing));
    if (m_rx.size() < m_replyLength && !PortFailed()) {
        awaitRestOfReply();
        return;
    }
    m_interByte.stop();
    finishRead();
}

void EcuLink::awaitRestOfReply() {
    // The ECU sends a reply byte by byte. Where the port can hold bytes back, the rest is taken
    // in one piece once it is all in, instead of one wake-up per byte; it is given its time on
    // the wire on top of the usual gap.
    const int rest = m_replyLength - int(m_rx.size());
    m_restHeldBack = m_port->setReadThreshold(rest);
    m_interByte.start(m_restHeldBack ? m_timing.interByte + SerialPort::transferMs(rest)
                                     : m_timing.interByte);
}

void EcuLink::releaseHeldBytes() {
    if (!m_restHeldBack)
        return;
    m_restHeldBack = false;
    m_port->setReadThreshold(1);
}

void EcuLink::interByteTimeout() {
    if (!m_portOpen)
        return;
    if (m_restHeldBack && !PortFailed()) {
        // Not all of it came in time: what did come is announced now, and the reply is given
        // up only after a gap with no byte at all, as when bytes are taken singly.
        releaseHeldBytes();
        m_interByte.start(m_timing.interByte);
        return;
    }
    finishRead();
}

void EcuLink::finishRead() {
    releaseHeldBytes();
    m_reply = m_rx;
    m_rx.clear();
    if (PortFailed()) {
        portLost();
        return;
    }
    if (m_reply.size() == m_replyLength) {
        if (replyIsValid())
            handleValidReply();
        // Whatever else came with the reply is stale.
        m_port->clear();
        if (PortFailed()) {
            portLost();
            return;
        }
    }
    // A short read is dropped; the time-out of the last send runs again from now.
    m_sending.start();
    emit receiveEventHandled();
}

bool EcuLink::replyIsValid() const {
    return m_reply.size() >= 3 && m_active.size() >= 2 && m_reply[0] == m_active[0] &&
           m_reply[1] == m_active[1] && Frame::hasValidChecksum(m_reply);
}

void EcuLink::handleValidReply() {
    setProtocolRole(ColourRole::Good);
    ++m_goodReplies;
    const int address = byteAt(m_reply, 0);
    if (address == Frame::EcuAddress || address == Frame::LoaderAddress)
        emit goodReply(address);
    if (address == Frame::EcuAddress && m_client)
        m_client->RunScript();
    else if (address == Frame::LoaderAddress && m_loader)
        m_loader->onReply();
}

void EcuLink::ComPortAfterOpen() {
    if (!m_port->isOpen()) {
        portClosed();
        return;
    }
    emit notConnectedShown();
    m_portOpen = true;
    setPortStatus({m_portName, ColourRole::Good, true});
    emit portOpened();
    if (m_client)
        m_client->startConnectScript();
}

void EcuLink::ComPortAfterClose() {
    // The close that portLost() made itself was handled there.
    if (!m_portOpen && PortFailed())
        return;
    portClosed();
}

void EcuLink::portClosed() {
    m_portOpen = false;
    m_interByte.stop();
    m_restHeldBack = false; // a reopened descriptor announces every byte
    m_rx.clear();
    // A closed port is not shown as open.
    setPortStatus({m_portName, ColourRole::Failed, true});
    emit notConnectedShown();
    m_checkTx.stop();
    m_connect.stop();
    m_sending.start();
}

void EcuLink::portLost() {
    // Closed at once, so no notifier of the dead device fires while it is away.
    m_port->close();
    portClosed();
    if (loaderMode())
        m_loader->LeaveLoader();
    if (!m_portSearch() && m_client)
        m_client->startConnectScript();
    emit portWasLost();
}

void EcuLink::Timer_Check_TxTimer() {
    if (!m_sending.isActive())
        m_sending.start();
    if (!m_connect.isActive())
        m_connect.start();
}

void EcuLink::Timer_ConnectTimer() {
    m_sending.stop();
    if (m_client)
        m_client->clearRequestedOperation();
    if (EcuConnected()) {
        ComPortAfterOpen();
    } else if (loaderMode()) {
        m_loader->onWatchdog();
    } else if (m_client) {
        m_client->startConnectScript();
    }
    reportInterruptedTransfer();
}

void EcuLink::reportInterruptedTransfer() {
    // Reported every time: a cut transfer must never pass for a finished one.
    const int address = byteAt(m_active, 0);
    const int command = byteAt(m_active, 1);
    if (m_active.size() < 2)
        return;
    if (address == Frame::EcuAddress) {
        if (isConfigurationRead(command))
            emit messagePosted(MessageTextKey, QStringLiteral("Error_CFG_Receiv"), ColourRed);
        else if (isConfigurationWrite(command))
            emit messagePosted(MessageTextKey, QStringLiteral("Error_CFG_Transmitt"), ColourRed);
    } else if (address == Frame::LoaderAddress && m_loader) {
        m_loader->abortTransfer();
    }
}

void EcuLink::stopSendingAndWatchdog() {
    m_sending.stop();
    m_connect.stop();
}

void EcuLink::restartWatchdog() {
    m_connect.start();
}

void EcuLink::startCheckTx() {
    m_checkTx.start();
}
