#include "KestroSession.h"

#include "settings/Language.h"
#include "settings/MessagePoster.h"

KestroSession::KestroSession(QObject *parent)
    : QObject(parent)
    , m_language(std::make_unique<Language>())
    , m_messages(std::make_unique<MessagePoster>(*m_language)) {}

KestroSession::~KestroSession() = default;
