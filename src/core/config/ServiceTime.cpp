/*
 * Converts the service-time fields from a reply and into a write payload, and works out hours,
 * mileage and expiry. ST_Set counts hours and ST_Remains minutes. The two byte layouts differ, so
 * decode cannot read what payload builds.
 */
#include "config/ServiceTime.h"

#include "config/Configuration_Class.h"

#include <algorithm>

namespace ServiceTime {

namespace {

std::uint32_t at(QByteArrayView bytes, int i) {
    return std::uint8_t(bytes[i]);
}

} // namespace

bool decode(QByteArrayView reply, Configuration_Class &config) {
    if (reply.size() < 11)
        return false;
    config.ST_Speed = int(at(reply, 3));
    // Low byte first: 2C 01 is 300 hours.
    config.ST_Set = int(at(reply, 4) | at(reply, 5) << 8);
    config.ST_Block_Gas = at(reply, 7) & 0x80;
    // Two 16-bit words, high word first, each with its low byte first. The top bit of byte 7 is
    // the block flag and is masked out, which also keeps the result from going negative.
    config.ST_Remains =
        int((at(reply, 7) & 0x7F) << 24 | at(reply, 6) << 16 | at(reply, 9) << 8 | at(reply, 8));
    return true;
}

// Sends high bytes first and derives the minutes from ST_Set, not ST_Remains: 300 hours go out as
// 01 2C and 18000 minutes as 00 00 46 50.
QByteArray payload(const Configuration_Class &config) {
    const int hours = std::clamp(config.ST_Set, 0, MaxHours);
    const std::uint32_t minutes = std::uint32_t(hours) * 60;
    QByteArray out(8, '\0');
    out[1] = char(config.ST_Speed & 0xFF);
    out[2] = char(hours >> 8);
    out[3] = char(hours & 0xFF);
    out[4] = char(((minutes >> 24) & 0x7F) | (config.ST_Block_Gas ? 0x80 : 0));
    out[5] = char((minutes >> 16) & 0xFF);
    out[6] = char((minutes >> 8) & 0xFF);
    out[7] = char(minutes & 0xFF);
    return out;
}

int hoursForMileage(int mileageKm, int speedKmh) {
    if (speedKmh <= 0)
        return -1;
    // The division drops the remainder: 10000 km at 60 km/h gives 166 hours, which mileage turns
    // back into 9960.
    return std::clamp(mileageKm / speedKmh, 0, MaxHours);
}

int mileage(const Configuration_Class &config) {
    return config.ST_Set * config.ST_Speed;
}

bool expired(const Configuration_Class &config) {
    // A zero ST_Set means no interval is set, so it does not count as expired.
    return config.ST_Set > 0 && config.ST_Remains == 0;
}

void applyMileage(Configuration_Class &config, int mileageKm, int speedKmh) {
    config.ST_Speed = std::clamp(speedKmh, 0, MaxSpeed);
    const int hours = hoursForMileage(mileageKm, config.ST_Speed);
    // With speed 0 the hours come back as -1 and ST_Set keeps its value.
    if (hours >= 0)
        config.ST_Set = hours;
}

QString remainsText(int minutes) {
    return QString::number(minutes / 60.0, 'f', 2);
}

bool blockMessageDecided(const Configuration_Class &config) {
    return expired(config);
}

void set(Configuration_Class &config) {
    config.ST_Remains = config.ST_Set * 60;
}

void clear(Configuration_Class &config) {
    config.ST_Set = 0;
    config.ST_Remains = 0;
    config.ST_Block_Gas = false;
}

} // namespace ServiceTime
