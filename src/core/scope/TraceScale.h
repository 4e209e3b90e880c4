#pragma once

#include "scope/TraceViewSettings.h"

#include <QSize>

#include <array>

// The picture's geometry in design pixels and the conversion of channel values to pixel
// rows of the plot (y downward, 0 at the plot's top).
class TraceScale {
public:
    static constexpr QSize DesignSize{747, 305};
    static constexpr int RowHeight = 15;
    static constexpr int PlotLeft = 55;
    static constexpr int PlotTop = 20;
    static constexpr int Divisions = 10;

    // Curve colours by channel (RGB): blue, green, olive, maroon, teal, navy, purple.
    static constexpr std::array<quint32, TraceSample::ChannelCount> ChannelRgb = {
        0x0000FF, 0x008000, 0x808000, 0x800000, 0x008080, 0x000080, 0x800080};
    // Scale captions: injection times in olive-green, then as their curves.
    static constexpr quint32 MlsLabelRgb = 0x5B7E38;

    explicit TraceScale(const TraceViewSettings &view, QSize picture = DesignSize);

    int plotWidth() const { return m_width; }   // W
    int rows() const { return m_rows; }         // N
    int plotHeight() const { return m_height; } // H = N rows
    int right() const { return PlotLeft + m_width; }
    int bottom() const { return PlotTop + m_height; }
    // The picture's height fitted to whole rows.
    int pictureHeight() const { return m_height + 33; }
    // x of time grid line i (1 .. 9) inside the plot.
    int gridX(int i) const { return int(double(m_width) / Divisions * i); }

    double pixelsPerSample() const { return m_pixelsPerSample; }
    int xOf(int sample) const { return int(sample * m_pixelsPerSample); }
    // Rows of the voltage band (P) and the temperature band's zero line (Hd).
    int voltRows() const { return m_voltRows; }
    int zeroLine(int channel) const { return m_zero[std::size_t(channel)]; }
    double scale(int channel) const { return m_scale[std::size_t(channel)]; }
    // y of a value; far-off values are held a little outside the plot, so a curve of
    // nonsense data still draws as a clipped line.
    int yOf(int channel, int value) const;

private:
    int m_width;
    int m_rows;
    int m_height;
    int m_voltRows;
    double m_pixelsPerSample;
    std::array<int, TraceSample::ChannelCount> m_zero{};
    std::array<double, TraceSample::ChannelCount> m_scale{};
};
