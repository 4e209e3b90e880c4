#pragma once

#include "scope/TraceSample.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// What the mouse cursor over the trace picture reads: for each slot on screen, the time of the
// sample under the cursor and the values of its visible channels in their units.
struct TraceCursor {
    struct Reading {
        int slot = 0;       // 1 or 2
        double seconds = 0; // from the file's start; for the live trace, from the window's start
        // Text of each visible channel (rpm as an integer, ms, degC, bar, V); none when hidden.
        std::array<std::optional<QString>, TraceSample::ChannelCount> values;
    };
    int sample = -1; // index in the window; -1: the cursor is not over a sample
    QList<Reading> readings;

    static const std::array<const char *, TraceSample::ChannelCount> &channelNames();
    static const std::array<const char *, TraceSample::ChannelCount> &channelUnits();
    // One line per slot: "1: 12.3 s  RPM 2000 rpm  Gas 9.00 ms ...".
    QStringList lines() const;
};
