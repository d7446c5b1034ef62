// Screen positions handed to the on-screen throttles, in start order.
#pragma once

#include "trelvo_state.h"

#include <array>

namespace tvx {

// Desktops at least this wide take six throttle windows per row.
constexpr int WideDesktopWidth = 1280;

// Six per row on a wide desktop (the third row only 90 pixels below the
// second), otherwise four per row, 40 pixels apart, overlapping.
std::array<ScreenPoint, DeviceCount> ThrottleWindowSlotsForWidth(int desktopWidth);

} // namespace tvx
