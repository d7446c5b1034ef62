// "Trelvo.ini" from any bytes: no crash, and what was read writes back to a
// file that reads the same.
#include "settings.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tvx::StoredDeviceTable first;
    tvx::ParseSettings(std::string(reinterpret_cast<const char*>(data), size), first);
    tvx::StoredDeviceTable second;
    tvx::ParseSettings(tvx::FormatSettings(first), second);
    for (int i = 0; i < tvx::DeviceCount; ++i) {
        const int port = first[i].ComPort < 0 ? 0 : first[i].ComPort;
        if (first[i].Name != second[i].Name || first[i].Type != second[i].Type || port != second[i].ComPort)
            std::abort();
    }
    return 0;
}
