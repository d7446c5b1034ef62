/*
 * Checks the screen position of each throttle window slot for a given screen width. At width 1280,
 * six slots fill a row with x running from 10 to 1060 in steps of 210, and the rows lie at y 350,
 * 610 and 700. Below that width, four slots fill a row from y 350 in steps of 40. For example, at
 * width 1279 slot 9 is row 2, column 1, so x = 10 + 210 = 220 and y = 350 + 80 = 430.
 */
#include "throttle_slots.h"

#include <gtest/gtest.h>

#include <string>

namespace tvx {
namespace {

struct SlotCase {
    int Width;
    int Slot;
    ScreenPoint Expected;
};

class ThrottleSlotsTest : public ::testing::TestWithParam<SlotCase> { };

TEST_P(ThrottleSlotsTest, SlotPosition)
{
    const SlotCase c = GetParam();
    const auto slots = ThrottleWindowSlotsForWidth(c.Width);
    EXPECT_EQ(slots[c.Slot].X, c.Expected.X) << "width " << c.Width << " slot " << c.Slot;
    EXPECT_EQ(slots[c.Slot].Y, c.Expected.Y) << "width " << c.Width << " slot " << c.Slot;
}

// Row starts and ends of both layouts, at the width where they switch.
INSTANTIATE_TEST_SUITE_P(Layouts, ThrottleSlotsTest,
    ::testing::Values(SlotCase { 1280, 0, { 10, 350 } }, SlotCase { 1280, 5, { 1060, 350 } },
        SlotCase { 1280, 6, { 10, 610 } }, SlotCase { 1280, 11, { 1060, 610 } }, SlotCase { 1280, 12, { 10, 700 } },
        SlotCase { 1280, 16, { 850, 700 } }, SlotCase { 1920, 13, { 220, 700 } }, SlotCase { 1279, 0, { 10, 350 } },
        SlotCase { 1279, 3, { 640, 350 } }, SlotCase { 1279, 4, { 10, 390 } }, SlotCase { 1279, 9, { 220, 430 } },
        SlotCase { 1279, 15, { 640, 470 } }, SlotCase { 1279, 16, { 10, 510 } }, SlotCase { 0, 5, { 220, 390 } }),
    [](const ::testing::TestParamInfo<SlotCase>& param) {
        // Builds instance names such as Width1280Slot0, letters and digits only, as gtest requires
        // of parameter names.
        return "Width" + std::to_string(param.param.Width) + "Slot" + std::to_string(param.param.Slot);
    });

} // namespace
} // namespace tvx
