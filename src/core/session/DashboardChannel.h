#pragma once

#include "dashboard/Dashboard.h"
#include "dashboard/GeneralPageValues.h"
#include "dashboard/IndicatorWindows.h"
#include "dashboard/KestroMSG_Class.h"

#include <QObject>

class ConfigModel;
class EcuChannel;
class Settings_Class;
class Language;

// The status message list and the dashboard, wired to the ECU channel: every decoded live
// data reply updates them, their requests go to the script engine and the command set.
class DashboardChannel : public QObject {
    Q_OBJECT
public:
    explicit DashboardChannel(EcuChannel &ecu, QObject *parent = nullptr);

    void wireTexts(const Language &language);

    KestroMSG_Class &statusMessages() { return m_messages; }
    Dashboard &dashboard() { return m_dashboard; }
    // The detachable value windows: which are open, where, and what they show.
    IndicatorWindows &indicators() { return m_indicators; }

    // What the General tab shows for the last decoded reply.
    GeneralPageValues generalValues() const;
    GeneralPageValues::Options &pageOptions() { return m_pageOptions; }
    // From now on the page follows the configuration (cylinders, dual injection, yellow
    // wire, lambda sensor) and the AUX1 sensor state of the settings.
    void followConfiguration(ConfigModel &model);
    void followSettings(Settings_Class &settings);
    int cylinders() const { return m_cylinders; }
    // Averaging the injection times makes no sense while petrol passes first.
    bool averagingAllowed() const { return m_averagingAllowed; }

signals:
    // After the dashboard took a decoded reply: the views refresh now.
    void liveDataShown();
    // Inject_Num changed: the injector rows are laid out again.
    void cylindersChanged(int cylinders);
    // Lambda_ON changed: the lambda panels are shown or hidden.
    void lambdaOnChanged(bool on);
    void averagingAllowedChanged(bool allowed);

private:
    void onDecoded();
    void wireEngine();
    void wireStatusTexts();
    void wireIndicators();
    // Script action 196: the windows open at the last exit come back once live data flows.
    void reopenIndicators();

    EcuChannel &m_ecu;
    KestroMSG_Class m_messages;
    Dashboard m_dashboard;
    IndicatorWindows m_indicators;
    Settings_Class *m_settings = nullptr;
    GeneralPageValues::Options m_pageOptions;
    TextLookup m_tr = keyAsText;
    int m_cylinders = 4;
    bool m_averagingAllowed = true;
    QString m_lambdaType; // the sensor type the lambda histories were started with
};
