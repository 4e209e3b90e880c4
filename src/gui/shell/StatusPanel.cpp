#include "StatusPanel.h"

#include <QMouseEvent>

StatusPanel::StatusPanel(const QString &objectName, const QString &caption, QWidget *parent)
    : QLabel(caption, parent) {
    setObjectName(objectName);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    setMinimumHeight(22);
}

void StatusPanel::mousePressEvent(QMouseEvent *event) {
    QLabel::mousePressEvent(event);
    emit pressed();
}
