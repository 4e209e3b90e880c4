/*
 * Links the main window's button to the wizard's core object and lets that object's signals decide
 * what is on screen. A click makes sure the wizard window exists and then opens the core object;
 * the window appears only when opened comes back. While the wizard is open the main window is
 * disabled, and on closing the connection decides whether it is enabled again. A request to run
 * the calibration closes the wizard first, then goes on in the main window.
 */
#include "setup/StepByStepView.h"

#include "config/Configuration_Class.h"
#include "link/EcuConnection.h"
#include "session/ConfigChannel.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "session/SetupChannel.h"
#include "setup/StepByStep.h"
#include "setup/TForm_SBS.h"
#include "shell/TForm_KestroGAS.h"

#include <QPushButton>

StepByStepView::StepByStepView(KestroSession &session, TForm_KestroGAS &window,
                               SetupWindows &setupWindows)
    : QObject(&window)
    , m_session(session)
    , m_window(window)
    , m_setupWindows(setupWindows) {
    if (window.Button_Step_by_Step)
        connect(window.Button_Step_by_Step, &QPushButton::clicked, this, &StepByStepView::open);
    StepByStep &wizard = session.setup().wizard();
    connect(&wizard, &StepByStep::opened, this, &StepByStepView::onOpened);
    connect(&wizard, &StepByStep::closed, this, &StepByStepView::onClosed);
}

StepByStepView::~StepByStepView() {
    // The window goes before the session's wizard it watches.
    m_form.reset();
}

void StepByStepView::open() {
    // Built once and kept, so runRequested is connected a single time. It must exist before the
    // wizard opens, because onOpened() shows nothing without it.
    if (!m_form) {
        m_form = std::make_unique<TForm_SBS>(m_session, m_setupWindows, &m_window);
        connect(m_form.get(), &TForm_SBS::runRequested, this, &StepByStepView::runAutoCalibration);
    }
    m_session.setup().wizard().open();
}

void StepByStepView::onOpened() {
    m_window.setEnabled(false);
    if (!m_form)
        return;
    m_form->applyTexts();
    m_form->show();
    m_form->raise();
    m_form->activateWindow();
}

void StepByStepView::onClosed() {
    m_window.setEnabled(m_session.ecu().connection().mainWindowEnabled());
    if (m_form && m_form->isVisible())
        m_form->hide();
}

void StepByStepView::runAutoCalibration() {
    const bool start = !m_session.config().record().MonoInject;
    m_session.setup().wizard().close();
    m_window.selectPage(AutoCalibrationPage);
    auto *startStop = m_window.findChild<QPushButton *>(QStringLiteral("Button_ACB_StartStop"));
    // A click toggles a checkable button, so one that is already down is left alone: clicking it
    // would release it.
    if (start && startStop && startStop->isEnabled() && !startStop->isChecked())
        startStop->click();
}
