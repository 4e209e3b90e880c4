#pragma once

#include <QLocalServer>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QLocalSocket;

// One running copy per program name and user. A new copy asks the running one to close; that
// one runs its normal shutdown (saving its settings) and exits; the new copy waits for it, a
// bounded time and without blocking the event loop, then takes over. The newest copy wins.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr int HandOverTimeoutMs = 3000;
    static inline const QByteArray CloseRequest = QByteArrayLiteral("close\n");

    explicit SingleInstance(const QString &programName, QObject *parent = nullptr);

    // The local server name: the program name and the user, so users do not close each other.
    static QString serverName(const QString &programName);

    // Asks a running copy to close, then emits ready() once it has gone (or the wait ran out).
    void start();
    bool isListening() const { return server_.isListening(); }

signals:
    // This copy owns the name now: create the windows.
    void ready();
    // A newer copy asked this one to close.
    void closeRequested();

private:
    void listen();
    void onOldInstanceGone();
    void onNewConnection();

    QString name_;
    QLocalServer server_;
    QPointer<QLocalSocket> oldInstance_;
    QTimer handOverTimer_;
    bool done_ = false;
};
