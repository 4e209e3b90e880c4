#include "KestroSession.h"

KestroSession::KestroSession(QObject *parent)
    : QObject(parent)
{
}

KestroSession::~KestroSession() = default;
