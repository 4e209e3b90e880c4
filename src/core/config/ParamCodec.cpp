/*
 * Translates between the fields of a configuration record and the two bytes that carry each
 * parameter code. Building and decoding look a code up in the same small tables of member
 * pointers, so a simple parameter is described once; codes that mix fields, flags or catalogue
 * positions have a switch case in each direction. A word is built high byte first but decoded from
 * a reply that brings the low byte first. Decoding leans on results already in the record: 67 and
 * 68 must come before the pressures, 66 before 123, and 79 and 80 before 88.
 */
#include "config/ParamCodec.h"

#include "config/Catalogues.h"
#include "config/Configuration_Class.h"
#include "config/ParamKindTable.h"
#include "link/Encodings.h"
#include "link/TemperatureTable.h"

namespace {
using C = Configuration_Class;
using Flags = std::array<bool C::*, 8>;

// Parameter 65: two bytes of switches, bit n of each byte in this order.
constexpr Flags Flags65A{&C::Lambda_ON,         &C::Pump_Dry_Test_ON, &C::MonoInject,
                         &C::GP_PressMore_ON,   &C::GP_PressLow_ON,   &C::NoSequentInject,
                         &C::Polarity_Pulse_ON, &C::GP_PressLess_ON};
// Second byte of parameter 65. An entry's place is its bit number, so reordering the list moves
// switches to other wire bits; GPG_2Fuel_ON at index 3 has the value 8.
constexpr Flags Flags65B{&C::GPG_RPM_Temp_ON,   &C::RPM_AutoFilter_ON, &C::PG_DualFuelInject_ON,
                         &C::GPG_2Fuel_ON,      &C::Petrol_Filter_ON,  &C::Petrol_Pass_ON,
                         &C::Pump_Hydr_Cond_ON, &C::Inject_Delay_ON};

// With only the entries at index 0 and 2 true, the byte is 1 + 4 = 5.
std::uint8_t packFlags(const C &c, const Flags &flags) {
    std::uint8_t byte = 0;
    for (int bit = 0; bit < 8; ++bit)
        byte |= (c.*flags[bit]) ? std::uint8_t(1u << bit) : 0;
    return byte;
}

// Writes all eight fields, clearing those whose bit is 0, so a switch set before the read does not
// survive it.
void unpackFlags(C &c, const Flags &flags, std::uint8_t byte) {
    for (int bit = 0; bit < 8; ++bit)
        c.*flags[bit] = (byte >> bit) & 1;
}

bool bit(int value, int n) {
    return (value >> n) & 1;
}
std::uint8_t bitIf(bool on, int n) {
    return on ? std::uint8_t(1u << n) : 0;
}
// Keeps the low eight bits without clamping: 300 becomes 44. Values for a byte field therefore
// have to be within 0..255 before they get here.
std::uint8_t low8(int v) {
    return std::uint8_t(v & 0xFF);
}

// Plain 16-bit words: code -> field.
int C::*plainWordField(int code) {
    // Null means the code is not in this group, and buildWord() and decodeWord() go on to the next
    // lookup. The groups must not overlap: a code listed in two would be taken by the one asked
    // first.
    switch (code) {
    case 67:
        return &C::MAP_Sensor_C1;
    case 68:
        return &C::MAP_Sensor_C2;
    case 83:
        return &C::Inject_Start;
    case 84:
        return &C::Inject_Duty;
    case 85:
        return &C::Inject_Period;
    case 86:
        return &C::Petrol_Filter_Time;
    case 90:
        return &C::Level3;
    case 91:
        return &C::Level4;
    case 92:
        return &C::Level5;
    case 93:
        return &C::GF_ETALON;
    case 109:
        return &C::Inject_Delay;
    case 114:
        return &C::GPG_2Fuel_Petrol_1;
    case 115:
        return &C::GPG_2Fuel_Petrol_2;
    default:
        return nullptr;
    }
}

// Engine speeds: code -> field.
int C::*rpmField(int code) {
    switch (code) {
    case 73:
        return &C::PG_RPM;
    case 81:
        return &C::GPG_RPM_Idle;
    case 112:
        return &C::GPG_2Fuel_RPM_1;
    case 113:
        return &C::GPG_2Fuel_RPM_2;
    case 165:
        return &C::PI_Enrichment_RPM;
    default:
        return nullptr;
    }
}

// Pressures in 0.01 bar: code -> field.
int C::*pressureField(int code) {
    // Parameters 69 and 74 go through the same pressure conversion but stay out of this group: 74
    // is held in units a hundred times larger, and 69 is sent but not taken over from a reply.
    switch (code) {
    case 72:
        return &C::PG_PressInject;
    case 75:
        return &C::GP_PressLess;
    case 76:
        return &C::GP_PressDrop;
    case 77:
        return &C::GP_PressRise;
    case 78:
        return &C::GP_PressInit;
    case 87:
        return &C::Pump_PressRise;
    case 143:
        return &C::OBD_Pressure_Low;
    case 144:
        return &C::OBD_Pressure_High;
    default:
        return nullptr;
    }
}

// Words holding a value x 1000 (ms sent as µs): code -> field.
int C::*thousandField(int code) {
    // A 16-bit word has room for 65 whole units at most (65000). Reading back drops the fraction,
    // so a word of 2500 gives 2.
    switch (code) {
    case 82:
        return &C::Inject_Range;
    case 130:
        return &C::OBD_Gas_Pulse;
    case 166:
        return &C::PI_Enrichment_MS;
    default:
        return nullptr;
    }
}

// Byte pairs sent as they are: code -> (A field, B field).
std::pair<int C::*, int C::*> plainPairFields(int code) {
    // Callers test only the first pointer before using both, so a listed code must name two
    // fields.
    switch (code) {
    case 97:
        return {&C::GP_MinPetTime, &C::GP_MinGasTime};
    case 98:
        return {&C::GP_MaxPetTime, &C::Pump_MeasureDelay};
    case 99:
        return {&C::GP_StoreInterval, &C::GP_BackStepNum};
    case 100:
        return {&C::GP_Time, &C::GPG_CutOff_Cycles};
    case 108:
        return {&C::Pump_Hydr_Cond_Time_On, &C::Pump_Hydr_Cond_Time_Off};
    case 111:
        return {&C::GPG_2Fuel_Period, &C::GPG_2Fuel_Delay};
    case 116:
        return {&C::GPG_2Fuel_Time_11, &C::GPG_2Fuel_Time_12};
    case 117:
        return {&C::GPG_2Fuel_Time_21, &C::GPG_2Fuel_Time_22};
    case 120:
        return {&C::PG_Dry_Start_Count_1, &C::PG_Dry_Start_Count_2};
    case 121:
        return {&C::PG_Dry_Start_Count_3, &C::PG_Dry_Start_Count_4};
    case 122:
        return {&C::PG_Dry_Start_Count_5, &C::PG_Dry_Start_Count_6};
    case 123:
        return {&C::PG_YW_Timer_1, &C::PG_YW_Timer_2};
    case 161:
        return {&C::GI_Ratio_12, &C::GI_Ratio_34};
    case 162:
        return {&C::GI_Ratio_56, &C::GI_Ratio_78};
    case 163:
        return {&C::GV_Period, &C::GV_Speed};
    default:
        return {nullptr, nullptr};
    }
}

// Priming times travel in steps of 2 s: code -> (A field, B field).
std::pair<int C::*, int C::*> primingPairFields(int code) {
    // Halving drops an odd second: 7 travels as 3 and reads back as 6.
    switch (code) {
    case 105:
        return {&C::PG_PrimingTime_1, &C::PG_PrimingTime_2};
    case 106:
        return {&C::PG_PrimingTime_3, &C::PG_PrimingTime_4};
    case 107:
        return {&C::PG_PrimingTime_5, &C::PG_PrimingTime_6};
    default:
        return {nullptr, nullptr};
    }
}

// 0.01 V quantities: code -> field and its scale.
struct VoltSpec {
    // Null marks a code outside the group. The two functions are then null as well, so callers
    // test this field before calling either.
    int C::*field = nullptr;
    int (*decode)(int) = nullptr;
    int (*encode)(int) = nullptr;
};

VoltSpec voltField(int code) {
    static constexpr std::array<int C::*, 8> obdVolts{
        &C::OBD_Inject_Volt_Min, &C::OBD_Inject_Volt_Max,   &C::OBD_Pump_Volt_Min,
        &C::OBD_Pump_Volt_Max,   &C::OBD_Solenoid_Volt_Min, &C::OBD_Solenoid_Volt_Max,
        &C::OBD_Press_Volt_Min,  &C::OBD_Press_Volt_Max};
    // The array order follows the codes without a gap: 139 gives index 4, OBD_Solenoid_Volt_Min.
    // All eight share one scale, unlike the codes in the switch.
    if (code >= 135 && code <= 142)
        return {obdVolts[code - 135], &Volt5::decode, &Volt5::encode};
    switch (code) {
    case 70:
        return {&C::RPM_Sensitiv, &Volt25::decode, &Volt25::encode};
    case 118:
        return {&C::RPM_Virtual_Power_Volt, &Volt20::decode, &Volt20::encode};
    case 119:
        return {&C::RPM_Virtual_Logic_Volt, &Volt25::decode, &Volt25::encode};
    case 145:
        return {&C::OBD_Voltage_Low, &Volt20::decode, &Volt20::encode};
    case 146:
        return {&C::OBD_Voltage_High, &Volt20::decode, &Volt20::encode};
    default:
        return {};
    }
}

// Codes that need the temperature table in both directions. canSend() asks this same lookup, so a
// code added here is also withheld while no table is loaded.
int C::*temperatureField(int code) {
    switch (code) {
    case 110:
        return &C::GPG_2Fuel_Temp;
    case 147:
        return &C::OBD_Temper_Low;
    case 148:
        return &C::OBD_Temper_High;
    default:
        return nullptr;
    }
}

// Flags of the ten error-record kinds (parameters 131..134), bit k - 1 for kind k.
bool OBD_Kind_Settings::*kindFlag(int code) {
    switch (code) {
    case 131:
        return &OBD_Kind_Settings::ON;
    case 132:
        return &OBD_Kind_Settings::GP_ON;
    case 133:
        return &OBD_Kind_Settings::RC_ON;
    case 134:
        return &OBD_Kind_Settings::Save_ON;
    default:
        return nullptr;
    }
}

// Index 0 is the high byte and index 1 the low byte. The cases that put flags into ab[0] depend on
// this order.
std::array<std::uint8_t, 2> word(int w) {
    return Enc16(w);
}
} // namespace

// The record, the catalogues and the table are referred to, not copied, so they must outlive the
// codec. The catalogues are not const because decoding parameter 123 writes pauses into them.
ParamCodec::ParamCodec(Configuration_Class &config, Catalogues &catalogues,
                       const TemperatureTable *temperatures)
    : config_(config)
    , catalogues_(catalogues)
    , temperatures_(temperatures) {}

std::uint8_t ParamCodec::factorByte(int hundredths) {
    // Truncation can leave this first guess one step short, so the loop raises it until it reads
    // back as at least the value wanted. For 110 the guess is 140, which reads back as 109; 141
    // reads back as 110 and is sent.
    int b = std::max(0, hundredths * 128 / 100);
    while (b < 255 && b * 100 / 128 < hundredths)
        ++b;
    // A negative input has become 0 by now, and a large one ends at 255, which reads back as 199,
    // the highest factor the byte can carry.
    return std::uint8_t(std::min(b, 255));
}

int ParamCodec::factorOfByte(std::uint8_t b) {
    return b * 100 / 128;
}

int ParamCodec::pressureOf(int w) const {
    // Read-back pressures are held in whole 0.1 bar.
    const int p = Pressure::decode(w, config_.MAP_Sensor_C1, config_.MAP_Sensor_C2);
    // 347 becomes 340. The remainder takes the sign of the value, so a negative pressure also
    // moves toward zero: -347 becomes -340.
    return p - p % 10;
}

int ParamCodec::pressureRaw(int v) const {
    return Pressure::encode(v, config_.MAP_Sensor_C1, config_.MAP_Sensor_C2);
}

bool ParamCodec::hasTemperatureTable() const {
    return temperatures_ && temperatures_->present();
}

// The table matters only for the codes temperatureField() knows; for any other code the answer is
// true.
bool ParamCodec::canSend(int code) const {
    return hasTemperatureTable() || !temperatureField(code);
}

int ParamCodec::temperatureOf(int w) const {
    // The table's result is divided by ten and the fraction dropped, so 253 gives 25. decodeWord()
    // checks hasTemperatureTable() first and so does not store the 0 returned without a table.
    return temperatures_ ? temperatures_->decode(w) / 10 : 0;
}

int ParamCodec::temperatureRaw(int t) const {
    return temperatures_ ? temperatures_->encode(t) : TemperatureTable::MissingTableRaw;
}

ParamEntry ParamCodec::Build_Param(int code) const {
    // Starting from zero bytes gives codes of no kind their defined result. Code 36 counts as a
    // word but matches nothing in buildWord(), so it leaves with zero bytes too.
    ParamEntry entry{low8(code), 0, 0};
    std::array<std::uint8_t, 2> ab{};
    switch (ParamKindTable::kindOf(code)) {
    case ParamKindTable::Kind::Word:
        ab = buildWord(code);
        break;
    case ParamKindTable::Kind::Pair:
        ab = buildPair(code);
        break;
    case ParamKindTable::Kind::None:
        return entry;
    }
    entry.a = ab[0];
    entry.b = ab[1];
    return entry;
}

std::array<std::uint8_t, 2> ParamCodec::buildWord(int code) const {
    const C &c = config_;
    // The shared lookups come first; only codes that none of them claims reach the switch below.
    if (auto f = plainWordField(code))
        return word(c.*f);
    if (auto f = rpmField(code))
        return word(Rpm::encode(c.*f));
    if (auto f = pressureField(code))
        return word(pressureRaw(c.*f));
    if (auto f = thousandField(code))
        return word(c.*f * 1000);
    if (auto f = temperatureField(code))
        return word(temperatureRaw(c.*f));
    if (auto flag = kindFlag(code)) {
        int w = 0;
        for (int k = 0; k < C::OBD_Kind_Count; ++k)
            w |= (c.OBD_Kind[k].*flag) ? (1 << k) : 0;
        return word(w);
    }
    if (const VoltSpec v = voltField(code); v.field) {
        auto ab = word(v.encode(c.*v.field));
        // The flag goes into the outgoing high byte only, where it is the top bit of the word; the
        // voltage in the record stays unchanged.
        if (code == 70 && rpmSearchRunning_)
            ab[0] |= 0x80;
        return ab;
    }
    const bool rule27 = c.ruleHolds(FirmwareRule::Rule_27);
    switch (code) {
    case 69:
        return word(pressureRaw(c.MAP_OffSet));
    case 71:
        return word(Ticks4::encode(c.RPM_Filter));
    case 74:
        // The field is scaled up to the 0.01 bar that pressureRaw() works in: 2 is encoded as 200.
        return word(pressureRaw(c.GP_PressMore * 100));
    case 79:
    case 80: {
        // Both speeds change their unit together. With GPG_INJ_On under Rule_27 the number is sent
        // as it stands, otherwise in the engine speed encoding. Bit 3 of parameter 88 tells the
        // receiver which one applies.
        const int v = code == 79 ? c.GPG_RPM_Petrol : c.GPG_RPM_Gas;
        return word(rule27 && c.GPG_INJ_On ? v : Rpm::encode(v));
    }
    case 88: {
        // The threshold takes ten bits, which leaves bits 2 to 7 of the high byte free for flags.
        // Level1 = 600 gives the bytes 2 and 88; with Level_Invert as the only flag the first
        // becomes 2 + 16 = 18. Without the mask a larger threshold would spill into the flags.
        auto ab = word(c.Level1 & 1023);
        ab[0] |= bitIf(c.GV_PWM_ON && c.ruleHolds(FirmwareRule::Rule_28), 2) |
                 bitIf(c.GPG_INJ_On && rule27, 3) | bitIf(c.Level_Invert, 4) |
                 bitIf(c.Level_90, 5) | bitIf(c.Level_Buzzer_ON, 6) | bitIf(c.GP_Buzzer_ON, 7);
        return ab;
    }
    case 89: {
        auto ab = word(c.Level2 & 1023);
        ab[0] |= bitIf(c.PI_Enrichment_ON && c.ruleHolds(FirmwareRule::Rule_30_Dated), 2);
        return ab;
    }
    case 124: {
        // Sign and magnitude: bit 7 of the high byte marks a negative offset.
        auto ab = word(std::abs(c.Offset_Adjust_CLB) & 0x7FFF);
        // For -300 the magnitude gives the bytes 1 and 44, and the sign turns the first into 129.
        ab[0] |= bitIf(c.Offset_Adjust_CLB < 0, 7);
        return ab;
    }
    case 129:
        return word(Date16::encode(c.OBD_Clear_Date));
    default:
        return {0, 0};
    }
}

std::array<std::uint8_t, 2> ParamCodec::buildPair(int code) const {
    const C &c = config_;
    if (auto [fa, fb] = plainPairFields(code); fa)
        return {low8(c.*fa), low8(c.*fb)};
    if (auto [fa, fb] = primingPairFields(code); fa)
        return {low8(c.*fa / 2), low8(c.*fb / 2)};
    if (code >= 125 && code <= 128) {
        const auto &values = code <= 126 ? c.DIS_PI : c.DIS_GI;
        // Two codes cover each array of eight, four values per code: 125 and 127 start at index 0,
        // 126 and 128 at index 4. The lower index takes the low half of its byte, so values 3 and
        // 5 are packed as 5 x 16 + 3 = 83.
        const int first = (code - 125) % 2 * 4;
        return {low8((values[first + 1] & 15) * 16 + (values[first] & 15)),
                low8((values[first + 3] & 15) * 16 + (values[first + 2] & 15))};
    }
    if (code >= 149 && code <= 158) {
        const OBD_Kind_Settings &kind = c.OBD_Kind[code - 149];
        // The delay travels in steps of 5 with the remainder dropped: 12 is sent as 2 and reads
        // back as 10.
        return {low8(kind.Filter), low8(kind.Delay / 5)};
    }
    const bool rule22 = c.ruleHolds(FirmwareRule::Rule_22);
    const bool rule27 = c.ruleHolds(FirmwareRule::Rule_27);
    switch (code) {
    case 65:
        return {packFlags(c, Flags65A), packFlags(c, Flags65B)};
    case 66:
        // PG_Yellow_Wire is spread over two bits of the second byte: 1 sets bit 5, 2 sets bit 3 if
        // Rule_27 holds, and other values set neither. A switch tied to a firmware rule goes out
        // as 0 when that rule does not hold.
        return {
            std::uint8_t(bitIf(c.PG_Dry_Start_ON, 0) | bitIf(c.RPM_Virtual_ON, 1) |
                         bitIf(c.OBD_ON, 2) | bitIf(c.RPM_Virtual_Logic_ON, 3) |
                         bitIf(c.RPM_Virtual_Logic_BS, 4) | bitIf(c.RPM_GI_Close_ON && rule22, 5) |
                         bitIf(c.PG_GAS_Accident_ON, 6) | bitIf(c.MAZDA_Mode_ON, 7)),
            std::uint8_t(
                bitIf(c.GPG_RPM_Idle_ON, 0) | bitIf(c.GPG_CutOff_Cycles_ON, 1) |
                bitIf(c.PG_GAS_Hot_Engine_ON, 2) | bitIf(c.PG_Yellow_Wire == 2 && rule27, 3) |
                bitIf(c.ST_Block_Gas, 4) | bitIf(c.PG_Yellow_Wire == 1, 5) |
                bitIf(c.PI_StartStopMode_ON && rule22, 6) | bitIf(c.DIS_Active_ON && rule27, 7))};
    case 94:
        // The record holds names while the wire carries their positions in the catalogue lists, so
        // reordering a list changes the byte sent for the same name.
        return {low8(Catalogues::positionOf(catalogues_.RPM_Dividers, c.RPM_Divider)),
                low8(Catalogues::positionOf(catalogues_.levelSensorNames(), c.Level_Type))};
    case 95:
        // The ECU takes 0 as "not set": a zero travels as 128.
        return {low8(c.PG_Time == 0 ? 128 : c.PG_Time), low8(c.PG_Delay == 0 ? 128 : c.PG_Delay)};
    case 96:
        return {low8(c.PG_PrimingTime / 2), low8(c.PG_GAS_Accident_Num)};
    case 101:
        return {low8(Catalogues::positionOf(catalogues_.injectTypeNames(), c.Inject_Type)),
                low8(c.Inject_Num)};
    case 102:
        return {factorByte(c.Petrol_Filter_Factor), factorByte(c.MAZDA_Mode_Factor)};
    case 103:
        return {low8(Catalogues::positionOf(catalogues_.pumpNames(), c.Pump_Type)),
                low8(c.Pump_Time)};
    case 104:
        return {low8(Catalogues::positionOf(catalogues_.mapSensorNames(), c.MAP_Sensor_Type)),
                low8(Catalogues::positionOf(catalogues_.lambdaNames(), c.Lambda_Type))};
    case 164:
        // Steps of 10 with the remainder dropped: 125 is sent as 12 and reads back as 120. The
        // second byte is unused and stays 0.
        return {low8(c.GV_Acceleration / 10), 0};
    default:
        return {0, 0};
    }
}

void ParamCodec::Decode_Param(int code, std::uint8_t r0, std::uint8_t r1) {
    switch (ParamKindTable::kindOf(code)) {
    case ParamKindTable::Kind::Word:
        // A reply of r0 = 44 and r1 = 1 makes the word 44 + 256 = 300. The high byte is handed
        // over separately as well because 88, 89 and 124 keep flags in it. Code 36 is a word but
        // has no field to set.
        if (code != 36)
            decodeWord(code, r0 + 256 * r1, r1);
        break;
    case ParamKindTable::Kind::Pair:
        decodePair(code, r0, r1);
        break;
    case ParamKindTable::Kind::None:
        break;
    }
}

void ParamCodec::decodeWord(int code, int w, std::uint8_t r1) {
    C &c = config_;
    if (auto f = plainWordField(code)) {
        c.*f = w;
        return;
    }
    if (auto f = rpmField(code)) {
        c.*f = Rpm::decode(w);
        return;
    }
    if (auto f = pressureField(code)) {
        // Scaled with the C1 and C2 the record holds at this moment. A pressure decoded before 67
        // and 68 would be computed with the coefficients of the previous sensor.
        c.*f = pressureOf(w);
        return;
    }
    if (auto f = thousandField(code)) {
        c.*f = w / 1000;
        return;
    }
    if (auto f = temperatureField(code)) {
        // Without the table the raw value cannot be read; the field keeps what it holds.
        if (hasTemperatureTable())
            c.*f = temperatureOf(w);
        return;
    }
    if (auto flag = kindFlag(code)) {
        for (int k = 0; k < C::OBD_Kind_Count; ++k)
            c.OBD_Kind[k].*flag = bit(w, k);
        return;
    }
    if (const VoltSpec v = voltField(code); v.field) {
        c.*v.field = v.decode(w);
        return;
    }
    const bool rule27 = c.ruleHolds(FirmwareRule::Rule_27);
    switch (code) {
    case 69:
        break; // the offset comes from the identification
    case 71:
        c.RPM_Filter = Ticks4::decode(w);
        break;
    case 74:
        c.GP_PressMore = pressureOf(w) / 100;
        break;
    case 79:
        c.GPG_RPM_Petrol = w; // converted when parameter 88 tells the unit
        break;
    case 80:
        c.GPG_RPM_Gas = w;
        break;
    case 88:
        // Only the two low bits of the high byte belong to the threshold. The bytes 18 and 88 give
        // 2 x 256 + 88 = 600, and the remaining 16 is Level_Invert.
        c.Level1 = (r1 & 3) * 256 + (w & 0xFF);
        c.GV_PWM_ON = bit(r1, 2) && c.ruleHolds(FirmwareRule::Rule_30);
        c.GPG_INJ_On = bit(r1, 3) && rule27;
        c.Level_Invert = bit(r1, 4);
        c.Level_90 = bit(r1, 5);
        c.Level_Buzzer_ON = bit(r1, 6);
        c.GP_Buzzer_ON = bit(r1, 7);
        // Until here the two speeds are the raw words left by parameters 79 and 80. They are
        // converted in place, so 88 has to follow a fresh read of both; decoding it again on its
        // own would convert values already converted.
        if (!c.GPG_INJ_On) {
            c.GPG_RPM_Petrol = Rpm::decode(c.GPG_RPM_Petrol);
            c.GPG_RPM_Gas = Rpm::decode(c.GPG_RPM_Gas);
        }
        break;
    case 89:
        c.Level2 = (r1 & 3) * 256 + (w & 0xFF);
        c.PI_Enrichment_ON = bit(r1, 2) && c.ruleHolds(FirmwareRule::Rule_30_Dated);
        break;
    case 124: {
        const int magnitude = (r1 & 127) * 256 + (w & 0xFF);
        // The bytes 129 and 44 give the magnitude 300 with the sign bit set, hence -300.
        c.Offset_Adjust_CLB = bit(r1, 7) ? -magnitude : magnitude;
        break;
    }
    case 129:
        c.OBD_Clear_Date = Date16::decode(w);
        break;
    default:
        break;
    }
}

void ParamCodec::decodePair(int code, std::uint8_t r0, std::uint8_t r1) {
    C &c = config_;
    if (auto [fa, fb] = plainPairFields(code); fa) {
        c.*fa = r0;
        c.*fb = r1;
        // PG_Yellow_Wire comes from parameter 66, so 66 must be decoded first or the pauses land
        // under the function selected before. The range test skips the catalogue when the number
        // has no entry there.
        if (code == 123 && c.PG_Yellow_Wire >= 0 &&
            c.PG_Yellow_Wire < catalogues_.YW_Functions.size()) {
            // Remembered so that switching the function back shows the pauses last read.
            catalogues_.YW_Functions[c.PG_Yellow_Wire].Timer_1 = r0;
            catalogues_.YW_Functions[c.PG_Yellow_Wire].Timer_2 = r1;
        }
        return;
    }
    if (auto [fa, fb] = primingPairFields(code); fa) {
        c.*fa = r0 * 2;
        c.*fb = r1 * 2;
        return;
    }
    if (code >= 125 && code <= 128) {
        auto &values = code <= 126 ? c.DIS_PI : c.DIS_GI;
        const int first = (code - 125) % 2 * 4;
        // Reverse of the packing in buildPair(): 83 splits into 3 for the lower index and 5 for
        // the next.
        values[first] = r0 & 15;
        values[first + 1] = r0 >> 4;
        values[first + 2] = r1 & 15;
        values[first + 3] = r1 >> 4;
        return;
    }
    if (code >= 149 && code <= 158) {
        c.OBD_Kind[code - 149].Filter = r0;
        c.OBD_Kind[code - 149].Delay = r1 * 5;
        return;
    }
    const bool rule22 = c.ruleHolds(FirmwareRule::Rule_22);
    const bool rule27 = c.ruleHolds(FirmwareRule::Rule_27);
    switch (code) {
    case 65:
        unpackFlags(c, Flags65A, r0);
        unpackFlags(c, Flags65B, r1);
        break;
    case 66:
        c.PG_Dry_Start_ON = bit(r0, 0);
        c.RPM_Virtual_ON = bit(r0, 1);
        c.OBD_ON = bit(r0, 2);
        c.RPM_Virtual_Logic_ON = bit(r0, 3);
        c.RPM_Virtual_Logic_BS = bit(r0, 4);
        c.RPM_GI_Close_ON = bit(r0, 5) && rule22;
        c.PG_GAS_Accident_ON = bit(r0, 6);
        c.MAZDA_Mode_ON = bit(r0, 7);
        c.GPG_RPM_Idle_ON = bit(r1, 0);
        c.GPG_CutOff_Cycles_ON = bit(r1, 1);
        c.PG_GAS_Hot_Engine_ON = bit(r1, 2);
        c.ST_Block_Gas = bit(r1, 4);
        // Neither bit set means function 0. Bit 5 is tested last and so wins if both bits arrive
        // set; bit 3 counts only under Rule_27.
        c.PG_Yellow_Wire = 0;
        if (bit(r1, 3) && rule27)
            c.PG_Yellow_Wire = 2;
        if (bit(r1, 5))
            c.PG_Yellow_Wire = 1;
        c.PI_StartStopMode_ON = bit(r1, 6) && rule22;
        c.DIS_Active_ON = bit(r1, 7) && rule27;
        // Not sent as a value of its own but derived from two switches read above: 1 without
        // RPM_Virtual_ON, otherwise 3 with RPM_Virtual_Logic_ON and 2 without it.
        c.RPM_Brown_Wire = !c.RPM_Virtual_ON ? 1 : (c.RPM_Virtual_Logic_ON ? 3 : 2);
        break;
    case 94:
        c.RPM_Divider = Catalogues::textAt(catalogues_.RPM_Dividers, r0);
        c.Level_Type = Catalogues::textAt(catalogues_.levelSensorNames(), r1);
        break;
    case 95:
        // Reverses the substitution made in buildPair(): 128 stands for zero, other bytes for
        // themselves.
        c.PG_Time = r0 == 128 ? 0 : r0;
        c.PG_Delay = r1 == 128 ? 0 : r1;
        break;
    case 96:
        c.PG_PrimingTime = r0 * 2;
        c.PG_GAS_Accident_Num = r1;
        break;
    case 101:
        c.Inject_Type = Catalogues::textAt(catalogues_.injectTypeNames(), r0);
        c.Inject_Num = r1;
        break;
    case 102:
        c.Petrol_Filter_Factor = factorOfByte(r0);
        c.MAZDA_Mode_Factor = factorOfByte(r1);
        break;
    case 103:
        c.Pump_Type = Catalogues::textAt(catalogues_.pumpNames(), r0);
        c.Pump_Time = r1;
        break;
    case 104:
        c.MAP_Sensor_Type = Catalogues::textAt(catalogues_.mapSensorNames(), r0);
        // Lambda positions count from 1 on the wire, hence the r1 - 1 below. A byte of 0 or one
        // past the end of the list leaves Lambda_Scale as it was.
        c.Lambda_Type = Catalogues::textAt(catalogues_.lambdaNames(), r1);
        // The indicator scale belongs to the sensor; keep it in step with the type read.
        if (r1 >= 1 && r1 <= catalogues_.Lambda_Types.size())
            c.Lambda_Scale = catalogues_.Lambda_Types.at(r1 - 1).Lambda_Scale;
        break;
    case 164:
        c.GV_Acceleration = r0 * 10;
        break;
    default:
        break;
    }
}
