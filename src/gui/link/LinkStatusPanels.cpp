#include "LinkStatusPanels.h"

#include "link/EcuLink.h"

#include <QLabel>

namespace {
QString styleFor(ColourRole role) {
    switch (role) {
    case ColourRole::Good:
        return QStringLiteral("background-color: lime; color: blue;");
    case ColourRole::Failed:
        return QStringLiteral("background-color: red; color: white;");
    case ColourRole::Busy:
        return QStringLiteral("background-color: blue; color: white;");
    case ColourRole::Notice:
        return QStringLiteral("background-color: aqua; color: black;");
    case ColourRole::Neutral:
        break;
    }
    return {};
}
} // namespace

LinkStatusPanels::LinkStatusPanels(EcuLink &link, QLabel *portPanel, QLabel *protocolPanel,
                                   QObject *parent)
    : QObject(parent)
    , m_link(link)
    , m_port(portPanel)
    , m_protocol(protocolPanel) {
    connect(&m_link, &EcuLink::portStatusChanged, this, &LinkStatusPanels::refresh);
    connect(&m_link, &EcuLink::protocolStatusChanged, this, &LinkStatusPanels::refresh);
    refresh();
}

void LinkStatusPanels::refresh() {
    if (m_port)
        paint(m_port, m_link.portStatus());
    if (m_protocol)
        paint(m_protocol, m_link.protocolStatus(), false);
}

void LinkStatusPanels::paint(QLabel *panel, const StatusPanelState &state, bool withCaption) {
    if (withCaption)
        panel->setText(state.caption);
    panel->setStyleSheet(styleFor(state.role));
    panel->setVisible(state.visible);
}
