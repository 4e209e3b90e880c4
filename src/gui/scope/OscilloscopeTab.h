#pragma once

#include "shell/TabPage.h"

// The Oscilloscope tab sheet; its part adds the controls here.
class OscilloscopeTab : public TabPage {
    Q_OBJECT
public:
    explicit OscilloscopeTab(KestroSession &session, QWidget *parent = nullptr);
};
