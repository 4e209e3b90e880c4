#include "LinkStatusPanels.h"

#include "link/EcuLink.h"

#include <QLabel>
#include <QPalette>

#include <optional>
#include <utility>

namespace {
// Background and text of each role; none for the neutral look.
std::optional<std::pair<QColor, QColor>> coloursFor(ColourRole role) {
    switch (role) {
    case ColourRole::Good:
        return std::pair{QColor(0, 255, 0), QColor(0, 0, 255)};
    case ColourRole::Failed:
        return std::pair{QColor(255, 0, 0), QColor(255, 255, 255)};
    case ColourRole::Busy:
        return std::pair{QColor(0, 0, 255), QColor(255, 255, 255)};
    case ColourRole::Notice:
        return std::pair{QColor(0, 255, 255), QColor(0, 0, 0)};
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
    // The protocol lamp changes twice per exchange: a palette is cheap where a style sheet
    // would re-polish the panel every time.
    QPalette palette = panel->parentWidget() ? panel->parentWidget()->palette() : QPalette();
    if (const auto colours = coloursFor(state.role)) {
        palette.setColor(QPalette::Window, colours->first);
        palette.setColor(QPalette::WindowText, colours->second);
    }
    if (palette != panel->palette())
        panel->setPalette(palette);
    if (!panel->autoFillBackground())
        panel->setAutoFillBackground(true);
    // Hidden or shown only on a change: the lamp is painted twice per exchange.
    if (panel->isHidden() == state.visible || !panel->testAttribute(Qt::WA_WState_ExplicitShowHide))
        panel->setVisible(state.visible);
}
