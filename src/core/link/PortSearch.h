#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

// The automatic search for the serial port on which an ECU answers. A plain state machine:
// the timer, the connect builder and the window call its methods; what the search window
// and the main window's port panels show is read from its state.
class PortSearch : public QObject {
    Q_OBJECT
public:
    static constexpr int WaitForPortsMs = 100;
    static constexpr int RetryMs = 1000;
    static constexpr int AttemptsPerCandidate = 3;
    static constexpr int WaitSpokes = 21;

    // How the search reaches the ports; set by the session.
    struct Hooks {
        std::function<QStringList()> listPorts;
        std::function<bool(const QString &)> isListed;
        // Closes the current port, opens the named one; true when it is open afterwards.
        std::function<bool(const QString &)> openPort;
        // The link forgets that its port is open.
        std::function<void()> markNotOpen;
    };

    enum class Label { None, SearchPort, FindsPort };

    explicit PortSearch(QObject *parent = nullptr);

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    void setStartPort(const QString &name);

    // Candidates for an enumeration: listed ports, preferred ones first; the preferred port
    // again after every other port but the last (P, A, P, B).
    static QStringList candidatesFor(const QStringList &listed, const QString &preferred);

    // Window shown and first search step; Button_Select_ComPort, start-up, port lost.
    void start();
    // The window was closed: the search stops.
    void stop();
    void search();
    // A lost port: the search's timer runs again and its tick searches.
    void restartTimer() { m_timer.start(); }
    void nextCandidate();
    // Called by the connect builder for each connect request.
    void onConnectRequest();
    void onTimerTick();

    bool searching() const { return m_searching; }
    QString portName() const { return m_portName; }
    const QStringList &foundPorts() const { return m_found; }
    const QStringList &candidates() const { return m_candidates; }
    int currentCandidate() const { return m_current; }
    int attempts() const { return m_attempts; }
    bool waitingForPorts() const { return m_waitingForPorts; }
    Label label() const { return m_label; }
    int progressMaximum() const { return m_progressMax; }
    int progressPosition() const { return m_progressPos; }
    // Label_Port_Number (1-based) and Panel_Port_Name; 0 / empty when cleared.
    int shownNumber() const { return m_shownNumber; }
    QString shownName() const { return m_shownName; }
    bool setupPortEnabled() const { return m_setupPortEnabled; }
    // "No_port" on Panel_PortStatus: no serial port exists at all.
    bool noPort() const { return m_noPort; }
    int waitSpoke() const { return m_waitSpoke; }
    bool timerActive() const { return m_timer.isActive(); }
    int timerInterval() const { return m_timer.interval(); }

signals:
    void changed();
    void portNameChanged(const QString &name);
    void windowRequested(bool show);

private:
    void enumerate();
    void startTimer(int intervalMs);
    void setPortName(const QString &name);
    void clearCandidateDisplay();

    Hooks m_hooks;
    QTimer m_timer;
    QString m_startPort;
    QString m_portName;
    QString m_preferred;
    QStringList m_found;
    QStringList m_candidates;
    QStringList m_previous;
    bool m_enumerated = false;
    bool m_searching = false;
    bool m_waitingForPorts = false;
    bool m_noPort = false;
    bool m_setupPortEnabled = true;
    Label m_label = Label::None;
    int m_current = -1;
    int m_attempts = 0;
    int m_progressMax = 0;
    int m_progressPos = 0;
    int m_shownNumber = 0;
    QString m_shownName;
    int m_waitSpoke = 0;
};
