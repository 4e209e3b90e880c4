#pragma once

#include <QObject>
#include <QPointer>
#include <array>

class KestroSession;
class LevelPicture;
class QLineEdit;
class QWidget;
class ValuePanel;
struct ConfigPageValues;

// The Configuration tab's live read-outs: pressure sensor volts and bar, the RPM the ECU
// measures, the value the gas-petrol-gas switching compares, the level sensor (volts,
// software sensor hours, picture), the two-fuel cell in use and the pump status. They follow
// each live data reply while the tab is shown.
class ConfigLiveView : public QObject {
    Q_OBJECT
public:
    ConfigLiveView(KestroSession &session, QWidget &tab, QObject *parent = nullptr);

    // Shows the last reply's values now (the tab became visible).
    void refresh();

private:
    QLineEdit *readOut(const char *group, const char *name, const QString &caption);
    void showValues(const ConfigPageValues &values);
    void showFuelCell(int row, int column, bool onGas);
    void showPump();

    KestroSession &m_session;
    QWidget &m_tab;
    QLineEdit *m_pressVolt = nullptr;
    QLineEdit *m_pressBar = nullptr;
    QLineEdit *m_rpmSource = nullptr;
    QLineEdit *m_switching = nullptr;
    QLineEdit *m_level0 = nullptr;
    QLineEdit *m_levelHours = nullptr;
    LevelPicture *m_level = nullptr;
    ValuePanel *m_pump = nullptr;
    ValuePanel *m_pumpOk = nullptr;
    std::array<QPointer<QWidget>, 4> m_fuelCells{}; // 11, 12, 21, 22
    int m_fuelCell = -1;                            // the highlighted one
    bool m_fuelOnGas = false;
    bool m_stale = false;
};
