/*
 * Derives the plot's geometry and each channel's zero line and pixels per unit once, in the
 * constructor; yOf() then only looks them up.
 */
#include "scope/TraceScale.h"

#include <algorithm>

TraceScale::TraceScale(const TraceViewSettings &viewIn, QSize picture)
    : m_width(picture.width() - 125)
    , m_rows(std::max(3, (picture.height() - 33) / RowHeight))
    , m_height(m_rows * RowHeight) {
    const TraceViewSettings view = viewIn.clamped(m_rows);
    m_voltRows = view.degreeVoltPos;
    m_pixelsPerSample = double(m_width) * 10 / view.stepMs();
    const int h = m_height;
    // With the default 747 x 305 picture and 5 voltage rows, 18 rows give h = 270, hd = 195 and hv
    // = 75. Temperature rises from hd, voltages from the plot's bottom up to hd.
    const int hd = int(double(h) / m_rows * (m_rows - m_voltRows));
    const int hv = int(double(h) / m_rows * m_voltRows);
    using S = TraceSample;
    m_zero.fill(h);
    m_zero[S::ChTempAux1] = hd;
    m_scale[S::ChRpm] = double(h) / view.maxRpm;
    m_scale[S::ChGas] = double(h) / (view.maxMls * 100);
    m_scale[S::ChPetrol] = m_scale[S::ChGas];
    m_scale[S::ChTempAux1] = double(hd) / view.maxDeg;
    m_scale[S::ChPressInject] = double(h) / view.maxBar;
    m_scale[S::ChPower] = double(hv) / view.maxVolt;
    m_scale[S::ChLambda] = m_scale[S::ChPower];
}

int TraceScale::yOf(int channel, int value) const {
    const int y = zeroLine(channel) - int(value * scale(channel));
    return std::clamp(y, -2, m_height + 2);
}
