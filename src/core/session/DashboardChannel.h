#pragma once

#include "dashboard/Dashboard.h"
#include "dashboard/GeneralPageValues.h"
#include "dashboard/KestroMSG_Class.h"

#include <QObject>

class EcuChannel;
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

    // What the General tab shows for the last decoded reply.
    GeneralPageValues generalValues() const;
    GeneralPageValues::Options &pageOptions() { return m_pageOptions; }
    // Inject_Num changed (also tells the live data decoder which cylinders to read).
    void setCylinders(int injectNum, bool dualInjection, bool haveConfiguration);

signals:
    // After the dashboard took a decoded reply: the views refresh now.
    void liveDataShown();

private:
    void onDecoded();
    void wireEngine();
    void wireStatusTexts();

    EcuChannel &m_ecu;
    KestroMSG_Class m_messages;
    Dashboard m_dashboard;
    GeneralPageValues::Options m_pageOptions;
    TextLookup m_tr = keyAsText;
};
