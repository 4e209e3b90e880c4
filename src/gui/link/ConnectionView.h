#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class EcuConnection;
class QLabel;
class QWidget;

// Makes the main window's connection controls follow the connection: Panel_ConnectStatus,
// Panel_ConnectStatus_PerCent, Button_Select_ComPort, Button_Step_by_Step and the window's
// enabled state (a version refusal disables it). Controls are found by objectName, so a
// window that lacks one simply does without.
class ConnectionView : public QObject {
    Q_OBJECT
public:
    ConnectionView(QWidget &window, EcuConnection &connection, QObject *parent = nullptr);

    void refresh();
    // While this holds (a side window that disables the main window is open), the window
    // stays disabled whatever the connection says.
    void setHold(std::function<bool()> held) { m_held = std::move(held); }

private:
    QWidget &m_window;
    EcuConnection &m_connection;
    QPointer<QLabel> m_status;
    QPointer<QLabel> m_percent;
    QPointer<QWidget> m_selectPort;
    QPointer<QWidget> m_stepByStep;
    std::function<bool()> m_held;
};
