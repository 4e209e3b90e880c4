#include "AutoCalibrationTab.h"

AutoCalibrationTab::AutoCalibrationTab(KestroSession &session, QWidget *parent)
    : TabPage(session, QStringLiteral("TabSheet_AutoCalibration"), parent) {}
