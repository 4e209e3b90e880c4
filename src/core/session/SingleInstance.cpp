#include "SingleInstance.h"

#include <QLocalSocket>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

SingleInstance::SingleInstance(const QString &programName, QObject *parent)
    : QObject(parent)
    , name_(serverName(programName)) {
    handOverTimer_.setSingleShot(true);
    handOverTimer_.setInterval(HandOverTimeoutMs);
    connect(&handOverTimer_, &QTimer::timeout, this, &SingleInstance::onOldInstanceGone);
    // Only the same user may connect and ask this copy to close.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
}

QString SingleInstance::serverName(const QString &programName) {
#ifdef Q_OS_UNIX
    const QString user = QString::number(getuid());
#else
    const QString user = qEnvironmentVariable("USERNAME");
#endif
    return programName + QStringLiteral("-") + user;
}

void SingleInstance::start() {
    auto *socket = new QLocalSocket(this);
    oldInstance_ = socket;
    connect(socket, &QLocalSocket::connected, this, [this, socket] {
        socket->write(CloseRequest);
        socket->flush();
        handOverTimer_.start();
    });
    // The old copy closes the connection when its process ends, after it saved its settings.
    connect(socket, &QLocalSocket::disconnected, this, &SingleInstance::onOldInstanceGone);
    connect(socket, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError e) {
        if (e != QLocalSocket::PeerClosedError)
            onOldInstanceGone();
    });
    socket->connectToServer(name_);
}

void SingleInstance::onOldInstanceGone() {
    if (done_)
        return;
    done_ = true;
    handOverTimer_.stop();
    if (oldInstance_) {
        oldInstance_->disconnect(this);
        oldInstance_->abort();
        oldInstance_->deleteLater();
    }
    listen();
    emit ready();
}

void SingleInstance::listen() {
    if (server_.listen(name_))
        return;
    // A name left behind by a copy that did not end cleanly, or one that did not go in time.
    QLocalServer::removeServer(name_);
    server_.listen(name_);
}

void SingleInstance::onNewConnection() {
    while (QLocalSocket *socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            if (socket->readLine() == CloseRequest)
                emit closeRequested();
        });
    }
}
