#pragma once

#include <QObject>

class KestroSession;
class TForm_KestroGAS;

// The main window's caption (Title_Text, version and date, and the installer's name from the
// ECU's password block) and its task-bar title (Title_Text and the version, the text a task
// bar shows for the window). Rebuilt at the first showing, after a language or English-menu
// change, a settings load and whenever the password window closes or the password block
// changes.
class MainCaption : public QObject {
    Q_OBJECT
public:
    MainCaption(KestroSession &session, TForm_KestroGAS &window, QObject *parent = nullptr);

    void rebuild();

private:
    KestroSession &m_session;
    TForm_KestroGAS &m_window;
};
