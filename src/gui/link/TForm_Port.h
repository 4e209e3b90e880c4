#pragma once

#include <QWidget>

#include <functional>

class PortSearch;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QProgressBar;

// The port search window: the listed ports, the candidate being tried, and the wait picture
// while no serial port exists. It shows the state of PortSearch and forwards its closing.
class TForm_Port : public QWidget {
    Q_OBJECT
public:
    using TextLookup = std::function<QString(const QString &key)>;

    explicit TForm_Port(PortSearch &search, QWidget *parent = nullptr);

    void setTextLookup(TextLookup lookup);
    // Redraws from the search's state.
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void applyTexts();
    void drawWaitWheel();

    PortSearch &m_search;
    TextLookup m_text;
    QLabel *m_quantityLabel = nullptr;
    QLabel *m_quantity = nullptr;
    QPlainTextEdit *m_ports = nullptr;
    QFrame *m_portPanel = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_number = nullptr;
    QProgressBar *m_progress = nullptr;
    QFrame *m_searchPanel = nullptr;
    QLabel *m_wait = nullptr;
    QLabel *m_searchLabel = nullptr;
};
