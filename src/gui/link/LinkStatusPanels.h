#pragma once

#include "link/StatusPanelState.h"

#include <QObject>
#include <QPointer>

class EcuLink;
class QLabel;

// Keeps Panel_PortStatus and Panel_ProtokolStatus showing the link's state: caption, colours
// by role and visibility all come from core.
class LinkStatusPanels : public QObject {
    Q_OBJECT
public:
    LinkStatusPanels(EcuLink &link, QLabel *portPanel, QLabel *protocolPanel,
                     QObject *parent = nullptr);

    void refresh();
    void refreshPort();
    void refreshProtocol();
    // Paints one panel; also used by panels that follow other core state.
    static void paint(QLabel *panel, const StatusPanelState &state, bool withCaption = true);

private:
    EcuLink &m_link;
    QPointer<QLabel> m_port;
    QPointer<QLabel> m_protocol;
};
