// What a Trelvi writes on its standard output, as Trelvo reads it: any bytes,
// in any chunks. No crash; every line is kept to its bound; a message written
// by the programs reads back as itself; and whatever the window claims, the
// stops Trelvo owes when it ends name only the port the window was started
// for or the port the device table gives the named entry.
#include "line_splitter.h"
#include "settings.h"
#include "throttle_channel.h"
#include "throttle_guard.h"

#include <array>
#include <cstdlib>
#include <string>

namespace {

bool Believable(const tvx::DrivenPort& port, const std::array<int, tvx::DeviceCount>& devicePorts)
{
    if (port.Index == 3 && port.ComPort == 4)
        return true; // the port the window was started for
    // A switch to an entry without a port ("drives 7 0") is believed too: the
    // window then drives nothing.
    return port.Index >= 0 && port.Index < tvx::DeviceCount
        && devicePorts[static_cast<std::size_t>(port.Index)] == port.ComPort;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // No folder: nothing is recorded on the disk.
    tvx::ThrottleGuard guard({}, "/work", tvx::RegisteredThrottle {});
    std::array<int, tvx::DeviceCount> devicePorts {};
    devicePorts[3] = 4;
    devicePorts[5] = 9;
    devicePorts[7] = 12;
    guard.SetDevicePorts(devicePorts);
    guard.Started(1, 4242, 0, 3, 4, 0);

    tvx::LineSplitter splitter;
    const char* bytes = reinterpret_cast<const char*>(data);
    // The first byte chooses the chunk size, as the pipe may deliver any.
    const std::size_t chunk = size > 0 ? 1 + data[0] % 64 : 1;
    std::int64_t now = 0;
    for (std::size_t at = 0; at < size; at += chunk) {
        splitter.Feed(bytes + at, at + chunk <= size ? chunk : size - at);
        for (const std::string& line : splitter.TakeLines()) {
            if (line.size() > tvx::LineSplitter::MaxLineLength)
                std::abort();
            const tvx::ChannelMessage message = tvx::ParseChannelLine(line);
            if (message.What == tvx::ChannelMessage::Kind::Drives) {
                std::string written = tvx::DrivesLine(message.ThrottleIndex, message.ComPort);
                written.pop_back(); // the line end
                if (tvx::ParseChannelLine(written).ComPort != message.ComPort)
                    std::abort();
            }
            guard.Heard(1, message, now += 10);
            if (!Believable(guard.Current(1), devicePorts))
                std::abort();
        }
    }
    for (const tvx::GuardAction& action : guard.Ended(1, now + 10)) {
        if (action.What == tvx::GuardAction::Kind::StopPort && !Believable(action.Port, devicePorts))
            std::abort();
    }
    return 0;
}
