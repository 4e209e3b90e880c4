#pragma once

#include "scope/TestDriveModel.h"

#include <QTimer>
#include <QWidget>

class KestroSession;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

// The test drive window: a speed or engine-speed range, the coupling of engine speed to road
// speed and the acceleration time. Stays on top of the main window; follows the live engine
// speed while shown.
class Form_TG_Drive : public QWidget {
    Q_OBJECT
public:
    explicit Form_TG_Drive(KestroSession &session, QWidget *parent = nullptr);

    TestDriveModel &model() { return m_model; }
    // Shows the window centred on its parent.
    void showCentred();

    QTimer Timer_TG_Drive;

protected:
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QSpinBox *spin(const char *name, int min, int max, int step, const QRect &geometry);
    QLabel *label(const char *name, const QString &caption, const QRect &geometry);
    void applyTexts();
    void showModel();

    KestroSession &m_session;
    TestDriveModel m_model;
    bool m_showing = false;
    QRadioButton *RadioButton_Drive_Speed = nullptr;
    QRadioButton *RadioButton_Drive_RPM = nullptr;
    QSpinBox *SpinEdit_Drive_Speed_From = nullptr;
    QSpinBox *SpinEdit_Drive_Speed_To = nullptr;
    QSpinBox *SpinEdit_Drive_RPM_From = nullptr;
    QSpinBox *SpinEdit_Drive_RPM_To = nullptr;
    QPushButton *Button_Drive_Set = nullptr;
    QFrame *Panel_Drive_Time = nullptr;
    QLabel *Label_Drive_Time = nullptr;
    QLabel *Label_Drive_Current_Time = nullptr;
    QLabel *Label_Drive_RPM_Current = nullptr;
    QLabel *Label_Drive_Speed = nullptr;
    QLabel *Label_Drive_RPM = nullptr;
    QList<QLabel *> m_arrows;
};
