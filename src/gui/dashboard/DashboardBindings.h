#pragma once

#include "dashboard/TextLookup.h"

#include <QColor>
#include <QList>

class Dashboard;
class ForceGasButtons;
class KestroMSG_Class;
class QAbstractButton;
class QWidget;

// Ties controls that live on the main window to the dashboard's state: the widgets show the
// state and forward presses, the rules stay in core.
class DashboardBindings {
public:
    // Button_Gas_Fors1 .. 8 (checkable) and Button_Gas_Fors_All.
    static void bindForceGas(ForceGasButtons &forceGas, const QList<QAbstractButton *> &buttons,
                             QAbstractButton *all);
    // Panel_WorkMode (any widget with a "text" property) and Button_WorkMode.
    static void bindWorkMode(Dashboard &dashboard, QWidget *panel, QAbstractButton *button,
                             TextLookup tr = keyAsText);
    // Panel_ErrorStatus.
    static void bindErrorStatus(KestroMSG_Class &messages, QWidget *panel);

    // Colours a panel's background and text.
    static void paint(QWidget *panel, const QColor &background, const QColor &text);
};
