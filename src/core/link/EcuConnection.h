#pragma once

#include "link/ColourRole.h"
#include "link/ConnectionStability.h"
#include "link/Identification.h"
#include "link/LiveDataDecoder.h"
#include "link/PanelColours.h"
#include "link/PortSearch.h"
#include "link/StatusPanelState.h"

#include <QObject>

#include <functional>

class CommandSet;
class EcuLink;
class ScriptEngine;

// Turns an open port into a known, connected ECU and back: identification (action 50), live
// data (action 51), the connected state (action 71) and the not-connected routine, the
// stability percentage and the port search. Registers its actions with the script engine;
// the main window's connection panels and controls follow its state.
class EcuConnection : public QObject {
    Q_OBJECT
public:
    static constexpr int MessageVersionRefused = 10;
    static constexpr int FeatureLevelSecondBlock = 20;
    static constexpr int FeatureLevelRcTable = 28;

    EcuConnection(EcuLink &link, ScriptEngine &engine, CommandSet &commands,
                  QObject *parent = nullptr);

    void setTextLookup(std::function<QString(const QString &)> lookup);
    void setModelNames(const ModelNames &names) { m_modelNames = names; }
    // The system's serial ports, and whether a name counts as listed (the port catalogue).
    void setPortCatalogue(std::function<QStringList()> list,
                          std::function<bool(const QString &)> isListed);
    // Search_Port: a lost port restarts the port search.
    void setSearchPort(bool on) { m_searchPort = on; }

    // Action 50, action 51, action 71 and the not-connected routine.
    void decodeIdentification();
    void decodeLiveData();
    void enterConnected();
    void enterNotConnected();
    // Condition 206: the ECU needs a newer program (the refusal message is posted).
    bool checkVersionRefused();

    bool EcuConnected() const { return m_connected; }
    const Identification &identification() const { return m_ident; }
    LiveDataDecoder &liveData() { return m_decoder; }
    ConnectionStability &stability() { return m_stability; }
    PortSearch &portSearch() { return m_search; }

    // What the main window shows.
    StatusPanelState connectStatus() const { return m_connectStatus; }
    QString percentText() const { return m_percentText; }
    PanelColours percentColours() const { return m_percentColours; }
    bool selectComPortVisible() const { return !m_connected; }
    bool stepByStepVisible() const { return !m_connected; }
    // Disabled by a version refusal, and while the firmware loader owns the link.
    bool mainWindowEnabled() const;
    // The maximum of UpDown_CFG_Inject_Num.
    int maxCylinders() const { return m_connected ? m_ident.maxCylinders() : 8; }

signals:
    void connectedChanged(bool connected);
    // Any shown state changed: panels, percentage, visibility of the connection controls.
    void stateChanged();
    void identificationDecoded();
    // The other parts' share of the connected and not-connected states.
    void connectedEntered();
    void notConnectedEntered();
    void ecuControlsEnabled(bool on);
    void messagePosted(int kind, const QString &text, int colour);

private:
    void registerActions(ScriptEngine &engine);
    void wirePortSearch();
    void onPercentChanged(int percent);
    void refreshPercentColours();
    void applyLengths();

    EcuLink &m_link;
    ScriptEngine &m_engine;
    CommandSet &m_commands;
    Identification m_ident;
    LiveDataDecoder m_decoder;
    ConnectionStability m_stability;
    PortSearch m_search;
    ModelNames m_modelNames;
    std::function<QString(const QString &)> m_text;
    std::function<QStringList()> m_listPorts;
    std::function<bool(const QString &)> m_portListed;
    bool m_connected = false;
    bool m_searchPort = false;
    bool m_mainWindowEnabled = true;
    StatusPanelState m_connectStatus;
    QString m_percentText = QStringLiteral("0%");
    PanelColours m_percentColours = PanelColours::bad();
};
