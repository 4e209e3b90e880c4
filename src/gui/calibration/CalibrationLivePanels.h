#pragma once

#include <QHash>
#include <QWidget>

class CalibrationChannel;
class Dashboard;
class DashboardChannel;
class Language;
class LambdaPicture;
class ValuePanel;

// The live value panels of the Calibration tab (Panel_CLB_RPM, _Petrol, _Gas, _Factor,
// _Pressure, _Power, _Lambda and the pump status): they follow the live data replies, and a
// panel repaints only when its text changes. A double click on a value or its label asks for
// its indicator window.
class CalibrationLivePanels : public QWidget {
    Q_OBJECT
public:
    CalibrationLivePanels(CalibrationChannel &calibration, DashboardChannel &dashboard,
                          const Language &language, QWidget *parent = nullptr);

    ValuePanel *panel(const QString &name) const { return m_panels.value(name); }

signals:
    // A value or its label was double-clicked: its indicator window is wanted.
    void indicatorRequested(int n);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ValuePanel *addValue(const char *name, const QString &caption, const QColor &colour, int row,
                         int column);
    void showValues();
    void showPump();
    void setLambdaOn(bool on);

    CalibrationChannel &m_calibration;
    Dashboard &m_dashboard;
    const Language &m_language;
    QHash<QString, ValuePanel *> m_panels;
    static constexpr int LambdaPictureHeight = 48;

    QWidget *m_lambdaLabel = nullptr;
    LambdaPicture *m_lambdaPicture = nullptr;
    ValuePanel *m_pumpPanel = nullptr;
    ValuePanel *m_pumpOk = nullptr;
};
