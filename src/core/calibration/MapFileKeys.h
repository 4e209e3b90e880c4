#pragma once

#include "calibration/CalibrationMap.h"

class Key_Store;

// The map's 18 keys of a configuration file: for n = 0 ... 8, "Petrol_Point_n" (us) then
// "Factor_Point_n" (1/10000), each with its remark.
namespace MapFileKeys {

void CLB_Save_Keys(Key_Store &store, const CalibrationMap &map);
// A key that is missing, not a whole number or beyond its axis leaves its value as it was. Returns
// how many values were left so.
int CLB_Load_Keys(Key_Store &store, CalibrationMap &map);

} // namespace MapFileKeys
