#pragma once

#include <QObject>
#include <QString>

class KestroSession;
class TForm_KestroGAS;
class TForm_PSW;

// The access password on the main window: the password window opened by the connection or by
// Button_CFG_Car_Password, and the lock (other tabs and the step-by-step button disabled, the
// General tab shown).
class PasswordLockView : public QObject {
    Q_OBJECT
public:
    PasswordLockView(KestroSession &session, TForm_KestroGAS &window, QObject *parent = nullptr);

    TForm_PSW *form() const { return m_form; }
    void applyLock();

signals:
    // The password window closed: the caption shows the installer's name it holds.
    void windowClosed();

private:
    KestroSession &m_session;
    TForm_KestroGAS &m_window;
    TForm_PSW *m_form = nullptr;
};
