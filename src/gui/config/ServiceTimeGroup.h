#pragma once

#include <QGroupBox>

class KestroSession;
class PasswordChannel;
class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

// The service-time group of the Car section: hours to the next service, the average speed and
// the mileage they make, the gas block, the remaining time, and Set / Clear / Refresh. Shows
// the record; every edit and button goes to PasswordChannel.
class ServiceTimeGroup : public QGroupBox {
    Q_OBJECT
public:
    ServiceTimeGroup(KestroSession &session, QWidget *parent = nullptr);

    // Adds the group to the Configuration tab's car group (GroupBox_CFG_Car) under root.
    static ServiceTimeGroup *addTo(KestroSession &session, QWidget &root);

    QSpinBox *UpDown_CFG_ST_Set = nullptr;
    QSpinBox *UpDown_CFG_ST_Speed = nullptr;
    QSpinBox *UpDown_CFG_ST_Mileage = nullptr;
    QCheckBox *CheckBox_CFG_ST_Block_Gas = nullptr;
    QLabel *Label_CFG_ST_Block_Gas = nullptr;
    QLabel *Label_CFG_ST_Remains = nullptr;
    QPushButton *Button_CFG_ST_Set = nullptr;
    QPushButton *Button_CFG_ST_Clr = nullptr;
    QPushButton *Button_CFG_ST_Refresh = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    // The group refresh: every control from the record.
    void refresh();
    QString text(const char *key, const char *english) const;

    KestroSession &m_session;
    PasswordChannel &m_channel;
};
