#pragma once

#include <QWidget>

#include <array>

class ClientsWindow;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTreeView;

// The clients window: every configuration file of the folder with its client texts, sorted
// by a click on a column header; the selected row's comments below; Load makes the selected
// file the current one. Looks at the folder again on every activation and follows the
// database while shown. A thin view over ClientsWindow.
class TForm_DTB : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize ClientSize{780, 465};
    // Placed at the main window's left edge, this far below its top edge.
    static constexpr int BelowMainTop = 55;
    static constexpr std::array<int, 9> ColumnWidths{90, 100, 60, 85, 85, 140, 80, 138, 0};

    TForm_DTB(ClientsWindow &state, QWidget *mainWindow);

    // Button_DTB_Load, or a double click on a row.
    void Button_DTB_LoadClick();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void build();
    void place();
    void showState();
    void showComments();

    ClientsWindow &m_state;
    QWidget *m_main;
    QTreeView *m_list = nullptr;
    QLabel *m_commentsLabel = nullptr;
    QPlainTextEdit *m_comments = nullptr;
    QPushButton *m_load = nullptr;
    QLabel *m_status = nullptr;
    QProgressBar *m_progress = nullptr;
    // File names of the current and the selected row, kept over a new look at the folder.
    QString m_current;
    QString m_selected;
};
