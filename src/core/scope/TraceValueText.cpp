/*
 * Formats a sample's whole-number channel values as text with a fixed number of decimals per
 * channel.
 */
#include "scope/TraceValueText.h"

namespace TraceValueText {

// Stored units differ: 905 gives "90.5" for the temperature, 1234 gives "12.34" for times,
// pressure and voltages.
QString channelText(int channel, int value) {
    switch (channel) {
    case TraceSample::ChRpm:
        return QString::number(value);
    case TraceSample::ChTempAux1:
        return QString::number(value / 10.0, 'f', 1);
    default:
        return QString::number(value / 100.0, 'f', 2);
    }
}

Texts of(const TraceSample &sample, bool aux1Ok, const QString &offText) {
    Texts texts;
    for (int ch = 0; ch < TraceSample::ChannelCount; ++ch)
        texts[std::size_t(ch)] = channelText(ch, sample.channel(ch));
    if (!aux1Ok)
        texts[TraceSample::ChTempAux1] = offText;
    return texts;
}

} // namespace TraceValueText
