/*
 * Reads trelvi's throttle index and window position from the arguments with ParseIntegerLine,
 * counting missing ones as 0, and checks an index against DeviceCount.
 */
#include "command_line.h"

#include "settings.h"
#include "text_file.h"

namespace tvx {

ThrottleArguments ParseThrottleArguments(const std::vector<std::string>& args)
{
    const auto at = [&args](std::size_t i) { return i < args.size() ? ParseIntegerLine(args[i]) : 0; };
    ThrottleArguments result;
    result.ThrottleIndex = at(0);
    result.X = at(1);
    result.Y = at(2);
    return result;
}

bool IsThrottleIndex(int index)
{
    return index >= 0 && index < DeviceCount;
}

} // namespace tvx
