#pragma once

#include <QLabel>

// A sunken status panel of the main window; reports a mouse press (the connection panel opens
// the firmware loader).
class StatusPanel : public QLabel {
    Q_OBJECT
public:
    StatusPanel(const QString &objectName, const QString &caption, QWidget *parent = nullptr);

signals:
    void pressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
