#pragma once

#include "calibration/CalibrationMap.h"

#include <QObject>
#include <QTimer>

class CalibrationMapModel;

// Editing the map with the mouse and the keys of the Calibration tab: hovering selects a
// point, dragging moves it in steps of 0.05 ms and 0.01 of factor, the end points rescale the
// curve about the knee, a short click in knee mode or P + digit sets the knee. Positions come
// in map units (us, 1/10000); edits that would leave the axes or pass a neighbour are refused.
class MapEditor : public QObject {
    Q_OBJECT
public:
    static constexpr int TimeStep = 50;    // us
    static constexpr int FactorStep = 100; // 0.01
    static constexpr int KnikPointMs = 200;
    static constexpr int OffsetStep = 100;
    static constexpr int OffsetMax = 19900;

    enum class Button { Left, Right };

    explicit MapEditor(CalibrationMapModel &model, QObject *parent = nullptr);

    int Selected_Point() const { return m_selected; }
    int originTime() const { return m_originTime; }
    int originFactor() const { return m_originFactor; }
    bool dragging() const { return m_dragging; }
    bool keyboardSelection() const { return m_keyboardSelection; }
    bool kneePending() const { return m_pending; }
    bool kneeSet() const { return m_set; }
    const QTimer &Timer_KnikPoint() const { return m_knikTimer; }

    // Mouse on the picture, in map units.
    void press(Button button);
    void move(int t, int f);
    void release(int t, int f);
    void onKnikPointTimer() { m_knikTimer.stop(); }

    // Keys of the tab.
    void CLB_Key_Point(int n);
    // dt in us (-50 / +50) or df in 1/10000 (+100 / -100).
    void CLB_Arrow_Key(int dt, int df);
    void escape();
    void keyP();
    void keyO();

    // UpDown_CLB_Offset_Factors: all factors up or down by 0.01 when every one stays within
    // 0 ... 1.99. False when refused.
    bool offsetFactors(int direction);

    // Forget the selection (Default, a new map).
    void deselect();

signals:
    // The selected point or its shown position changed.
    void selectionChanged();
    // Edit_x_pos / Edit_y_pos: the position under the cursor (or the stepped position).
    void positionShown(int t, int f);
    // A mouse edit begins (press) and ends (release; Transmit_Now may send it). Everything
    // between is one edit.
    void mouseEditStarted();
    void mouseEditFinished();

private:
    void CLB_Move_Point(int t, int f);
    void CLB_Hit_Test(int t, int f);
    void moveSelected(int t, int f);
    void rescale(CalibrationMap &map, int v, int anchor, int moved, int first, int last) const;
    void completeKnee();
    void select(int point);
    void takeSnapshot();

    CalibrationMapModel &m_model;
    int m_selected = -1;
    int m_originTime = 0;
    int m_originFactor = 0;
    CalibrationMap::Values m_snapshot{};
    bool m_dragging = false;
    bool m_set = false;
    bool m_pending = false;
    bool m_keyboardSelection = false;
    QTimer m_knikTimer;
};
