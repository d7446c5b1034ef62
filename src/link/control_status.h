// Request variants and reply decoding of the ControlStatus command (code 1),
// which identifies, polls and drives a throttle.
#pragma once

#include "link_frame.h"

#include <string>

namespace tvx {

// Bytes 1..9 of each request variant; byte 0 is 1, byte 10 the checksum.
LinkFrame StatusQueryRequest();
LinkFrame StatusQueryWithReversingPulseRequest();
LinkFrame SetSpeedRequest(int setPoint); // clamped to 0..255
LinkFrame ImmediateStopRequest();
LinkFrame StopDirectionRequest(bool left);
LinkFrame SelectVehicleRequest(int vehicleNumber);

struct StatusReply {
    int Acknowledge = 0;
    int SelectedVehicle = 0;
    int SetPoint = 0;
    int ActualValue = 0;
    int Direction = 0;
    int DeviceMessage = 0;
    int FullScale = 0; // tenths of a volt for value 255
    int Address = 0; // 0..31
    int ModelIndex = 0; // 0..7
    int FirmwareMajor = 0;
    int FirmwareMinor = 0;

    bool DirectionLeft() const { return Direction != 0; }
};

StatusReply DecodeStatusReply(const LinkFrame& reply);

int AddressOf(std::uint8_t addressModel);
int ModelIndexOf(std::uint8_t addressModel);

// value x FullScale / 2550 with one decimal and "V": 255 at 140 -> "14.0V".
std::string FormatVolts(int value, int fullScale);

// Firmware version with two decimals: 1, 5 -> "1.05".
std::string FormatFirmware(int major, int minor);

// Longest acceleration and braking time the firmware accepts: 90 s for
// versions 1.00 to 1.73, 240 s otherwise.
int FirmwareTimeLimit(int major, int minor);

} // namespace tvx
