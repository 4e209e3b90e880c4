#pragma once

#include "shell/TabPage.h"

// The Calibration tab sheet; its part adds the controls here.
class CalibrationTab : public TabPage {
    Q_OBJECT
public:
    explicit CalibrationTab(KestroSession &session, QWidget *parent = nullptr);
};
