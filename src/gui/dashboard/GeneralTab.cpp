/*
 * Names its sheet for TabPage and builds no controls itself.
 */
#include "GeneralTab.h"

GeneralTab::GeneralTab(KestroSession &session, QWidget *parent)
    : TabPage(session, QStringLiteral("TabSheet_General"), parent) {}
