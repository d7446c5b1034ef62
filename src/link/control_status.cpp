#include "control_status.h"

#include <algorithm>
#include <cstdio>

namespace tvx {

namespace {

// A ControlStatus request by the names of its fields; a field not set
// stays 0, so the bare request is the status query.
class ControlRequest {
public:
    ControlRequest& SelectVehicle(int vehicleNumber)
    {
        frame_.Byte(1, 1).Byte(2, vehicleNumber);
        return *this;
    }
    ControlRequest& SetPoint(int setPoint)
    {
        frame_.Byte(3, 1).Byte(4, setPoint);
        return *this;
    }
    ControlRequest& Stop()
    {
        SetPoint(0);
        frame_.Byte(5, 1);
        return *this;
    }
    // Alone in a status query: the AC model's reversing pulse.
    ControlRequest& DirectionChange()
    {
        frame_.Byte(7, 1);
        return *this;
    }
    ControlRequest& Direction(bool left)
    {
        DirectionChange();
        frame_.Byte(8, left ? 1 : 0);
        return *this;
    }
    LinkFrame Frame() const { return frame_.Frame(); }

private:
    FrameBuilder frame_ { ControlStatus };
};

} // namespace

LinkFrame StatusQueryRequest()
{
    return ControlRequest().Frame();
}
LinkFrame StatusQueryWithReversingPulseRequest()
{
    return ControlRequest().DirectionChange().Frame();
}
LinkFrame SetSpeedRequest(int setPoint)
{
    return ControlRequest().SetPoint(std::clamp(setPoint, 0, 255)).Frame();
}
LinkFrame ImmediateStopRequest()
{
    return ControlRequest().Stop().Frame();
}
LinkFrame StopDirectionRequest(bool left)
{
    return ControlRequest().Stop().Direction(left).Frame();
}
LinkFrame SelectVehicleRequest(int vehicleNumber)
{
    return ControlRequest().SelectVehicle(vehicleNumber).Frame();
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
