/*
 * Paints two labels from the link's port and protocol states. Each of the link's two signals
 * repaints its own label, and the constructor paints both once so that they are right before the
 * first signal. A label that is null or already destroyed is skipped.
 */
#include "LinkStatusPanels.h"

#include "link/EcuLink.h"

#include "shell/StatusPanel.h"

#include <QLabel>

#include <optional>

namespace {
// Colours of each role; none for the neutral look.
std::optional<PanelColours> coloursFor(ColourRole role) {
    switch (role) {
    case ColourRole::Good:
        return PanelColours::good();
    case ColourRole::Failed:
        return PanelColours::bad();
    case ColourRole::Busy:
        return PanelColours{PanelColours::Blue, PanelColours::White};
    case ColourRole::Notice:
        return PanelColours{PanelColours::Aqua, PanelColours::Black};
    case ColourRole::Neutral:
        break;
    }
    return std::nullopt;
}
} // namespace

LinkStatusPanels::LinkStatusPanels(EcuLink &link, QLabel *portPanel, QLabel *protocolPanel,
                                   QObject *parent)
    : QObject(parent)
    , m_link(link)
    , m_port(portPanel)
    , m_protocol(protocolPanel) {
    connect(&m_link, &EcuLink::portStatusChanged, this, &LinkStatusPanels::refreshPort);
    connect(&m_link, &EcuLink::protocolStatusChanged, this, &LinkStatusPanels::refreshProtocol);
    refresh();
}

void LinkStatusPanels::refresh() {
    refreshPort();
    refreshProtocol();
}

void LinkStatusPanels::refreshPort() {
    if (m_port)
        paint(m_port, m_link.portStatus());
}

void LinkStatusPanels::refreshProtocol() {
    // The label keeps its own text; only its colours and visibility follow the protocol state.
    if (m_protocol)
        paint(m_protocol, m_link.protocolStatus(), false);
}

// panel must not be null. isHidden() equal to the wanted visibility means the two disagree: hidden
// (true) and wanted visible (true) leads to setVisible(). A label never explicitly shown or hidden
// gets that call in any case.
void LinkStatusPanels::paint(QLabel *panel, const StatusPanelState &state, bool withCaption) {
    if (withCaption)
        panel->setText(state.caption);
    StatusPanel::colour(panel, coloursFor(state.role));
    // Hidden or shown only on a change: the lamp is painted twice per exchange.
    if (panel->isHidden() == state.visible || !panel->testAttribute(Qt::WA_WState_ExplicitShowHide))
        panel->setVisible(state.visible);
}
