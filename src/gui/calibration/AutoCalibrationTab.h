#pragma once

#include "shell/TabPage.h"

// The AutoCalibration tab sheet; its part adds the controls here.
class AutoCalibrationTab : public TabPage {
    Q_OBJECT
public:
    explicit AutoCalibrationTab(KestroSession &session, QWidget *parent = nullptr);
};
