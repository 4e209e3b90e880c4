#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGINT become a Qt signal on the event loop, so closing from a terminal or a
// session logout runs the normal shutdown. The handler only writes a byte to a pipe.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    bool isInstalled() const { return notifier_ != nullptr; }

signals:
    void terminationRequested(int signalNumber);

private:
    void onReadable();

    QSocketNotifier *notifier_ = nullptr;
};
