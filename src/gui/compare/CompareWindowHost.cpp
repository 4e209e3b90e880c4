/*
 * Turns the session's request into one compare window, built late and then reused: a named file is
 * set against the ECU side, while an empty name brings back the window through reopen.
 */
#include "compare/CompareWindowHost.h"

#include "compare/CompareWindow.h"
#include "session/CompareChannel.h"
#include "session/KestroSession.h"

CompareWindowHost::CompareWindowHost(KestroSession &session, QWidget &mainWindow)
    : QObject(&mainWindow)
    , m_session(session)
    , m_main(mainWindow) {
    connect(&session.compare(), &CompareChannel::windowRequested, this, &CompareWindowHost::open);
}

void CompareWindowHost::open(bool calibration, const QString &leftFile) {
    // The QPointer goes null when Qt destroys the window, so a later request builds a new one.
    if (!m_window)
        m_window = new CompareWindow(m_session, &m_main);
    if (!leftFile.isEmpty())
        m_window->showSides(CompareWindow::fileSide(leftFile), CompareWindow::ecuSide());
    else
        m_window->reopen();
    m_window->showCalibration(calibration);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}
