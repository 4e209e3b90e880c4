#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class Configuration_Class;

// The service-time countdown: its frames (read 51, write 57) and the mileage rule of its
// group. Works on the ST_* fields of the record; callers change the record through the model.
namespace ServiceTime {

constexpr int MaxHours = 32000;
constexpr int MaxSpeed = 200; // km/h; one byte on the wire
// The mileage editor reaches every set time at every speed, so showing a long interval
// never cuts it short when the speed is changed next.
constexpr int MaxMileage = MaxHours * MaxSpeed;
constexpr int MileageStep = 100;

// The reply frame of command 51 (11 bytes) into ST_Speed, ST_Set, ST_Remains, ST_Block_Gas.
// False (and the record untouched) when the frame is too short.
bool decode(QByteArrayView reply, Configuration_Class &config);
// Frame bytes 2..9 of command 57. The countdown restarts at the full set time.
QByteArray payload(const Configuration_Class &config);

// Hours from a mileage at an average speed; a speed of 0 leaves the hours unknown (-1).
int hoursForMileage(int mileageKm, int speedKmh);
int mileage(const Configuration_Class &config);
// The countdown has run out: the service message is due.
bool expired(const Configuration_Class &config);

// The speed or mileage editor changed: ST_Speed := speed and, at a speed above 0,
// ST_Set := mileage div speed. At 0 km/h the hours cannot follow a mileage and stay.
void applyMileage(Configuration_Class &config, int mileageKm, int speedKmh);
// The remaining time in hours with two decimals ("12.50").
QString remainsText(int minutes);
// The "gas blocked" message is decided only once the countdown has run out; then it shows
// exactly while the block is on.
bool blockMessageDecided(const Configuration_Class &config);

// Set: the countdown restarts at ST_Set. Clear: nothing set, nothing remains, no block.
void set(Configuration_Class &config);
void clear(Configuration_Class &config);

} // namespace ServiceTime
