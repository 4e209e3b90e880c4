#pragma once

#include "calibration/CalibrationMap.h"

#include <QByteArray>
#include <QString>

// The map on the wire: the reply of Read_Map (command 54) and the frame of Write_Map
// (command 60) share one layout. Per point k, from byte 2 + 6k: slope, factor x 128 and petrol
// time, each 16 bits low byte first.
namespace MapFrame {

constexpr int BytesPerPoint = 6;
constexpr int PayloadLength = CalibrationMap::Points * BytesPerPoint;
constexpr int FrameLength = PayloadLength + 3; // address, command, checksum

// Slope of point k: change of the encoded factor per microsecond, in 1/32768. Point 0 has 0;
// two points at the same time have 1. The frame carries at most 65535.
int slope(const CalibrationMap &map, int point);
// The 54 bytes between command and checksum of the write frame.
QByteArray payload(const CalibrationMap &map);

struct Decoded {
    CalibrationMap map;
    int refused = 0; // values out of range that kept their previous value
};
// A validated reply frame (57 bytes) over the map in memory: the factors decode to whole
// hundredths; a time beyond the petrol axis or a factor beyond the factor axis keeps the value
// of `current`. The slope bytes are ignored.
Decoded decode(const QByteArray &reply, const CalibrationMap &current);

} // namespace MapFrame
