#include "ConfigurationTab.h"

ConfigurationTab::ConfigurationTab(KestroSession &session, QWidget *parent)
    : TabPage(session, QStringLiteral("TabSheet_Configuration"), parent) {}
