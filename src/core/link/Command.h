#pragma once

#include <cstdint>

// Command codes of the ECU application (address 29).
namespace Command {

enum : std::uint8_t {
    Connect = 33,
    Set_Work_Mode = 34,
    Announce_Length = 35,
    Service_Action = 36,
    Read_Ident = 48,
    Read_Live = 49,
    Read_Password = 50,
    Read_Service_Time = 51,
    Read_Car_Num = 52,
    Read_Params = 53,
    Read_Map = 54,
    Read_Correction = 55,
    Write_Password = 56,
    Write_Service_Time = 57,
    Write_Car_Num = 58,
    Write_Params = 59,
    Write_Map = 60,
    Write_Correction = 61,
    Read_Params2 = 62,
    Write_Params2 = 63,
    Write_RC_Table = 159,
    Read_RC_Table = 160,
};

// Parameter codes: a parameter entry sent on its own carries one of these as its command.
constexpr bool isParameterCode(int code) {
    return (code >= 65 && code <= 158) || (code >= 161 && code <= 166);
}

// Work modes as the ECU reports and takes them.
enum WorkMode : std::uint8_t { Petrol = 1, Automat = 2, Gas = 4, PetrolDuringCalibration = 129 };

// Bits of ServiceFlags, sent with Service_Action.
enum ServiceFlag : std::uint8_t {
    InjectionDetection = 0x01,
    ClearGasAccidents = 0x02,
    ClearErrorMemory = 0x04,
    PumpTest = 0x08,
    ChangeCpuClock = 0x10,
};

// Boot loader commands (address 253) that the link itself needs to know.
namespace Loader {
enum : std::uint8_t { Connect = 129, Header = 131, Record = 134 };
}

} // namespace Command
