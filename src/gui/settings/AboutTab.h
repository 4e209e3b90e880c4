#pragma once

#include "shell/TabPage.h"

// The About tab: program data and the list of hot keys; branding adds the firm boxes here.
class AboutTab : public TabPage {
    Q_OBJECT
public:
    explicit AboutTab(KestroSession &session, QWidget *parent = nullptr);
};
