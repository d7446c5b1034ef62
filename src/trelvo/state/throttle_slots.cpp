/*
 * Works out where each throttle window opens for a given desktop width, and which device and
 * window slot the drive button takes next by advancing NextDevice and NextSlot in TrelvoState.
 */
#include "throttle_slots.h"

namespace tvx {

std::array<ScreenPoint, DeviceCount> ThrottleWindowSlotsForWidth(int desktopWidth)
{
    static constexpr int Columns[] = { 10, 220, 430, 640, 850, 1060 };
    std::array<ScreenPoint, DeviceCount> slots {};
    if (desktopWidth >= WideDesktopWidth) {
        static constexpr int Rows[] = { 350, 610, 700 };
        // On a wide desktop, device 7 lands at Columns[7 % 6] = 220 and Rows[7 / 6] = 610.
        for (int i = 0; i < DeviceCount; ++i)
            slots[i] = { Columns[i % 6], Rows[i / 6] };
    } else {
        for (int i = 0; i < DeviceCount; ++i)
            slots[i] = { Columns[i % 4], 350 + 40 * (i / 4) };
    }
    return slots;
}

NextThrottle TakeNextThrottle(TrelvoState& state)
{
    NextThrottle next;
    if (state.NextDevice >= DeviceCount) {
        next.What = NextThrottle::Kind::NoFurtherWindow;
        return next;
    }
    while (state.DeviceTable[static_cast<std::size_t>(state.NextDevice)].ComPort <= 0) {
        if (++state.NextDevice >= DeviceCount) {
            next.What = NextThrottle::Kind::NoFurtherDevice;
            return next;
        }
    }
    next.Device = state.NextDevice++;
    // Once every slot is taken, further windows reuse the last slot while NextSlot keeps counting.
    next.Slot = state.NextSlot < DeviceCount ? state.NextSlot : DeviceCount - 1;
    ++state.NextSlot;
    return next;
}

} // namespace tvx
