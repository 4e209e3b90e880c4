#pragma once

#include "shell/TabPage.h"

// The Configuration tab sheet; its part adds the controls here.
class ConfigurationTab : public TabPage {
    Q_OBJECT
public:
    explicit ConfigurationTab(KestroSession &session, QWidget *parent = nullptr);
};
