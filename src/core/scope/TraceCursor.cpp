/*
 * Formats the cursor's readings as text, one line per slot. The name and unit tables share the
 * channel order of the readings' values, so one index serves all three and their orders must
 * change together.
 */
#include "scope/TraceCursor.h"

const std::array<const char *, TraceSample::ChannelCount> &TraceCursor::channelNames() {
    static const std::array<const char *, TraceSample::ChannelCount> names = {
        "RPM", "Gas", "Petrol", "TempAUX1", "PressInject", "Power", "Lambda"};
    return names;
}

const std::array<const char *, TraceSample::ChannelCount> &TraceCursor::channelUnits() {
    // The degree sign is not ASCII, so lines() decodes the units as UTF-8, while the names pass as
    // Latin-1.
    static const std::array<const char *, TraceSample::ChannelCount> units = {
        "rpm", "ms", "ms", "\u00B0C", "bar", "V", "V"};
    return units;
}

QStringList TraceCursor::lines() const {
    QStringList out;
    for (const Reading &reading : readings) {
        QString line = QStringLiteral("%1: %2 s").arg(reading.slot).arg(reading.seconds, 0, 'f', 1);
        for (int ch = 0; ch < TraceSample::ChannelCount; ++ch) {
            if (const auto &value = reading.values[std::size_t(ch)])
                line += QStringLiteral("  %1 %2 %3")
                            .arg(QLatin1String(channelNames()[std::size_t(ch)]), *value,
                                 QString::fromUtf8(channelUnits()[std::size_t(ch)]));
        }
        out.append(line);
    }
    return out;
}
