#pragma once

#include "shell/TabPage.h"

#include <QList>
#include <QPointer>

class ConfigEditorBinder;
class ConfigGroupsView;
class ConfigLiveView;
class RcTablePanel;
class CorrectionTablesPanel;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStackedWidget;

// The Configuration tab sheet: the list of sections, one section's group at a time, the help
// line, and Receive / Transmit / Default. The Save/Load row (ConfigFileCommands) sits above.
class ConfigurationTab : public TabPage {
    Q_OBJECT
public:
    static constexpr int SectionCount = 16;

    explicit ConfigurationTab(KestroSession &session, QWidget *parent = nullptr);

    ConfigEditorBinder &editors() const { return *m_binder; }
    ConfigGroupsView &groups() const { return *m_groups; }
    RcTablePanel &rcTable() const { return *m_rc; }
    CorrectionTablesPanel *correctionTables() const { return m_correction; }
    bool blocksHotKeys() const override;
    int currentSection() const { return m_section; }
    // Select_Section(k), k in 1..16.
    void Select_Section(int section);

    // Up and Down move in the section list.
    bool pageKeyPressed(QKeyEvent *event) override;

    void Button_CFG_ReceivClick();
    void Button_CFG_TransmittClick();
    void Button_CFG_DefaultClick();

    // Show_Help: highlights the caption label and shows its hint in the help line.
    void Show_Help(QLabel *label);
    // Show_Help_Text: no label highlighted; the text of the hint key in the help line.
    void Show_Help_Text(const QString &hintKey);
    // The help line shows the section list's own help again.
    void showListHelp();
    QString helpKey() const { return m_helpKey; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildSections();
    // A command button captioned by the language text textKey (caption when none).
    QPushButton *commandButton(const char *name, const QString &textKey, const QString &caption);
    bool ecuConnected() const;
    void showTransferStatus();
    void showUnsent();
    void watchHelp();
    void showHelpLine();

    QListWidget *m_list = nullptr;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_help = nullptr;
    QLabel *m_transfer = nullptr; // status text of Receive / Transmit
    QProgressBar *m_progress = nullptr;
    QLabel *m_unsent = nullptr; // "3 changes not written"
    ConfigEditorBinder *m_binder = nullptr;
    ConfigGroupsView *m_groups = nullptr;
    RcTablePanel *m_rc = nullptr;
    ConfigLiveView *m_live = nullptr;
    CorrectionTablesPanel *m_correction = nullptr; // sections 11..13
    QList<QWidget *> m_pages;                      // by section - 1
    int m_section = 1;
    QString m_helpKey;              // shown in the help line, looked up again on a language change
    QPointer<QLabel> m_highlighted; // the caption label painted amber
};
