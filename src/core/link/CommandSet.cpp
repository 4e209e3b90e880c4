/*
 * Builds the request for each ECU command as a frame paired with the reply length to expect. Reads
 * go through simple() and take their length from replyLength(); block writes go through bulk(),
 * and short settings through workMode() or twoByte(), which expect an acknowledgement. The results
 * depend on state set beforehand: lengths for reads, WriteLength for block writes, and the mode,
 * mask and flag fields for control commands.
 */
#include "CommandSet.h"

#include "link/Command.h"
#include "link/Encodings.h"
#include "link/Frame.h"

#include <algorithm>

namespace {
// The cast keeps the bit pattern of values above 127, such as 129, in QByteArray's char cells.
QByteArray bytes(std::initializer_list<std::uint8_t> list) {
    QByteArray out;
    for (const auto b : list)
        out.append(static_cast<char>(b));
    return out;
}
} // namespace

// With C = 10, R = 6 and V = 2 this is 11 * 10 + 2 + 4 = 116 bytes.
int CommandSet::correctionFrameLength() const {
    return (lengths.correctionC + 1) * (lengths.correctionR + lengths.correctionV + 2) +
           lengths.correctionV + 4;
}

// The 3 added to the block lengths is the same frame overhead that bulk() subtracts. Block lengths
// are read at the time of the call, so lengths must match the ECU before a read request is built.
// Codes not listed, the writes among them, expect an acknowledgement.
int CommandSet::replyLength(std::uint8_t code) const {
    switch (code) {
    case Command::Connect:
        return 4;
    case Command::Read_Ident:
        return lengths.identification + 3;
    case Command::Read_Live:
        return lengths.liveData + 3;
    case Command::Read_Password:
        return 67;
    case Command::Read_Service_Time:
    case Command::Read_Car_Num:
        return 11;
    case Command::Read_Params:
        return lengths.parameterBlock + 3;
    case Command::Read_Map:
        return 57;
    case Command::Read_Correction:
        return correctionFrameLength();
    case Command::Read_Params2:
        return lengths.parameterBlock2 + 3;
    case Command::Read_RC_Table:
        return 131;
    default:
        return AckLength;
    }
}

// Uses the fixed ECU address where the other requests take one from the caller. The 4 repeats the
// Connect case of replyLength(); change both together.
Request CommandSet::Connect() {
    return {Frame::make(Frame::EcuAddress, Command::Connect,
                        bytes({Command::Connect, Command::Connect})),
            4};
}

// The command code is repeated as both data bytes: Read_Live carries 49, 49.
Request CommandSet::simple(std::uint8_t address, std::uint8_t code) const {
    return {Frame::make(address, code, bytes({code, code})), replyLength(code)};
}

Request CommandSet::Read_Ident(std::uint8_t a) const {
    return simple(a, Command::Read_Ident);
}
Request CommandSet::Read_Live(std::uint8_t a) const {
    return simple(a, Command::Read_Live);
}
Request CommandSet::Read_Password(std::uint8_t a) const {
    return simple(a, Command::Read_Password);
}
Request CommandSet::Read_Service_Time(std::uint8_t a) const {
    return simple(a, Command::Read_Service_Time);
}
Request CommandSet::Read_Car_Num(std::uint8_t a) const {
    return simple(a, Command::Read_Car_Num);
}
Request CommandSet::Read_Params(std::uint8_t a) const {
    return simple(a, Command::Read_Params);
}
Request CommandSet::Read_Map(std::uint8_t a) const {
    return simple(a, Command::Read_Map);
}
Request CommandSet::Read_Correction(std::uint8_t a) const {
    return simple(a, Command::Read_Correction);
}
Request CommandSet::Read_Params2(std::uint8_t a) const {
    return simple(a, Command::Read_Params2);
}
Request CommandSet::Read_RC_Table(std::uint8_t a) const {
    return simple(a, Command::Read_RC_Table);
}

// The first data byte is the gas mask and the second the mode; apart from Force_Gas(), the callers
// here send a mask of 0.
Request CommandSet::workMode(std::uint8_t address, std::uint8_t byte2, std::uint8_t byte3) const {
    return {Frame::make(address, Command::Set_Work_Mode, bytes({byte2, byte3})), AckLength};
}

Request CommandSet::Next_Work_Mode(std::uint8_t address, const QByteArray &previousStaged) const {
    // Fallback for a current mode outside the three below: byte 3 of the previously staged data is
    // used again, or 0 if there are fewer than four bytes.
    std::uint8_t next =
        previousStaged.size() > 3 ? static_cast<std::uint8_t>(previousStaged[3]) : 0;
    // Steps 1 to 2, 2 to 4 and 4 to 1. currentWorkMode is not advanced here, so a repeated call
    // gives the same mode until it is updated elsewhere.
    switch (currentWorkMode) {
    case Command::Petrol:
        next = Command::Automat;
        break;
    case Command::Automat:
        next = Command::Gas;
        break;
    case Command::Gas:
        next = Command::Petrol;
        break;
    default:
        break;
    }
    return workMode(address, 0, next);
}

Request CommandSet::Force_Gas(std::uint8_t address) const {
    return workMode(address, forceGasMask, Command::Gas);
}

Request CommandSet::Set_Petrol(std::uint8_t address) const {
    // 129 is Petrol with the top bit added, 128 + 1.
    return workMode(address, 0,
                    autoCalibrationRunning ? Command::PetrolDuringCalibration : Command::Petrol);
}

Request CommandSet::Set_Automat(std::uint8_t address) const {
    return workMode(address, 0, Command::Automat);
}

Request CommandSet::twoByte(std::uint8_t address, std::uint8_t code, int value) const {
    const auto v = Enc16(value);
    return {Frame::make(address, code, bytes({v[0], v[1]})), AckLength};
}

// Announces the length of the whole frame, overhead included. WriteLength must keep its value
// until the block itself is built, and lie between 3 and Frame::MaxLength, since bulk() clamps it
// and this request does not.
Request CommandSet::Announce_Length(std::uint8_t address) const {
    return twoByte(address, Command::Announce_Length, WriteLength);
}

Request CommandSet::Service_Action(std::uint8_t address) {
    // Flags gathered since the last call go out together: 0x0A asks for the pump test and for
    // clearing the gas accidents.
    const Request request = twoByte(address, Command::Service_Action, ServiceFlags);
    // Cleared after the frame is built, so each flag is sent once. A repeat has to reuse the
    // returned request, as a second call would carry 0.
    ServiceFlags = 0;
    return request;
}

Request CommandSet::bulk(std::uint8_t address, std::uint8_t code, const QByteArray &payload) const {
    // The lower bound keeps n - 3 from going negative; a WriteLength of 0 gives an empty body.
    const int n = std::clamp(WriteLength, 3, Frame::MaxLength);
    // WriteLength decides the size, not the payload: at 20 the body has 17 bytes, so 12 bytes of
    // payload gain five zeros and 30 are cut to 17.
    QByteArray body = payload.left(n - 3);
    body.append(QByteArray(n - 3 - body.size(), '\0'));
    return {Frame::make(address, code, body), AckLength};
}

// This and the other block writes do not set WriteLength themselves; it has to fit the block
// before the call.
Request CommandSet::Write_Password(std::uint8_t a, const QByteArray &block) const {
    return bulk(a, Command::Write_Password, block);
}
Request CommandSet::Write_Service_Time(std::uint8_t a, const QByteArray &block) const {
    return bulk(a, Command::Write_Service_Time, block);
}
Request CommandSet::Write_Car_Num(std::uint8_t a, const QByteArray &carNumber) const {
    // Brought to eight bytes with 255 first, so that bulk() does not fill a short number with
    // zeros: four characters are followed by four bytes of 255. A WriteLength of 11 carries
    // exactly these eight.
    QByteArray padded = carNumber.left(8);
    padded.append(QByteArray(8 - padded.size(), char(255)));
    return bulk(a, Command::Write_Car_Num, padded);
}
Request CommandSet::Write_Params(std::uint8_t a, const QByteArray &entries) const {
    return bulk(a, Command::Write_Params, entries);
}
Request CommandSet::Write_Map(std::uint8_t a, const QByteArray &map) const {
    return bulk(a, Command::Write_Map, map);
}
Request CommandSet::Write_Correction(std::uint8_t a, const QByteArray &tables) const {
    return bulk(a, Command::Write_Correction, tables);
}
Request CommandSet::Write_Params2(std::uint8_t a, const QByteArray &entries) const {
    return bulk(a, Command::Write_Params2, entries);
}
Request CommandSet::Write_RC_Table(std::uint8_t a, const QByteArray &table) const {
    return bulk(a, Command::Write_RC_Table, table);
}

// The parameter code itself serves as the command. The value arrives already encoded and goes out
// in the given byte order; the code is not checked against isParameterCode() here.
Request CommandSet::parameterEntry(std::uint8_t address, std::uint8_t code,
                                   std::array<std::uint8_t, 2> value) {
    return {Frame::make(address, code, bytes({value[0], value[1]})), AckLength};
}
