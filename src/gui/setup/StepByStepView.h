#pragma once

#include <QObject>

#include <memory>

class KestroSession;
class SetupWindows;
class TForm_KestroGAS;
class TForm_SBS;

// The main window's Button_Step_by_Step and the wizard window it opens: created when first
// opened, shown while the wizard's core object is open. The main window is disabled while the
// wizard is open and enabled again however it closes. "Run autocalibration" shows the
// AutoCalibration tab and starts the run there unless the car has mono injection.
class StepByStepView : public QObject {
    Q_OBJECT
public:
    static constexpr int AutoCalibrationPage = 4;

    StepByStepView(KestroSession &session, TForm_KestroGAS &window, SetupWindows &setupWindows);
    ~StepByStepView() override;

    TForm_SBS *wizardWindow() const { return m_form.get(); }
    void open();

private:
    void onOpened();
    void onClosed();
    void runAutoCalibration();

    KestroSession &m_session;
    TForm_KestroGAS &m_window;
    SetupWindows &m_setupWindows;
    std::unique_ptr<TForm_SBS> m_form;
};
