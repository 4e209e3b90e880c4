#pragma once

#include "setup/SetupPanelColour.h"
#include "setup/SetupParts.h"

#include <QObject>
#include <QString>

// The automatic search of the prescaler and the threshold of sensitivity (the scaler window's
// state): the search state the scaler's script actions (99 ... 109) and conditions
// (214 ... 218) work on, the panels' colours and texts, Start and Stop.
//
// The values in force at Start are kept until the finish has written a result: Stop, a failed
// search and a cable pulled in the middle all end with them back in the ECU.
class RpmScaler : public QObject {
    Q_OBJECT
public:
    struct ScalerSearch {
        int Best_Distance = 8000;
        int Best_Divider = 0;
        int Divider_Step = 0;
        int Level_Step = 0;
        int Lowest_Level = 2000;
        int Highest_Level = 0;
        int Saved_Level = 0;
    };

    enum Panel { PanelRpm, PanelScaler, PanelSensitiv, PanelComments, PanelCount };

    explicit RpmScaler(const SetupParts &parts, QObject *parent = nullptr);

    // Registers the scaler's actions, conditions, operation 28 and the threshold pass's
    // start with the script engine.
    void install();

    // The window.
    void show();
    void activate();
    void close();
    bool isOpen() const { return m_open; }
    // Button_RPM_StartStop: Start while connected and idle, Stop while searching.
    void startStop();
    bool startDown() const { return m_startDown; }
    bool searching() const { return m_searching; }
    bool Sensitivity_Enabled() const { return m_sensitivityEnabled; }
    bool waitVisible() const { return m_waitVisible; }

    // What the panels show.
    SetupPanelColour colour(Panel panel) const { return m_colours[panel]; }
    QString commentKey() const { return m_commentKey; }
    const ScalerSearch &search() const { return m_search; }
    const SetupParts &parts() const { return m_parts; }
    int resultDivider() const { return m_resultDivider; }
    int resultLevel() const { return m_resultLevel; }

    // The connection was lost: the window closes; a search in progress is cut off.
    void onConnectionLost();
    // After the configuration of a reconnected ECU was read: the Start values go back to the
    // same ECU when a search was cut off. True when they were requested.
    bool restoreAfterReconnect();

    // Script steps, public for tests that drive them one by one.
    void action(int code);
    bool condition(int code);
    void resetSearch();
    void startThresholdPass();

signals:
    void changed();
    // The window must close (the ECU is gone).
    void closeRequested();
    // The main window is disabled while the window is open.
    void mainWindowEnabled(bool enabled);
    // The Start values were written back after a lost connection.
    void restoredAfterLoss();

private:
    int dividerPosition() const; // 1 ... 6, 0 when the text is none of them
    int sensitiv() const;
    void setSensitiv(int level);
    void setDivider(int position);
    void setResult(SetupPanelColour colour, const char *key);
    bool nextDivider();
    void prepareList(const QList<int> &codes);
    void setAllPanels(SetupPanelColour colour);
    QString keyFor(const char *key) const;

    SetupParts m_parts;
    ScalerSearch m_search;
    bool m_open = false;
    bool m_startDown = false;
    bool m_searching = false;
    bool m_sensitivityEnabled = true;
    bool m_waitVisible = false;
    bool m_resultShown = false; // the finish showed its result; an activation keeps it
    SetupPanelColour m_colours[PanelCount]{};
    SetupPanelColour m_resultColour = SetupPanelColour::Neutral;
    QString m_resultKey;
    QString m_commentKey;
    int m_resultDivider = 0;
    int m_resultLevel = 0;
    // A search cut off by a lost connection: what goes back, and to which ECU.
    bool m_restorePending = false;
    int m_startDivider = 0;
    int m_startLevel = 0;
    QString m_searchedEcu;
};
