#pragma once

#include "SetupTexts.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class RpmScaler;
class SpokeWheel;

// The scaler window Form_RPM_Scaler: speed, prescaler and threshold panels, the comment line
// and Start/Stop over the RpmScaler state. The owner it is centred on is a parameter (the main
// window or the installation wizard).
class TForm_RPM_Scaler : public QWidget {
    Q_OBJECT
public:
    TForm_RPM_Scaler(RpmScaler &scaler, SetupText text, QWidget *owner);

    void setOwner(QWidget *owner) { m_owner = owner; }
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    QLabel *valuePanel(const char *panel, const char *caption, const char *fallback,
                       const char *value);

    RpmScaler &m_scaler;
    SetupText m_text;
    QPointer<QWidget> m_owner;
    QLabel *m_rpm = nullptr;
    QLabel *m_divider = nullptr;
    QLabel *m_sensitiv = nullptr;
    QLabel *m_comment = nullptr;
    QPushButton *m_startStop = nullptr;
    SpokeWheel *m_wait = nullptr;
};
