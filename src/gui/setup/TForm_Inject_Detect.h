#pragma once

#include "SetupTexts.h"
#include "setup/InjectionDetection.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class SpokeWheel;

// The detection window Form_Inject_Detect: the wait picture, the countdown and the three
// result panels over the InjectionDetection state. Its owner (the main window or the
// installation wizard) is given when it opens: the window is centred on it.
class TForm_Inject_Detect : public QWidget {
    Q_OBJECT
public:
    TForm_Inject_Detect(InjectionDetection &detection, SetupText text);

    // Opens the window centred on owner and starts the detection.
    void openFor(InjectionDetection::Owner owner, QWidget *ownerWindow);
    void refresh();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    InjectionDetection &m_detection;
    SetupText m_text;
    QPointer<QWidget> m_owner;
    SpokeWheel *m_wait = nullptr;
    QLabel *m_countdown = nullptr;
    QLabel *m_panels[InjectionDetection::PanelCount]{};
};
