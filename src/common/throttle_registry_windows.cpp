// The record of started Trelvi on Windows: not built yet. Nothing is
// recorded, no process is found, and no signal is sent, so a Trelvo on
// Windows neither ends nor stops the windows of an earlier one.
#include "throttle_registry_platform.h"

namespace tvx {

long OwnProcessId()
{
    return 0;
}

bool ProcessStartTime(long, std::uint64_t&)
{
    return false;
}

std::filesystem::path ProcessProgram(long)
{
    return {};
}

std::string HostName()
{
    return {};
}

std::string BootId()
{
    return {};
}

bool SignalProcess(long, bool)
{
    return false;
}

RegistryFolder PlatformRegistryFolder()
{
    return {};
}

bool ReadRecordFile(const std::filesystem::path&, std::string&, std::size_t)
{
    return false;
}

} // namespace tvx
