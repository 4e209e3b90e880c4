#pragma once

#include <QWidget>

class QToolButton;

// A pair of small arrow buttons that step a value up or down (the value itself lives in core).
// The buttons are named after the control with "_Up" and "_Down".
class UpDownButtons : public QWidget {
    Q_OBJECT
public:
    UpDownButtons(const QString &objectName, QWidget *parent = nullptr);

    QToolButton *up() const { return m_up; }
    QToolButton *down() const { return m_down; }

signals:
    // +1 for up, -1 for down.
    void stepped(int direction);

private:
    QToolButton *m_up;
    QToolButton *m_down;
};
