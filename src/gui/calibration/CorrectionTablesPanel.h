#pragma once

#include "calibration/CorrectionTable.h"

#include <QWidget>

#include <array>

class CorrectionTables;
class Language;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;

// The correction tables on the Configuration tab: one grid at a time (section 11, 12 or 13),
// the value editor Edit_CFG_Factors with its range label, Clear and Default. Cells are edited
// through the editor: Enter commits a single cell, Up / Down step the whole selection by 0.01.
// The cell the engine works in is lime on gas and yellow otherwise.
class CorrectionTablesPanel : public QWidget {
    Q_OBJECT
public:
    using Kind = CorrectionTable::Kind;
    static constexpr int FirstSection = 11;

    CorrectionTablesPanel(CorrectionTables &tables, const Language &language,
                          QWidget *parent = nullptr);

    // Section 11, 12 or 13 of the Configuration tab's section list.
    void showSection(int section);
    Kind shownKind() const { return m_shown; }
    QTableView *grid(Kind kind) const { return m_grids[size_t(kind)]; }
    // A grid or the editor has the keyboard: the main window's key commands are off.
    bool Table_Edit_Active() const;

signals:
    // A grid was double-clicked: the indicator window of its live cell is wanted.
    void indicatorRequested(int n);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTableView *makeGrid(Kind kind, const char *name);
    QTableView *shownGrid() const { return grid(m_shown); }
    CorrectionTable &shownTable() const;
    void showSelectedText();
    void editorTextEdited(const QString &text);
    bool editorKey(QKeyEvent *event);
    void collapse();

    CorrectionTables &m_tables;
    QComboBox *m_chooser = nullptr;
    QStackedWidget *m_stack = nullptr;
    std::array<QTableView *, 3> m_grids{};
    QLineEdit *m_editor = nullptr;
    QLabel *m_range = nullptr;
    Kind m_shown = Kind::Cor_Factor;
};
