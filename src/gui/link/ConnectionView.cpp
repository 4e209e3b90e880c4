/*
 * Brings four named widgets and the window's enabled state into line with the connection. The
 * constructor looks the widgets up once and runs a first refresh; after that each stateChanged
 * runs it again. A refresh reads everything anew from the connection, so it can be repeated at any
 * time.
 */
#include "link/ConnectionView.h"

#include "link/EcuConnection.h"
#include "shell/StatusPanel.h"

#include <QLabel>
#include <QWidget>

namespace {

PanelColours coloursOf(ColourRole role) {
    switch (role) {
    case ColourRole::Good:
        return PanelColours::good();
    case ColourRole::Failed:
        return PanelColours::bad();
    default:
        return {};
    }
}

} // namespace

ConnectionView::ConnectionView(QWidget &window, EcuConnection &connection, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_connection(connection)
    , m_status(window.findChild<QLabel *>(QStringLiteral("Panel_ConnectStatus")))
    , m_percent(window.findChild<QLabel *>(QStringLiteral("Panel_ConnectStatus_PerCent")))
    , m_selectPort(window.findChild<QWidget *>(QStringLiteral("Button_Select_ComPort")))
    , m_stepByStep(window.findChild<QWidget *>(QStringLiteral("Button_Step_by_Step"))) {
    connect(&connection, &EcuConnection::stateChanged, this, &ConnectionView::refresh);
    refresh();
}

void ConnectionView::refresh() {
    const StatusPanelState status = m_connection.connectStatus();
    if (m_status) {
        m_status->setText(status.caption);
        StatusPanel::colour(m_status, coloursOf(status.role));
    }
    if (m_percent) {
        m_percent->setText(m_connection.percentText());
        StatusPanel::colour(m_percent, m_connection.percentColours());
    }
    if (m_selectPort)
        m_selectPort->setVisible(m_connection.selectComPortVisible());
    // Only ever shown here: while the ECU is connected, the button's visibility is left as it
    // stands.
    if (m_stepByStep && !m_connection.EcuConnected())
        m_stepByStep->setVisible(true);
    // The empty function held before setHold() tests false and is not called. setHold() itself
    // refreshes nothing, so a hold counts from the next refresh.
    m_window.setEnabled(m_connection.mainWindowEnabled() && !(m_held && m_held()));
}
