#pragma once

#include "SetupTexts.h"

#include <QPointer>
#include <QWidget>

class LevelUpDown;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class RpmDiagnostics;
class ConfigModel;
class Settings_Class;
class SpokeWheel;
class SweepGraph;

// The RPM diagnostics window Form_RPM: live speed, threshold and prescaler, the sweep's time
// per level, Start/Stop of the Level_Sweep and its graph, over the RpmDiagnostics state.
class TForm_RPM : public QWidget {
    Q_OBJECT
public:
    TForm_RPM(RpmDiagnostics &diagnostics, const ConfigModel &model, Settings_Class &settings,
              SetupText text, QWidget *owner);

    void setOwner(QWidget *owner) { m_owner = owner; }
    void refresh();

signals:
    void closed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void build();
    void applyTexts();

    RpmDiagnostics &m_diagnostics;
    const ConfigModel &m_model;
    Settings_Class &m_settings;
    SetupText m_text;
    QPointer<QWidget> m_owner;
    bool m_filling = false;
    SweepGraph *m_graph = nullptr;
    QLabel *m_current = nullptr;
    QLineEdit *m_sensitivEdit = nullptr;
    LevelUpDown *m_sensitiv = nullptr;
    QComboBox *m_source = nullptr;
    QLineEdit *m_timerEdit = nullptr;
    QSpinBox *m_timer = nullptr;
    QPushButton *m_startStop = nullptr;
    SpokeWheel *m_wait = nullptr;
    QList<QWidget *> m_controls; // disabled while the sweep runs
};
