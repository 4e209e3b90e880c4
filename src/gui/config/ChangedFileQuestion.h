#pragma once

#include <QObject>

class KestroSession;
class QWidget;

// Asks before a save overwrites a configuration file that another program (another laptop on
// a shared folder) changed since this one read it. Not modal to the event loop: the answer
// arrives by signal, and Yes saves after all.
class ChangedFileQuestion : public QObject {
    Q_OBJECT
public:
    ChangedFileQuestion(KestroSession &session, QWidget &window);

private:
    void ask(const QString &path);

    KestroSession &m_session;
    QWidget &m_window;
};
