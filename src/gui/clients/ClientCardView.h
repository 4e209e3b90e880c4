#pragma once

#include <QObject>
#include <QPointer>

class KestroSession;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QWidget;
class TForm_DTB;
class TForm_KestroGAS;

// The client card of the Configuration tab: the Find, Again, New and Archive buttons with the
// find editor (shown with the car, owner and comments sections), the car number's label, the
// search's blue labels, the client fields disabled while the car number is empty, and Enter /
// Up / Down moving between the client editors. The rules live in ClientSearch and
// ConfigFileService; this class builds the controls and follows them.
class ClientCardView : public QObject {
    Q_OBJECT
public:
    ClientCardView(KestroSession &session, TForm_KestroGAS &window, TForm_DTB &clientsWindow);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildBar(QWidget *tab);
    void buildCarNumberLabel(QWidget *page);
    void buildInjectorsLabel(QWidget *tab);
    QPushButton *button(QWidget *parent, const char *name, const char *caption);
    void showSection();
    void showFindState();
    void showHighlight();
    void enableClientFields();
    bool moveFocus(QWidget *from, int key);
    void focusEditor(const QString &name);

    KestroSession &m_session;
    TForm_KestroGAS &m_window;
    TForm_DTB &m_clientsWindow;
    QWidget *m_bar = nullptr;
    QStackedWidget *m_sections = nullptr;
    QPushButton *m_find = nullptr;
    QLineEdit *m_findText = nullptr;
    QPushButton *m_again = nullptr;
    QPushButton *m_new = nullptr;
    QPushButton *m_archive = nullptr;
};
