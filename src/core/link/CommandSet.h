#pragma once

#include "link/Request.h"

#include <QByteArray>
#include <array>
#include <cstdint>

// Lengths the ECU announces in its identification; they size several replies.
struct EcuLengths {
    int identification = 0;  // byte 2 of the connect reply
    int liveData = 0;        // byte 39 of the identification
    int parameterBlock = 0;  // byte 40 of the identification
    int parameterBlock2 = 0; // byte 70 of the identification, when present
    int correctionC = 19;    // identification values 4, 7 and 12
    int correctionR = 23;
    int correctionV = 11;
};

// The builders of every request of the ECU application and the registers they read. Builders
// return the frame; staging it is the link's job. The address of every request except the
// connect request is the one of the request last sent.
class CommandSet {
public:
    static constexpr int AckLength = 3;
    static constexpr int SimpleLength = 5;

    EcuLengths lengths;
    int WriteLength = 0;
    std::uint8_t ServiceFlags = 0;
    std::uint8_t forceGasMask = 0;
    std::uint8_t currentWorkMode = 0;
    bool autoCalibrationRunning = false;

    // Reply length of a request with this command code under the current lengths.
    int replyLength(std::uint8_t code) const;
    int correctionFrameLength() const;

    static Request Connect();
    Request simple(std::uint8_t address, std::uint8_t code) const;
    Request Read_Ident(std::uint8_t address) const;
    Request Read_Live(std::uint8_t address) const;
    Request Read_Password(std::uint8_t address) const;
    Request Read_Service_Time(std::uint8_t address) const;
    Request Read_Car_Num(std::uint8_t address) const;
    Request Read_Params(std::uint8_t address) const;
    Request Read_Map(std::uint8_t address) const;
    Request Read_Correction(std::uint8_t address) const;
    Request Read_Params2(std::uint8_t address) const;
    Request Read_RC_Table(std::uint8_t address) const;

    // Work mode requests; previousStaged is the request staged before, whose mode byte
    // Next_Work_Mode keeps when the current mode is none of the three.
    Request Next_Work_Mode(std::uint8_t address, const QByteArray &previousStaged) const;
    Request Force_Gas(std::uint8_t address) const;
    Request Set_Petrol(std::uint8_t address) const;
    Request Set_Automat(std::uint8_t address) const;

    Request Announce_Length(std::uint8_t address) const;
    // Sends the pending service actions and clears them.
    Request Service_Action(std::uint8_t address);

    // Bulk writes: WriteLength bytes; the payload is cut or padded with zeros to fit.
    Request bulk(std::uint8_t address, std::uint8_t code, const QByteArray &payload) const;
    Request Write_Password(std::uint8_t address, const QByteArray &block64) const;
    Request Write_Service_Time(std::uint8_t address, const QByteArray &block8) const;
    // The car number's 8-bit characters, padded with 255 to 8 bytes.
    Request Write_Car_Num(std::uint8_t address, const QByteArray &carNumber) const;
    Request Write_Params(std::uint8_t address, const QByteArray &entries) const;
    Request Write_Map(std::uint8_t address, const QByteArray &map) const;
    Request Write_Correction(std::uint8_t address, const QByteArray &tables) const;
    Request Write_Params2(std::uint8_t address, const QByteArray &entries) const;
    Request Write_RC_Table(std::uint8_t address, const QByteArray &table128) const;

    // One parameter entry sent on its own (code and two value bytes); the ECU acks it.
    static Request parameterEntry(std::uint8_t address, std::uint8_t code,
                                  std::array<std::uint8_t, 2> value);

private:
    Request workMode(std::uint8_t address, std::uint8_t byte2, std::uint8_t byte3) const;
    Request twoByte(std::uint8_t address, std::uint8_t code, int value) const;
};
