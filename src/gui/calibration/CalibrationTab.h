#pragma once

#include "shell/TabPage.h"

#include <QList>

class CalibrationChannel;
class MapPicture;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QShortcut;

// The Calibration tab: the map picture (Image_CLB) with its point, position and offset
// displays, the grid switch, Default / Receive / Transmit (Save and Load are added by the
// file commands), the tab's status line and progress, and the map-editing keys.
class CalibrationTab : public TabPage {
    Q_OBJECT
public:
    explicit CalibrationTab(KestroSession &session, QWidget *parent = nullptr);

    MapPicture *picture() const { return m_picture; }

    bool pageKeyPressed(QKeyEvent *event) override;

protected:
    bool event(QEvent *event) override;

private:
    void build();
    void attachHistoryShortcuts();
    QPushButton *addButton(const char *name, const QString &caption, int x);
    QLineEdit *addEdit(const char *name, const QColor &colour);
    void showSelection();
    void showPosition(int t, int f);
    void showOffsets();
    void showBusy(bool busy);

    CalibrationChannel &m_channel;
    MapPicture *m_picture = nullptr;
    QLabel *m_pointNum = nullptr;
    QLineEdit *m_petrol = nullptr;
    QLineEdit *m_factor = nullptr;
    QLineEdit *m_xPos = nullptr;
    QLineEdit *m_yPos = nullptr;
    QLineEdit *m_offsetFactors = nullptr;
    QLineEdit *m_offsetAdjust = nullptr;
    QCheckBox *m_grid = nullptr;
    QLabel *m_status = nullptr;
    QProgressBar *m_progress = nullptr;
    QWidget *m_shortcutHost = nullptr;
    QList<QShortcut *> m_shortcuts;
};
