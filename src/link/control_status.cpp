#include "control_status.h"

#include <algorithm>
#include <cstdio>

namespace tvx {

namespace {

LinkFrame Control(int b1, int b2, int b3, int b4, int b5, int b7, int b8)
{
    LinkFrame f {};
    f[0] = ControlStatus;
    f[1] = LowByte(b1);
    f[2] = LowByte(b2);
    f[3] = LowByte(b3);
    f[4] = LowByte(b4);
    f[5] = LowByte(b5);
    f[7] = LowByte(b7);
    f[8] = LowByte(b8);
    SealFrame(f);
    return f;
}

} // namespace

LinkFrame StatusQueryRequest()
{
    return Control(0, 0, 0, 0, 0, 0, 0);
}
LinkFrame StatusQueryWithReversingPulseRequest()
{
    return Control(0, 0, 0, 0, 0, 1, 0);
}
LinkFrame SetSpeedRequest(int setPoint)
{
    return Control(0, 0, 1, std::clamp(setPoint, 0, 255), 0, 0, 0);
}
LinkFrame ImmediateStopRequest()
{
    return Control(0, 0, 1, 0, 1, 0, 0);
}
LinkFrame StopDirectionRequest(bool left)
{
    return Control(0, 0, 1, 0, 1, 1, left ? 1 : 0);
}
LinkFrame SelectVehicleRequest(int vehicleNumber)
{
    return Control(1, vehicleNumber, 0, 0, 0, 0, 0);
}

int AddressOf(std::uint8_t addressModel)
{
    return addressModel & 31;
}
int ModelIndexOf(std::uint8_t addressModel)
{
    return (addressModel & 224) / 32;
}

StatusReply DecodeStatusReply(const LinkFrame& reply)
{
    StatusReply s;
    s.Acknowledge = reply[0];
    s.SelectedVehicle = reply[1];
    s.SetPoint = reply[2];
    s.ActualValue = reply[3];
    s.Direction = reply[4];
    s.DeviceMessage = reply[5];
    s.FullScale = reply[6];
    s.Address = AddressOf(reply[7]);
    s.ModelIndex = ModelIndexOf(reply[7]);
    s.FirmwareMajor = reply[8];
    s.FirmwareMinor = reply[9];
    return s;
}

std::string FormatVolts(int value, int fullScale)
{
    // Work in hundredths of a volt with integers so the rounding of the
    // shown tenth never depends on floating-point representation.
    const long hundredths = static_cast<long>(value) * fullScale * 100 / 2550;
    const long tenths = (hundredths + 5) / 10;
    char text[32];
    std::snprintf(text, sizeof text, "%ld.%ldV", tenths / 10, tenths % 10);
    return text;
}

std::string FormatFirmware(int major, int minor)
{
    // minor is hundredths; values above 99 carry into the whole part.
    const int hundredths = major * 100 + minor;
    char text[32];
    std::snprintf(text, sizeof text, "%d.%02d", hundredths / 100, hundredths % 100);
    return text;
}

int FirmwareTimeLimit(int major, int minor)
{
    return (major == 1 && minor < 74) ? 90 : 240;
}

} // namespace tvx
