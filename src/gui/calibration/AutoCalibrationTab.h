/*
 * Declares a tab page that works on an AutoCalibrationChannel it refers to and an AcbScriptEditor
 * it holds itself. The widgets are raw pointers that start null, so a method that uses one depends
 * on that widget having been created first. Apart from the channel, the editor and the widgets,
 * the state is one step number and two flags. Overriding showEvent gives the page control whenever
 * Qt shows it, not just when it is built.
 */
#pragma once

#include "autocal/AcbScriptEditor.h"
#include "shell/TabPage.h"

#include <array>

// Forward declarations are enough for types used here through pointers and references;
// AcbScriptEditor is a member by value, so its full header is included.
class AcbRunPicture;
class AutoCalibrationChannel;
class LambdaPicture;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

// The AutoCalibration tab: Start / Stop, the script choice and its editor, the step timing,
// the live panels, the prompt, the progress and the picture of the run.
class AutoCalibrationTab : public TabPage {
    Q_OBJECT
public:
    explicit AutoCalibrationTab(KestroSession &session, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    static constexpr int LambdaPictureHeight = 60;

    void build();
    void buildEditor(QFrame *panel);
    void buildLambdaPicture(QBoxLayout *layout);
    void wire();
    void onStartStop(bool down);
    void onScriptToggled(bool down);
    void onTypeChosen(int index);
    void onStepChosen(int step);
    void onStepValueChanged();
    void editorChanged();
    void showSettings();
    void showPrompt();
    void showProgress();
    void showLive();
    void showAverages();
    void showRunning(bool running);
    void showAvailable(bool available);
    QString text(const QString &key) const;

    // A reference is bound at construction and cannot be changed, so the channel has to outlive
    // the tab.
    AutoCalibrationChannel &m_channel;
    AcbScriptEditor m_editor;
    int m_selectedStep = 0;
    bool m_updating = false;
    bool m_liveStale = false;

    QPushButton *m_startStop = nullptr;
    QPushButton *m_script = nullptr;
    QComboBox *m_type = nullptr;
    QCheckBox *m_defaultClb = nullptr;
    QCheckBox *m_animate = nullptr;
    // The braces set all six pointers to null; without them the array would hold indeterminate
    // values. Valid indexes are 0 to 5, here and in m_stepLabels.
    std::array<QPushButton *, 6> m_stepButtons{};
    std::array<QLabel *, 6> m_stepLabels{};
    QSpinBox *m_pause = nullptr;
    QSpinBox *m_stabil = nullptr;
    QSpinBox *m_compar = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_load = nullptr;
    QFrame *m_editorPanel = nullptr;
    QFrame *m_infoPanel = nullptr;
    QLabel *m_info = nullptr;
    QLabel *m_scriptText = nullptr;
    QLineEdit *m_scriptEdit = nullptr;
    QLabel *m_scriptError = nullptr;
    QSpinBox *m_injector = nullptr;
    QPushButton *m_addSymbol = nullptr;
    QPushButton *m_addPlus = nullptr;
    QPushButton *m_clearSymbol = nullptr;
    QPushButton *m_clearAll = nullptr;
    QPushButton *m_default = nullptr;
    QLabel *m_prompt = nullptr;
    QProgressBar *m_gauge = nullptr;
    QLabel *m_process = nullptr;
    QLabel *m_rpm = nullptr;
    QLabel *m_gas = nullptr;
    QLabel *m_lambda = nullptr;
    LambdaPicture *m_lambdaPicture = nullptr;
    QLabel *m_petPet = nullptr;
    QLabel *m_petGas = nullptr;
    QLabel *m_monoPanel = nullptr;
    QWidget *m_procedure = nullptr;
    AcbRunPicture *m_picture = nullptr;
};
