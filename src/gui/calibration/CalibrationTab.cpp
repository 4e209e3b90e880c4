#include "CalibrationTab.h"

CalibrationTab::CalibrationTab(KestroSession &session, QWidget *parent)
    : TabPage(session, QStringLiteral("TabSheet_Calibration"), parent) {}
