#pragma once

#include "scope/TraceSample.h"

#include <QString>

#include <array>

// What the seven value edits show for a sample: rpm as an integer, times in ms, temperature
// in degC, pressure in bar and voltages in V.
namespace TraceValueText {

using Texts = std::array<QString, TraceSample::ChannelCount>;

// aux1Ok false shows offText for the temperature (the sensor is not usable).
Texts of(const TraceSample &sample, bool aux1Ok = true, const QString &offText = {});
QString channelText(int channel, int value);

} // namespace TraceValueText
