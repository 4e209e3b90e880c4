#pragma once

#include <QObject>

class KestroSession;
class TForm_KestroGAS;
class UnsentCloseGuard;

// The question of the main window's close while edits wait to be written: "Write now",
// "Close anyway" or "Cancel". It never blocks: the box opens window-modal and its answer goes
// to the session's close guard, which closes the window when that is safe.
class UnsentCloseQuestion : public QObject {
    Q_OBJECT
public:
    UnsentCloseQuestion(KestroSession &session, TForm_KestroGAS &window);

private:
    void ask(int unsentCount);
    void showFailure(const QString &textKey);

    KestroSession &m_session;
    TForm_KestroGAS &m_window;
    UnsentCloseGuard &m_guard;
};
