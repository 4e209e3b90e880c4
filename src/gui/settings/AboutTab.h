#pragma once

#include "shell/TabPage.h"

#include <array>

class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The About tab: the connected ECU's firmware and run hours, the support and firm boxes of the
// distributor (or of the built-in edition), the hot keys, and the buttons for the
// installation diagram, the help file and the firmware loader.
class AboutTab : public TabPage {
    Q_OBJECT
public:
    static constexpr QSize TechnicBoxSize{360, 64};
    static constexpr QSize FirmBoxSize{360, 118};

    explicit AboutTab(KestroSession &session, QWidget *parent = nullptr);

    // Button_About_Diagram and hot key "I": the model's picture for the language, else the
    // English one, else a picture the user picks.
    void openDiagram();
    // Support and firm boxes from the settings (after every settings load).
    void layOutBoxes();
    // Texts that depend on the language or the ECU model.
    void applyTexts();

signals:
    // A document to open with the system's "open" action.
    void documentRequested(const QString &path);
    // Help (H): the help file of this page.
    void helpRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildProgramGroup();
    QWidget *buildTechnicBox();
    QWidget *buildFirmBox();
    QWidget *buildHotKeys();
    QWidget *buildButtons();
    QLineEdit *addEdit(QWidget *parent, const char *name);
    void showEcuData();
    QString modelName() const;

    QGroupBox *GroupBox_About_Program = nullptr;
    QLineEdit *Edit_About_Ver = nullptr;
    QLineEdit *Edit_About_Date = nullptr;
    QLineEdit *Edit_About_Work_Gas = nullptr;
    QLineEdit *Edit_About_Work_Petrol = nullptr;
    QGroupBox *GroupBox_About_Technic = nullptr;
    QLabel *Label_About_Technic = nullptr;
    QGroupBox *GroupBox_About_KestroAddress = nullptr;
    QLabel *Label_About_Text = nullptr;
    std::array<QLabel *, 4> firmLines_{};
    QLabel *Label_About_Letter_T = nullptr;
    QLabel *Label_About_Letter_R = nullptr;
    QPushButton *Button_About_Diagram = nullptr;
    QPushButton *Button_About_Help = nullptr;
    QFileDialog *diagramDialog_ = nullptr;
    QString shownModel_;
};
