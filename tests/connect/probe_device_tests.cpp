/*
 * Tests ProbeDevice, which opens COM plus the given number and writes one request. It waits
 * ProbeWaitMs once, judges the bytes waiting and closes the port. A reply, even unacknowledged or
 * followed by extra bytes, counts as Reply. A bad checksum counts as BadReply, and fewer than a
 * frame's bytes as Silent. The request is the 11 bytes 1, nine zeros, 1. A port that will not open
 * is NoPort and costs no write and no wait.
 */
#include "probe_device.h"

#include "scripted_port.h"

#include <gtest/gtest.h>

namespace tvx {
namespace {

// One scripted answer for COM4 and the outcome the probe must give for it.
struct ProbeCase {
    const char* Label;
    std::vector<std::uint8_t> Answer;
    ProbeOutcome Expected;
};

TEST(ProbeDevice, OutcomeFollowsTheBytesWaitingAfterOneFixedWait)
{
    std::vector<std::uint8_t> garbled = StatusReplyBytes(3, 0);
    // Flipping bit 0x40 of byte 10 keeps the length but breaks the check, which is expected as
    // BadReply.
    garbled[10] ^= 0x40;
    std::vector<std::uint8_t> tenBytes = StatusReplyBytes(3, 0);
    // One byte short of a frame counts as no answer at all.
    tenBytes.pop_back();
    std::vector<std::uint8_t> longer = StatusReplyBytes(3, 0);
    longer.push_back(0x55);
    const ProbeCase cases[] = {
        { "reply", StatusReplyBytes(3, 0), ProbeOutcome::Reply },
        { "unacknowledged reply", StatusReplyBytes(3, 0, 0), ProbeOutcome::Reply },
        { "more than a frame", longer, ProbeOutcome::Reply },
        { "wrong checksum", garbled, ProbeOutcome::BadReply },
        { "ten bytes", tenBytes, ProbeOutcome::Silent },
        { "nothing", {}, ProbeOutcome::Silent },
    };
    for (const ProbeCase& c : cases) {
        FakeClock clock;
        ScriptedPort ports(clock, {});
        ports.Answers["COM4"] = c.Answer;
        // Stray bytes are already waiting before the request. The expected results, including byte
        // 7 holding address 3, show they do not shift the reply.
        ports.Inject({ 0xAA, 0xBB }); // stray bytes from earlier traffic
        const ProbeResult result = ProbeDevice(ports, clock, 4);
        EXPECT_EQ(result.Outcome, c.Expected) << c.Label;
        EXPECT_EQ(ports.Opened, std::vector<std::string>({ "COM4" })) << c.Label;
        ASSERT_EQ(ports.Written.size(), 1u) << c.Label;
        EXPECT_EQ(ports.Written[0], std::vector<std::uint8_t>({ 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1 })) << c.Label;
        EXPECT_EQ(clock.Sleeps, std::vector<int>({ ProbeWaitMs })) << c.Label;
        EXPECT_EQ(ports.CloseCount, 1) << c.Label;
        if (c.Expected == ProbeOutcome::Reply) {
            EXPECT_EQ(result.Reply[7], 3) << c.Label;
        }
    }
}

// A device gone between the open and the request: the driver refuses the
// write, and the probe still closes the port itself.
TEST(ProbeDevice, ARequestThatCannotBeWrittenIsASilentDevice)
{
    FakeClock clock;
    ScriptedPort ports(clock, {});
    ports.Answers["COM4"] = StatusReplyBytes(3, 0);
    // Even with the write refused, the outcome is Silent and the probe closes the port itself
    // exactly once.
    ports.FailWrites = true;
    EXPECT_EQ(ProbeDevice(ports, clock, 4).Outcome, ProbeOutcome::Silent);
    EXPECT_EQ(ports.CloseCount, 1);
    EXPECT_FALSE(ports.IsOpen());
}

TEST(ProbeDevice, PortThatDoesNotOpenCostsNoWait)
{
    FakeClock clock;
    ScriptedPort ports(clock, {});
    ports.Answers["COM4"] = StatusReplyBytes(3, 0);
    // Port 0 and a port without a scripted answer both fail to open.
    for (int portNumber : { 0, 5 }) {
        EXPECT_EQ(ProbeDevice(ports, clock, portNumber).Outcome, ProbeOutcome::NoPort);
    }
    EXPECT_TRUE(ports.Written.empty());
    EXPECT_TRUE(clock.Sleeps.empty());
}

} // namespace
} // namespace tvx
