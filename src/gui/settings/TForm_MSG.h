#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class MessagePoster;
struct MessageView;
class QLabel;
class QPushButton;

// Form_MSG: the program's own message box. It shows what the message queue decides and hands
// every dismissal back to it; the queue's "end program" request closes the main window.
class TForm_MSG : public QWidget {
    Q_OBJECT
public:
    TForm_MSG(MessagePoster &messages, QWidget *mainWindow);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showMessage(const MessageView &view);
    void showCountdown(const QString &text, int spoke);
    void onClosed();
    void onProgramEnd();
    void clearMessage();
    void centreOnMainWindow();
    void lockMainWindow();

    MessagePoster &m_messages;
    QPointer<QWidget> m_mainWindow;
    QWidget *m_panelTxt = nullptr;
    QWidget *m_panelBtn = nullptr;
    QLabel *m_image = nullptr;
    QLabel *m_text = nullptr;
    QLabel *m_countdown = nullptr;
    QList<QPushButton *> m_buttons;
};
