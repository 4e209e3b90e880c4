#pragma once

#include "shell/TabPage.h"

// The General tab sheet; its part adds the controls here.
class GeneralTab : public TabPage {
    Q_OBJECT
public:
    explicit GeneralTab(KestroSession &session, QWidget *parent = nullptr);
};
