/*
 * Looks for the port the ECU answers on, driven by a timer and by the link's connect requests.
 * search() lists the ports, orders the candidates and opens the first; onConnectRequest() moves on
 * after enough requests. When a port does not open or the candidates run out, the timer starts a
 * new pass with a fresh list. stop() ends the search.
 */
#include "link/PortSearch.h"

PortSearch::PortSearch(QObject *parent)
    : QObject(parent) {
    m_timer.setObjectName(QStringLiteral("Timer_Select_ComPort"));
    m_timer.setInterval(RetryMs);
    connect(&m_timer, &QTimer::timeout, this, &PortSearch::onTimerTick);
}

void PortSearch::setStartPort(const QString &name) {
    m_startPort = name;
    // Set directly, so no portNameChanged goes out for the starting name.
    m_portName = name;
}

QStringList PortSearch::candidatesFor(const QStringList &listed, const QString &preferred) {
    QStringList ordered;
    for (const QString &port : listed) {
        if (!preferred.isEmpty() && port == preferred)
            ordered.prepend(port);
        else
            ordered.append(port);
    }
    // A lone port, or a preferred one that is not listed, needs no interleaving. Otherwise n ports
    // give 2 * (n - 1) tries.
    if (preferred.isEmpty() || ordered.size() < 2 || ordered.first() != preferred)
        return ordered;
    // Try the likely port between every other one: P, A, P, B.
    QStringList result;
    for (qsizetype i = 1; i < ordered.size(); ++i) {
        result << preferred << ordered.at(i);
    }
    return result;
}

void PortSearch::enumerate() {
    const QStringList listed = m_hooks.listPorts ? m_hooks.listPorts() : QStringList();
    m_previous = m_candidates;
    m_found = listed;
    m_preferred.clear();
    for (const QString &port : listed) {
        // The first pass prefers the start port, later ones a port missing from the last
        // candidates: after A and B, a list of A, B, C prefers C, perhaps just plugged in.
        const bool preferred = m_enumerated ? !m_previous.contains(port) : port == m_startPort;
        if (preferred)
            m_preferred = port; // each preferred port goes to the front: the last one wins
    }
    m_enumerated = true;
    if (!m_preferred.isEmpty())
        setPortName(m_preferred);
}

void PortSearch::search() {
    enumerate();
    if (!m_found.isEmpty()) {
        m_timer.stop();
        m_setupPortEnabled = true;
        m_noPort = false;
        m_candidates = candidatesFor(m_found, m_preferred);
        m_progressMax = int(m_candidates.size());
        m_progressPos = 0;
        m_current = -1;
        if (!m_searching) {
            m_searching = true;
            emit windowRequested(true);
        }
        // m_waitingForPorts stays set; the next tick finds the label at FindsPort, passes this
        // branch and tries the first port.
        if (m_waitingForPorts && m_label == Label::SearchPort) {
            // Ports have appeared: say so, and start trying them on the next tick.
            m_label = Label::FindsPort;
            startTimer(RetryMs);
            emit changed();
            return;
        }
        m_waitingForPorts = false;
        emit changed();
        nextCandidate();
        return;
    }
    m_candidates.clear();
    // Entered once per wait, so later ticks leave the running timer alone. The label test covers
    // ports that vanished again before being tried.
    if (!m_waitingForPorts || m_label == Label::FindsPort) {
        m_waitingForPorts = true;
        startTimer(WaitForPortsMs);
        m_label = Label::SearchPort;
        m_noPort = true;
        m_setupPortEnabled = false;
        m_shownName.clear();
        if (!m_searching) {
            m_searching = true;
            emit windowRequested(true);
        }
    }
    emit changed();
}

void PortSearch::nextCandidate() {
    m_attempts = 0;
    if (m_hooks.markNotOpen)
        m_hooks.markNotOpen();
    bool open = false;
    if (m_current + 1 < m_candidates.size()) {
        ++m_current;
        setPortName(m_candidates.at(m_current));
        m_shownNumber = m_current + 1;
        m_shownName = m_portName;
        ++m_progressPos;
        emit changed();
        // The port may have gone since the list was made, so it is looked up again. A missing hook
        // counts as not opened.
        if (m_hooks.isListed && m_hooks.isListed(m_portName) && m_hooks.openPort)
            open = m_hooks.openPort(m_portName);
    }
    if (!open) {
        clearCandidateDisplay();
        startTimer(RetryMs);
        emit changed();
    }
}

void PortSearch::onConnectRequest() {
    if (!m_searching)
        return;
    // The count starts at 0 for each candidate: with a limit of 3, two requests are counted and
    // the third moves on.
    if (m_attempts < AttemptsPerCandidate - 1)
        ++m_attempts;
    else
        nextCandidate();
}

void PortSearch::onTimerTick() {
    // m_found is still the previous pass's list. While it is empty the timer keeps repeating and
    // the wait display advances.
    if (!m_found.isEmpty())
        m_timer.stop();
    else
        m_waitSpoke = (m_waitSpoke + 1) % WaitSpokes;
    search();
}

// The candidates are kept, so a later start() prefers a port that was not among them.
void PortSearch::stop() {
    m_timer.stop();
    m_waitingForPorts = false;
    m_label = Label::None;
    if (m_searching) {
        m_searching = false;
        emit windowRequested(false);
    }
    emit changed();
}

void PortSearch::start() {
    search();
}

void PortSearch::startTimer(int intervalMs) {
    m_timer.stop();
    m_timer.setInterval(intervalMs);
    m_timer.start();
}

void PortSearch::setPortName(const QString &name) {
    if (name == m_portName)
        return;
    m_portName = name;
    emit portNameChanged(name);
}

void PortSearch::clearCandidateDisplay() {
    m_shownNumber = 0;
    m_shownName.clear();
    m_progressPos = 0;
    m_progressMax = 0;
}
