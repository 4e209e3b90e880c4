/*
 * Declares the tab as a set of pointers to its controls, which the constructor fills through the
 * build methods before it connects and shows them. Settings are read and written through the
 * session, so the tab holds no copy of them.
 */
#pragma once

#include "shell/TabPage.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The Settings tab: port, reply delay, file and display options, Default / Load / Save.
class SettingsTab : public TabPage {
    Q_OBJECT
public:
    // Background of the reply delay while the settings report it as changed.
    static inline const QColor changedColour{255, 176, 176};
    // Constant background of the port name field.
    static inline const QColor fixedChoiceColour{149, 255, 149};

    explicit SettingsTab(KestroSession &session, QWidget *parent = nullptr);

    // Copies the settings to the controls.
    void showSettings();

signals:
    // A settings file could not be written or read.
    void settingsError(const QString &message);

private:
    // Needs a parent that already has a layout.
    QCheckBox *addCheckBox(QWidget *parent, const char *name);
    void buildPortGroup();
    void buildDelayGroup();
    void buildOptionGroup();
    void buildAveragingGroup();
    void buildButtons();
    void connectControls();
    void applyCaptions();
    void colourReplyDelay();
    void onDefault();
    void onLoad();
    void onSave();

    // Qt parents own all these widgets, so there is nothing to delete here.
    QGroupBox *portGroup_ = nullptr;
    QGroupBox *delayGroup_ = nullptr;
    QGroupBox *optionGroup_ = nullptr;
    QGroupBox *averagingGroup_ = nullptr;
    QLineEdit *Edit_Port_Name = nullptr;
    QCheckBox *CheckBox_Search_Port = nullptr;
    QCheckBox *CheckBox_Simulator_ON = nullptr;
    QSpinBox *UpDown_Reply_Delay = nullptr;
    // The line edit inside UpDown_Reply_Delay, owned by that spin box.
    QLineEdit *Edit_Reply_Delay = nullptr;
    // Kept hidden, yet bound to its setting.
    QSpinBox *UpDown_INI_Delay_Compensation = nullptr;
    QCheckBox *CheckBox_SaveLoadData = nullptr;
    QCheckBox *CheckBox_Transmit_Now = nullptr;
    QCheckBox *CheckBox_Form_Style = nullptr;
    QCheckBox *CheckBox_Show_Hint = nullptr;
    QCheckBox *CheckBox_checkPassword = nullptr;
    QCheckBox *CheckBox_GEN_Averaging = nullptr;
    QSpinBox *UpDown_GEN_Averaging = nullptr;
    QCheckBox *CheckBox_GEN_Press_Averange = nullptr;
    QCheckBox *CheckBox_CLB_Grid = nullptr;
    QPushButton *Button_INI_Default = nullptr;
    QPushButton *Button_INI_Load = nullptr;
    QPushButton *Button_INI_Save = nullptr;
};
