// Screen positions handed to the on-screen throttles, in start order, and
// which device and slot the drive button takes next.
#pragma once

#include "trelvo_state.h"

#include <array>

namespace tvx {

// Desktops at least this wide take six throttle windows per row.
constexpr int WideDesktopWidth = 1280;

// Six per row on a wide desktop (the third row only 90 pixels below the
// second), otherwise four per row, 40 pixels apart, overlapping.
std::array<ScreenPoint, DeviceCount> ThrottleWindowSlotsForWidth(int desktopWidth);

struct NextThrottle {
    enum class Kind {
        Start, // start a Trelvi for Device into Slot
        NoFurtherWindow, // every device had its turn since the last Close all
        NoFurtherDevice, // no device with a port after the last one started
    };
    Kind What = Kind::Start;
    int Device = 0;
    int Slot = 0;
};

// The drive button: the next device with a port from NextDevice on, into
// the next window slot (the last slot again once all are used). Both are
// used up by the start, even when it then fails; devices without a port are
// passed over for good.
NextThrottle TakeNextThrottle(TrelvoState& state);

} // namespace tvx
