/*
 * Checks TakeNextThrottle, which each click of the drive button calls to pick the next device that
 * has a port. Each case gives the listed devices a port, then calls it once per expected click.
 * Describe turns each result into text, so a mismatch reads plainly. A click yields a start with
 * device and slot, or no further device, or no further window.
 */
#include "throttle_slots.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tvx {
namespace {

using Kind = NextThrottle::Kind;

struct ClickCase {
    const char* What;
    std::vector<int> DevicesWithPort;
    std::vector<NextThrottle> Clicks; // what each click of the drive button gets
};

// The "?" text is reached only for a Kind value outside the three cases.
std::string Describe(const NextThrottle& n)
{
    switch (n.What) {
    case Kind::Start:
        return "start " + std::to_string(n.Device) + " in slot " + std::to_string(n.Slot);
    case Kind::NoFurtherWindow:
        return "no further window";
    case Kind::NoFurtherDevice:
        return "no further device";
    }
    return "?";
}

TEST(NextThrottleTest, EachClickTakesTheNextDeviceWithAPort)
{
    const NextThrottle noDevice { Kind::NoFurtherDevice, 0, 0 };
    const NextThrottle noWindow { Kind::NoFurtherWindow, 0, 0 };
    const ClickCase cases[] = {
        { "gaps are passed over, slots follow the starts", { 1, 3 },
            { { Kind::Start, 1, 0 }, { Kind::Start, 3, 1 }, noDevice, noWindow, noWindow } },
        { "device 0 counts", { 0 }, { { Kind::Start, 0, 0 }, noDevice, noWindow } },
        { "the last device is the last start", { 16 }, { { Kind::Start, 16, 0 }, noWindow } },
        { "no device found", {}, { noDevice, noWindow } },
    };
    for (const ClickCase& c : cases) {
        auto state = std::make_unique<TrelvoState>();
        for (int d : c.DevicesWithPort)
            state->DeviceTable[static_cast<std::size_t>(d)].ComPort = 3 + d;
        for (std::size_t i = 0; i < c.Clicks.size(); ++i)
            EXPECT_EQ(Describe(TakeNextThrottle(*state)), Describe(c.Clicks[i])) << c.What << ", click " << i + 1;
    }
}

TEST(NextThrottleTest, SlotsBeyondTheLastReuseTheLast)
{
    auto state = std::make_unique<TrelvoState>();
    state->DeviceTable[4].ComPort = 7;
    // The slot is held at 16 while NextSlot still advances to DeviceCount + 3. NextDevice moves to
    // 5, so the next search begins after device 4.
    state->NextSlot = DeviceCount + 2;
    const NextThrottle next = TakeNextThrottle(*state);
    EXPECT_EQ(Describe(next), "start 4 in slot 16");
    EXPECT_EQ(state->NextDevice, 5);
    EXPECT_EQ(state->NextSlot, DeviceCount + 3);
}

} // namespace
} // namespace tvx
