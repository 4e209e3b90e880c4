#pragma once

#include "shell/TabPage.h"

// The Errors tab sheet; its part adds the controls here.
class ErrorsTab : public TabPage {
    Q_OBJECT
public:
    explicit ErrorsTab(KestroSession &session, QWidget *parent = nullptr);
};
