#pragma once

#include <QObject>
#include <QTimer>

#include <array>

// Fuel cut-off or a stopped engine: the ECU keeps reporting the same petrol times. When
// they have not changed for CutOffMs, the injection displays fall to 0.
class CutOffWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int CutOffMs = 2000;
    // The auto-calibration holds petrol pulses longer while it runs.
    void setHoldMs(int ms) { m_timer.setInterval(ms); }
    using Times = std::array<int, 4>;

    explicit CutOffWatch(QObject *parent = nullptr);

    // Runs from start-up, and again after each configuration transfer.
    void restart();
    // Checks the petrol times of cylinders 1 ... 4; true when the displays must drop to 0.
    bool check(const Times &petrolTimes);
    // The timer's own tick only stops it.
    void onTimeout() { m_timer.stop(); }
    bool running() const { return m_timer.isActive(); }

private:
    QTimer m_timer;
    Times m_remembered{};
};
