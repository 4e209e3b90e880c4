#pragma once

#include <QObject>

class KestroSession;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QTableWidget;
class QWidget;

// The remote-control table on the Configuration tab: Button_CFG_RC in the level sensor group
// (shown with rule .28 and the variant with the table) puts GroupBox_CFG_RC in its place,
// with the 128-row grid, Default, "Load CSV" and Close.
class RcTablePanel : public QObject {
    Q_OBJECT
public:
    RcTablePanel(KestroSession &session, QWidget &root, QObject *parent = nullptr);

    void showTable(bool on);
    bool tableShown() const { return m_shown; }
    // Loads a table file and shows what was skipped; the chooser calls this.
    void loadFile(const QString &path);
    // The live level count's row is marked.
    void markLevel(int levelCount);

private:
    void showValues();
    void chooseFile();

    KestroSession &m_session;
    QWidget *m_levelGroup = nullptr;
    QScrollArea *m_scroll = nullptr;
    QPushButton *m_button = nullptr;
    QGroupBox *m_group = nullptr;
    QTableWidget *m_grid = nullptr;
    QLabel *m_result = nullptr;
    bool m_shown = false;
    bool m_filling = false;
    int m_markedRow = -1;
};
