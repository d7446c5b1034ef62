// What a Trelvi writes on its standard output, as Trelvo reads it: any bytes,
// in any chunks. No crash; every line is kept to its bound; what Trelvo then
// owes a throttle names a valid throttle; and a message written by the
// programs reads back as itself.
#include "settings.h"
#include "throttle_channel.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tvx::LineSplitter splitter;
    tvx::ThrottleWatch watch(3, 4);
    const char* bytes = reinterpret_cast<const char*>(data);
    // The first byte chooses the chunk size, as the pipe may deliver any.
    const std::size_t chunk = size > 0 ? 1 + data[0] % 64 : 1;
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
            watch.Take(message);
        }
    }
    if (watch.DrivenIndex() < 0 || watch.DrivenIndex() >= tvx::DeviceCount || watch.DrivenComPort() < 0)
        std::abort();
    if (watch.StopOwed() != (watch.ActionAtEnd() != tvx::ThrottleWatch::EndAction::None))
        std::abort();
    return 0;
}
