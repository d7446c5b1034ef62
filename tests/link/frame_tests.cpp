/*
 * Checks the fixed 11-byte frame format: the XOR checksum in byte 10, the byte layout each request
 * builder produces, how a status reply is decoded, and the helpers that format volts and firmware
 * and pick a time limit from the firmware.
 */
#include "control_status.h"
#include "link_frame.h"

#include <gtest/gtest.h>

using namespace tvx;

TEST(Frame, ChecksumIsXorOfFirstTenBytes)
{
    LinkFrame f { 1, 2, 4, 8, 0, 0, 0, 0, 0, 16, 0xEE };
    SealFrame(f);
    // 1^2^4^8^16 is 31; the old 0xEE is overwritten, and flipping one bit of byte 3 breaks the
    // match.
    EXPECT_EQ(f[10], 1 ^ 2 ^ 4 ^ 8 ^ 16);
    EXPECT_TRUE(ChecksumMatches(f));
    f[3] ^= 0x40;
    EXPECT_FALSE(ChecksumMatches(f));
}

TEST(Frame, SendersUseTheLowEightBits)
{
    // Only the low eight bits are kept: 300 − 256 = 44, and −1 gives 255.
    EXPECT_EQ(LowByte(300), 44);
    EXPECT_EQ(LowByte(255), 255);
    EXPECT_EQ(LowByte(-1), 255);
}

TEST(ControlStatus, RequestVariantsCarryTheirFields)
{
    struct Case {
        const char* name;
        LinkFrame frame;
        LinkFrame expected;
    };
    // Each checksum follows the XOR rule, e.g. set speed 200 gives 1^1^200 = 200; speeds are
    // clamped to 0..255 before they go into byte 4.
    const Case cases[] = {
        { "status query", StatusQueryRequest(), { 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1 } },
        { "reversing pulse", StatusQueryWithReversingPulseRequest(), { 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0 } },
        { "set speed 200", SetSpeedRequest(200), { 1, 0, 0, 1, 200, 0, 0, 0, 0, 0, 1 ^ 1 ^ 200 } },
        { "set speed clamps high", SetSpeedRequest(300), { 1, 0, 0, 1, 255, 0, 0, 0, 0, 0, 1 ^ 1 ^ 255 } },
        { "set speed clamps low", SetSpeedRequest(-12), { 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0 } },
        { "immediate stop", ImmediateStopRequest(), { 1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1 } },
        { "stop left", StopDirectionRequest(true), { 1, 0, 0, 1, 0, 1, 0, 1, 1, 0, 1 } },
        { "stop right", StopDirectionRequest(false), { 1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0 } },
        { "select vehicle 1", SelectVehicleRequest(1), { 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.frame, c.expected) << c.name;
}

TEST(ControlStatus, DecodesTheReplyFields)
{
    // Byte 7, 0x9C = 156, is expected to give address 28 and model 4, which matches 4 × 32 + 28.
    const LinkFrame reply { 1, 7, 128, 64, 1, 2, 140, 0x9C, 1, 74, 0 };
    const StatusReply s = DecodeStatusReply(reply);
    EXPECT_EQ(s.Address, 28);
    EXPECT_EQ(s.ModelIndex, 4);
    EXPECT_EQ(s.SelectedVehicle, 7);
    EXPECT_EQ(s.SetPoint, 128);
    EXPECT_EQ(s.ActualValue, 64);
    EXPECT_TRUE(s.DirectionLeft());
    EXPECT_EQ(s.DeviceMessage, 2);
    EXPECT_EQ(s.FullScale, 140);
    EXPECT_EQ(s.FirmwareMajor, 1);
    EXPECT_EQ(s.FirmwareMinor, 74);
}

TEST(ControlStatus, VoltsFirmwareAndTimeLimit)
{
    // The expectations fit value × full scale / 2550 to one decimal: 100 × 120 / 2550 = 4.705…,
    // shown as 4.7V; a zero value or a zero scale gives 0.0V.
    EXPECT_EQ(FormatVolts(255, 140), "14.0V");
    EXPECT_EQ(FormatVolts(255, 0), "0.0V");
    EXPECT_EQ(FormatVolts(0, 120), "0.0V");
    EXPECT_EQ(FormatVolts(100, 120), "4.7V"); // 4.705...
    EXPECT_EQ(FormatVolts(128, 160), "8.0V"); // 8.031...
    EXPECT_EQ(FormatFirmware(1, 5), "1.05");
    EXPECT_EQ(FormatFirmware(2, 0), "2.00");

    struct Case {
        int major, minor, limit;
    };
    // Here only major 1 with a minor below 74 gets 90; 0.99 and 2.00 get 240, like 1.74.
    const Case cases[] = { { 1, 73, 90 }, { 1, 0, 90 }, { 1, 74, 240 }, { 0, 99, 240 }, { 2, 0, 240 } };
    for (const auto& c : cases)
        EXPECT_EQ(FirmwareTimeLimit(c.major, c.minor), c.limit) << c.major << "." << c.minor;
}
