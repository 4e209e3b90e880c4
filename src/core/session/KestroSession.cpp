#include "KestroSession.h"

#include "session/DashboardChannel.h"
#include "session/EcuChannel.h"
#include "settings/Language.h"
#include "settings/MessagePoster.h"

KestroSession::KestroSession(QObject *parent)
    : QObject(parent)
    , m_language(std::make_unique<Language>())
    , m_messages(std::make_unique<MessagePoster>(*m_language))
    , m_ecu(std::make_unique<EcuChannel>())
    , m_dashboard(std::make_unique<DashboardChannel>(*m_ecu)) {
    m_ecu->wireTextsAndMessages(*m_language, *m_messages);
    m_dashboard->wireTexts(*m_language);
}

KestroSession::~KestroSession() = default;
