/*
 * Connects widgets to the dashboard's state objects in both directions. Each bind method connects
 * the state's change signal to a function that redraws the widgets from the current state, and
 * calls that function once so they start out right. Presses go the other way, as calls on the
 * state object, which reports back through its signal. The state objects are held by reference, so
 * they must live as long as the bindings are in use.
 */
#include "DashboardBindings.h"

#include "DashboardColours.h"
#include "ValuePanel.h"
#include "dashboard/Dashboard.h"
#include "dashboard/KestroMSG_Class.h"

#include <QAbstractButton>
#include <QPalette>
#include <QWidget>

namespace {
// Force-gas numbers start at 1 and list positions at 0, so number 1 is buttons.at(0). The "all"
// button may be null.
void showForceGas(const ForceGasButtons &forceGas, const QList<QAbstractButton *> &buttons,
                  QAbstractButton *all) {
    for (int k = 1; k <= buttons.size(); ++k) {
        QAbstractButton *button = buttons.at(k - 1);
        // Setting the checked state emits toggled; the blocker keeps a mere display update from
        // looking like a change to other listeners.
        const QSignalBlocker block(button);
        button->setChecked(forceGas.isDown(k));
        button->setEnabled(forceGas.isEnabled(k));
    }
    if (all) {
        const QSignalBlocker block(all);
        all->setChecked(forceGas.allDown());
        all->setEnabled(forceGas.allEnabled());
    }
}
} // namespace

void DashboardBindings::bindForceGas(ForceGasButtons &forceGas,
                                     const QList<QAbstractButton *> &buttons,
                                     QAbstractButton *all) {
    for (int k = 1; k <= buttons.size(); ++k) {
        QAbstractButton *button = buttons.at(k - 1);
        button->setCheckable(true);
        // Connected to clicked, not toggled: setChecked never emits clicked, so showing the state
        // can't feed back as a press. Each lambda keeps its own copy of k.
        QObject::connect(button, &QAbstractButton::clicked, &forceGas,
                         [&forceGas, k](bool down) { forceGas.press(k, down); });
    }
    if (all) {
        all->setCheckable(true);
        QObject::connect(all, &QAbstractButton::clicked, &forceGas,
                         [&forceGas](bool down) { forceGas.pressAll(down); });
    }
    // The connection needs a widget as context and ends with it: the first button, or "all" when
    // the list is empty. The other buttons must live as long as that one, since the lambda holds
    // plain pointers to them.
    QObject::connect(&forceGas, &ForceGasButtons::changed,
                     buttons.isEmpty() ? all : buttons.first(),
                     [&forceGas, buttons, all] { showForceGas(forceGas, buttons, all); });
    showForceGas(forceGas, buttons, all);
}

void DashboardBindings::bindWorkMode(Dashboard &dashboard, QWidget *panel, QAbstractButton *button,
                                     TextLookup tr) {
    const WorkModeDisplay &mode = dashboard.workMode();
    auto show = [&mode, panel, tr] {
        // Set by property name, so the panel can be a widget of whatever type offers "text".
        panel->setProperty("text", tr(mode.textKey()));
        paint(panel, DashboardColours::toColor(mode.colour()), Qt::black);
    };
    QObject::connect(&mode, &WorkModeDisplay::panelChanged, panel, show);
    show();
    if (button) {
        QObject::connect(button, &QAbstractButton::clicked, &dashboard,
                         &Dashboard::requestWorkModeChange);
    }
}

void DashboardBindings::bindErrorStatus(KestroMSG_Class &messages, QWidget *panel) {
    auto show = [&messages, panel] {
        panel->setProperty("text", messages.text());
        paint(panel, DashboardColours::toColor(messages.colour()), Qt::black);
        panel->setVisible(messages.isShown());
    };
    QObject::connect(&messages, &KestroMSG_Class::panelChanged, panel, show);
    show();
}

// A ValuePanel takes its colours through its own setters. Other widgets get them through the
// palette, in the window roles that labels use and the button roles that buttons use.
void DashboardBindings::paint(QWidget *panel, const QColor &background, const QColor &text) {
    if (auto *value = qobject_cast<ValuePanel *>(panel)) {
        value->setBackground(background);
        value->setTextColour(text);
        return;
    }
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::Button, background);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::ButtonText, text);
    // Called on every status change: an unchanged palette must not repaint the panel.
    if (palette != panel->palette())
        panel->setPalette(palette);
    panel->setAutoFillBackground(true);
}
