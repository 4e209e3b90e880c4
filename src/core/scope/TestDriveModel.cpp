/*
 * Keeps a speed range and an rpm range consistent and times the engine's climb through the rpm
 * range. The setters call one another until both bounds settle, so a call can move the opposite
 * bound as well as its own. Once coupled, the speed setters also set the matching rpm bounds;
 * onRpm() compares readings with these while onTick() counts the time.
 */
#include "scope/TestDriveModel.h"

#include <algorithm>

TestDriveModel::TestDriveModel(QObject *parent)
    : QObject(parent) {}

// Multiplies before dividing to keep precision: with 2000 rpm coupled at 60 km/h, 100 km/h gives
// 200000 / 60 = 3333.
int TestDriveModel::roadToRpm(int speed) const {
    return speed * m_ratioRpm / std::max(1, m_ratioSpeed);
}

void TestDriveModel::setSpeedMode(bool speed) {
    m_speedMode = speed;
    if (speed) {
        setSpeedFrom(m_speedFrom);
        setSpeedTo(m_speedTo);
    } else {
        // Speeds set by the coupling need not be whole hundreds, so they are rounded: 3333 to
        // 3300, 3350 to 3400.
        setRpmFrom((m_rpmFrom + 50) / 100 * 100);
        setRpmTo((m_rpmTo + 50) / 100 * 100);
    }
    emit changed();
}

// The rules run on every set, also when the value stays (a mode change runs them so).
void TestDriveModel::setSpeedFrom(int value) {
    m_speedFrom = std::clamp(value, SpeedMin, SpeedMax);
    if (m_coupled) {
        setRpmFrom(roadToRpm(m_speedFrom));
        // Bounds less than 10 km/h apart step outwards in turn: with an upper bound of 100,
        // setting 95 ends at 93 to 103. At SpeedMax only the lower bound moves.
        if (m_speedTo - 10 < m_speedFrom) {
            if (m_speedTo + SpeedStep <= SpeedMax)
                setSpeedTo(m_speedTo + SpeedStep);
            else
                setSpeedFrom(m_speedFrom - SpeedStep);
        }
    }
    emit changed();
}

void TestDriveModel::setSpeedTo(int value) {
    m_speedTo = std::clamp(value, SpeedMin, SpeedMax);
    if (m_coupled) {
        setRpmTo(roadToRpm(m_speedTo));
        if (m_speedTo - 10 < m_speedFrom) {
            if (m_speedFrom - SpeedStep >= SpeedMin)
                setSpeedFrom(m_speedFrom - SpeedStep);
            else
                setSpeedTo(m_speedTo + SpeedStep);
        }
    }
    emit changed();
}

void TestDriveModel::setRpmFrom(int value) {
    m_rpmFrom = std::clamp(value, RpmMin, RpmMax);
    if (!m_speedMode && m_rpmTo - 200 < m_rpmFrom) {
        if (m_rpmTo + RpmStep <= RpmMax)
            setRpmTo(m_rpmTo + RpmStep);
        else
            setRpmFrom(m_rpmFrom - RpmStep);
    }
    emit changed();
}

void TestDriveModel::setRpmTo(int value) {
    m_rpmTo = std::clamp(value, RpmMin, RpmMax);
    if (!m_speedMode && m_rpmTo - 10 < m_rpmFrom) {
        if (m_rpmFrom - RpmStep >= RpmMin)
            setRpmFrom(m_rpmFrom - RpmStep);
        else
            setRpmTo(m_rpmTo + RpmStep);
    }
    emit changed();
}

void TestDriveModel::couple() {
    m_ticks = 0;
    m_measure = Measure::Waiting;
    m_armed = false;
    m_coupled = true;
    setRpmFrom(m_currentRpm);
    // Taken after setRpmFrom() has clamped the reading and before setSpeedTo() needs the ratio for
    // the upper rpm bound.
    m_ratioRpm = m_rpmFrom;
    m_ratioSpeed = m_speedFrom;
    setSpeedTo(m_speedTo);
    emit changed();
}

void TestDriveModel::onRpm(int rpm) {
    m_currentRpm = rpm;
    if (!m_speedMode || m_coupled) {
        if (rpm < m_rpmFrom) {
            // Below the range: the next pass of the lower bound starts a measurement.
            m_armed = true;
            m_measure = Measure::Waiting;
        } else if (m_armed && m_measure == Measure::Waiting && rpm < m_rpmTo) {
            // Being armed takes an earlier reading below the range, so an engine already inside it
            // is not timed. The ticks restart only now, which keeps the last time readable until
            // the next run.
            m_armed = false;
            m_ticks = 0;
            m_measure = Measure::Running;
        } else if (m_measure == Measure::Running && rpm >= m_rpmTo) {
            m_measure = Measure::Done;
        }
    }
    emit changed();
}

void TestDriveModel::onTick() {
    if (m_measure == Measure::Running) {
        ++m_ticks;
        emit changed();
    }
}

QString TestDriveModel::timeText() const {
    return m_ticks == 0 ? QStringLiteral("0") : QString::number(m_ticks / 10.0, 'f', 1);
}
