// Trelvi's command line: throttle index, window x and window y.
#pragma once

#include <string>
#include <vector>

namespace tvx {

struct ThrottleArguments {
    int ThrottleIndex = 0;
    int X = 0;
    int Y = 0;
};

// The first three arguments (program name excluded), each read as a
// leading decimal integer; a missing one counts as 0, further ones are
// ignored.
ThrottleArguments ParseThrottleArguments(const std::vector<std::string>& args);

// Whether the index names one of the 17 entries of the device table.
bool IsThrottleIndex(int index);

} // namespace tvx
