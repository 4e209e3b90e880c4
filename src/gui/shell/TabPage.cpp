#include "TabPage.h"

TabPage::TabPage(KestroSession &session, const QString &objectName, QWidget *parent)
    : QWidget(parent)
    , session_(session) {
    setObjectName(objectName);
}

bool TabPage::pageKeyPressed(QKeyEvent *) {
    return false;
}

bool TabPage::pageKeyReleased(QKeyEvent *) {
    return false;
}
