#pragma once

#include "compare/CompareWindow.h"

#include <QObject>
#include <QPointer>

class KestroSession;
class QWidget;

// Opens the compare window when the session asks for it: created at the first request, kept
// (with its sides) until the main window goes.
class CompareWindowHost : public QObject {
    Q_OBJECT
public:
    CompareWindowHost(KestroSession &session, QWidget &mainWindow);

    CompareWindow *window() const { return m_window; }

private:
    void open(bool calibration, const QString &leftFile);

    KestroSession &m_session;
    QWidget &m_main;
    QPointer<CompareWindow> m_window;
};
