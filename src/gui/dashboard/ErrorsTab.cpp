#include "ErrorsTab.h"

ErrorsTab::ErrorsTab(KestroSession &session, QWidget *parent)
    : TabPage(session, QStringLiteral("TabSheet_Errors"), parent) {}
