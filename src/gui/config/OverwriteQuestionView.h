#pragma once

#include <QObject>

class KestroSession;
class OverwriteQuestion;
class TForm_KestroGAS;

// The overwrite question of the configuration file: a warning with Yes and No over the main
// window, and after No the Save dialog for another name. Never blocks: the answers go to the
// session's question, which lets the waiting save or Start go on.
class OverwriteQuestionView : public QObject {
    Q_OBJECT
public:
    OverwriteQuestionView(KestroSession &session, TForm_KestroGAS &window);

private:
    void ask(const QString &path);
    void chooseOtherName();

    KestroSession &m_session;
    TForm_KestroGAS &m_window;
    OverwriteQuestion &m_question;
};
