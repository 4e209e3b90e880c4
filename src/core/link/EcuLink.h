#pragma once

#include "link/Request.h"
#include "link/StatusPanelState.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>

class ExchangeClient;
class LoaderHooks;
class SerialPort;

// Carries every exchange with the ECU and its boot loader: one request out, exactly one reply
// of a known length back, paced by Timer_Sending. Events come in through plain methods
// (Timer_SendingTimer, ComPortRxChar, ...); the timers and port signals only call them.
class EcuLink : public QObject {
    Q_OBJECT
public:
    // Every interval of the link, in ms; tests shorten them.
    struct Timing {
        int replyTimeout = 500;
        int watchdog = 5000;
        int checkTx = 500;
        int interByte = 300;
    };

    // Message kinds of the message window the link posts to.
    static constexpr int MessageTextKey = 7;
    static constexpr quint32 ColourRed = 0xff0000; // 0xRRGGBB

    explicit EcuLink(SerialPort *port, QObject *parent = nullptr);
    ~EcuLink() override;

    void setTiming(const Timing &timing);
    const Timing &timing() const { return m_timing; }
    // Reply_Delay: ms from a handled reply to the next request.
    void setReplyDelay(int ms) { m_replyDelay = ms < 0 ? 0 : ms; }
    int replyDelay() const { return m_replyDelay; }
    // Running totals for the link-quality figures.
    qint64 goodReplies() const { return m_goodReplies; }
    // Requests that got no good reply within the reply time-out.
    qint64 failedExchanges() const { return m_failedExchanges; }
    // Port_Name, the port the link opens.
    void setPortName(const QString &name);
    QString portName() const { return m_portName; }
    // Whether a port name is listed by the system (the port catalogue).
    void setPortListedCheck(std::function<bool(const QString &)> check);
    bool isPortListed(const QString &name) const { return m_portListed && m_portListed(name); }
    // EcuConnected and the port search's running state, owned by the connection.
    void setConnectedQuery(std::function<bool()> query);
    void setPortSearchQuery(std::function<bool()> query);
    bool EcuConnected() const;
    void setExchangeClient(ExchangeClient *client) { m_client = client; }
    void setLoader(LoaderHooks *loader) { m_loader = loader; }
    // The firmware loader owns the link (its window is open).
    bool loaderMode() const;
    SerialPort *port() const { return m_port; }

    // Link state.
    const QByteArray &StagedRequest() const { return m_staged; }
    const QByteArray &ActiveRequest() const { return m_active; }
    const QByteArray &reply() const { return m_reply; }
    int RequestLength() const { return m_requestLength; }
    int ReplyLength() const { return m_replyLength; }
    void setRequestLength(int n) { m_requestLength = n; }
    void setReplyLength(int m) { m_replyLength = m; }
    bool SendPending() const { return m_sendPending; }
    bool PortOpen() const { return m_portOpen; }
    bool PortFailed() const;
    // Address of the request last sent; builders copy it. The ECU's until anything was sent.
    std::uint8_t activeAddress() const;
    void setActiveAddress(std::uint8_t address);

    StatusPanelState portStatus() const { return m_portStatus; }
    StatusPanelState protocolStatus() const { return m_protocolStatus; }
    void setPortStatus(const StatusPanelState &state);
    // Panel_ProtokolStatus is shown only while an ECU is connected.
    void setProtocolStatusVisible(bool visible);

    // Takes a built request: it leaves Reply_Delay ms later.
    void StageRequest(const Request &request);
    void SendRequest();
    void reopenIfListed();
    // The port search moves to its next candidate: the old port no longer counts as open.
    void markPortNotOpen() { m_portOpen = false; }

    // Events.
    void Timer_SendingTimer();
    void ComPortRxChar();
    void interByteTimeout();
    void ComPortAfterOpen();
    void ComPortAfterClose();
    void portLost();
    void Timer_Check_TxTimer();
    void Timer_ConnectTimer();

    // Timer control for the script engine and the connection.
    void stopSendingAndWatchdog();
    void restartWatchdog();
    void startCheckTx();
    const QTimer &Timer_Sending() const { return m_sending; }
    const QTimer &Timer_Connect() const { return m_connect; }
    const QTimer &Timer_Check_Tx() const { return m_checkTx; }
    // The wait for the next bytes of a reply now running, in ms.
    int interByteTimeoutMs() const { return m_interByte.interval(); }

signals:
    // Show the not-connected state (the connection's displays).
    void notConnectedShown();
    // The port opened: reset the message queue's count, refresh the error display.
    void portOpened();
    // The port was lost: stop the stability timer, restart the port search when it is on.
    void portWasLost();
    // A valid reply from this address (connection stability count).
    void goodReply(int address);
    // Every receive event ends here, valid or not: the views that follow the exchange step.
    void receiveEventHandled();
    void portStatusChanged();
    void protocolStatusChanged();
    // A message for the message window: kind, text or text key, colour.
    void messagePosted(int kind, const QString &text, quint32 colour);

private:
    void portClosed();
    void awaitRestOfReply();
    void releaseHeldBytes();
    void finishRead();
    bool replyIsValid() const;
    void handleValidReply();
    void decideTimeout();
    void reportInterruptedTransfer();
    void setProtocolRole(ColourRole role);

    SerialPort *m_port;
    ExchangeClient *m_client = nullptr;
    LoaderHooks *m_loader = nullptr;
    Timing m_timing;
    int m_replyDelay = 60;
    QString m_portName;
    std::function<bool(const QString &)> m_portListed;
    std::function<bool()> m_connected;
    std::function<bool()> m_portSearch;

    QByteArray m_staged;
    QByteArray m_active;
    QByteArray m_reply;
    QByteArray m_rx;
    int m_requestLength = 0;
    int m_replyLength = 0;
    bool m_sendPending = false;
    qint64 m_goodReplies = 0;
    qint64 m_failedExchanges = 0;
    bool m_portOpen = false;
    // The port holds the rest of a reply back until it is all in (setReadThreshold).
    bool m_restHeldBack = false;

    QTimer m_sending;
    QTimer m_connect;
    QTimer m_checkTx;
    QTimer m_interByte;

    StatusPanelState m_portStatus{QStringLiteral("Port close"), ColourRole::Neutral, true};
    StatusPanelState m_protocolStatus{QString(), ColourRole::Neutral, false};
};
