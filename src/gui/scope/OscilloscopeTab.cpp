#include "OscilloscopeTab.h"

OscilloscopeTab::OscilloscopeTab(KestroSession &session, QWidget *parent)
    : TabPage(session, QStringLiteral("TabSheet_Oscilloscope"), parent) {}
