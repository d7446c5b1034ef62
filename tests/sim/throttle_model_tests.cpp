// The simulated throttle's behaviour, on a clock the test moves by hand.
#include "control_status.h"
#include "throttle_model.h"

#include <gtest/gtest.h>

using namespace tvx;

namespace {

class ThrottleModelTest : public ::testing::Test {
protected:
    // The spec is assumed valid, since the optional is dereferenced unchecked. The model starts at
    // the test's current time.
    ThrottleModel Make(const char* spec)
    {
        std::string error;
        return ThrottleModel(*ParseThrottleSpec(spec, error), now_);
    }
    LinkFrame Send(ThrottleModel& model, const LinkFrame& request) { return model.Handle(request, now_); }
    // Moves only the test clock. The model sees the new time at the next Send.
    void Wait(double seconds) { now_ += static_cast<SimNanos>(seconds * NanosPerSecond); }
    // Tbes and Tbre of a record, the other values as they were.
    void SetTimes(ThrottleModel& model, int n, int tbes, int tbre)
    {
        // A record is 16 bytes, 8 for the name and 8 for the values, so bytes 14 and 15 are the
        // last two values.
        model.Record(n)[14] = static_cast<std::uint8_t>(tbes);
        model.Record(n)[15] = static_cast<std::uint8_t>(tbre);
    }

    // The clock starts at 5 s rather than 0.
    SimNanos now_ = 5 * NanosPerSecond;
};

} // namespace

TEST_F(ThrottleModelTest, StatusReplyCarriesIdentityAndFullScale)
{
    struct Case {
        const char* spec;
        int addressModel, fullScale, major, minor;
    };
    // The address sits in the low 5 bits and the model in the top 3, so 28 | (4 << 5) = 156 =
    // 0x9C. The full scale follows the model: 0 gives 120, 4 gives 140 and 6 gives 160.
    const Case cases[] = {
        { "COM3:5:0:1.74", 5, 120, 1, 74 }, { "COM3:28:4:2.0", 0x9C, 140, 2, 0 },
        { "COM3:3:6:1.5", 3 | (6 << 5), 160, 1, 50 },
        { "COM3:31:2:1.05", 31 | (2 << 5), 120, 1, 5 }, // unsupported model still reports 12 V
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        ThrottleModel model = Make(c.spec);
        const LinkFrame reply = Send(model, StatusQueryRequest());
        EXPECT_TRUE(ChecksumMatches(reply));
        EXPECT_EQ(reply[0], 1);
        EXPECT_EQ(reply[1], 1); // vehicle 1 selected at start
        EXPECT_EQ(reply[6], c.fullScale);
        EXPECT_EQ(reply[7], c.addressModel);
        EXPECT_EQ(reply[8], c.major);
        EXPECT_EQ(reply[9], c.minor);
    }
}

TEST_F(ThrottleModelTest, ControlFieldsSelectSetStopAndTurn)
{
    ThrottleModel model = Make("COM3:5:0:1.74");
    EXPECT_EQ(Send(model, SelectVehicleRequest(42))[1], 42);
    EXPECT_EQ(Send(model, SelectVehicleRequest(0))[1], 42) << "vehicle 0 does not exist";
    // A bare number without the select flag leaves the selection unchanged.
    EXPECT_EQ(Send(model, SealedFrame({ 1, 0, 42 }))[1], 42) << "number without the select flag";

    LinkFrame reply = Send(model, SetSpeedRequest(180));
    EXPECT_EQ(reply[2], 180);
    EXPECT_EQ(reply[3], 180) << "Tbes 0 reaches the set-point at once";
    EXPECT_EQ(Send(model, SealedFrame({ 1, 0, 0, 0, 99 }))[2], 180) << "set-point without its flag";

    // A direction change counts only together with a stop.
    reply = Send(model, SealedFrame({ 1, 0, 0, 1, 180, 0, 0, 1, 1 }));
    EXPECT_EQ(reply[4], 0);
    reply = Send(model, StopDirectionRequest(true));
    EXPECT_EQ(reply[2], 0);
    EXPECT_EQ(reply[3], 0);
    EXPECT_EQ(reply[4], 1);
    EXPECT_EQ(Send(model, ImmediateStopRequest())[4], 1) << "a plain stop keeps the direction";
    EXPECT_EQ(Send(model, StopDirectionRequest(false))[4], 0);

    model.SetDeviceMessage(3);
    EXPECT_EQ(Send(model, StatusQueryRequest())[5], 3);
}

TEST_F(ThrottleModelTest, ActualValueFollowsAtTheSelectedVehiclesPace)
{
    ThrottleModel model = Make("COM3:5:0:1.74");
    // Rising at 255 per 10 s gives about 51 after 2 s. Falling at 255 per 20 s from 255 gives
    // about 127 after 10 s.
    SetTimes(model, 7, 10, 20); // 0 -> 255 in 10 s, 255 -> 0 in 20 s
    Send(model, SelectVehicleRequest(7));

    // No time has passed yet, so the actual value is still 0.
    EXPECT_EQ(Send(model, SetSpeedRequest(255))[3], 0);
    Wait(2);
    const int rising = Send(model, StatusQueryRequest())[3];
    EXPECT_GT(rising, 40);
    EXPECT_LT(rising, 60);
    Wait(30);
    EXPECT_EQ(Send(model, StatusQueryRequest())[3], 255);

    Send(model, SetSpeedRequest(0));
    Wait(10);
    const int falling = Send(model, StatusQueryRequest())[3];
    EXPECT_GT(falling, 110);
    EXPECT_LT(falling, 140);
    Wait(20);
    EXPECT_EQ(Send(model, StatusQueryRequest())[3], 0);

    // A stop drops the output at once whatever the braking time.
    Send(model, SetSpeedRequest(100));
    Wait(30);
    EXPECT_EQ(Send(model, ImmediateStopRequest())[3], 0);
}

TEST_F(ThrottleModelTest, AcModelReversesAfterTenPulsesAtStandstill)
{
    // Model 6 reverses on pulses. Models 0 and others in this test do not.
    ThrottleModel ac = Make("COM7:3:6:1.50");
    const LinkFrame pulse = StatusQueryWithReversingPulseRequest();
    for (int i = 1; i < PulsesToReverse; ++i)
        EXPECT_EQ(Send(ac, pulse)[4], 0) << "pulse " << i;
    EXPECT_EQ(Send(ac, pulse)[4], 1);
    for (int i = 1; i < PulsesToReverse; ++i)
        Send(ac, pulse);
    EXPECT_EQ(Send(ac, pulse)[4], 0) << "the count restarts after each reversal";

    // Any other request breaks the sequence.
    for (int i = 1; i < PulsesToReverse; ++i)
        Send(ac, pulse);
    // Any request other than the pulse resets the count, so one more pulse does not reach
    // PulsesToReverse.
    Send(ac, StatusQueryRequest());
    EXPECT_EQ(Send(ac, pulse)[4], 0);

    // Pulses while the train moves do not count.
    ThrottleModel moving = Make("COM7:3:6:1.50");
    // With Tbes 0 the output jumps to 50 at once, so the train is moving while the pulses arrive.
    Send(moving, SetSpeedRequest(50));
    for (int i = 0; i < PulsesToReverse; ++i)
        EXPECT_EQ(Send(moving, pulse)[4], 0);

    // Other models ignore the pulse.
    ThrottleModel dc = Make("COM3:5:0:1.74");
    for (int i = 0; i < 2 * PulsesToReverse; ++i)
        EXPECT_EQ(Send(dc, pulse)[4], 0);
}

TEST_F(ThrottleModelTest, RecordsStartAsDashesWithDefaultsAndRoundTrip)
{
    ThrottleModel model = Make("COM3:5:0:1.74");
    // A fresh record has the default name bytes and the values 1, 120, 0, 60, 50, 50, 0, 0.
    EXPECT_EQ(
        Send(model, SealedFrame({ ReadVehicleName, 255 })), SealedFrame({ 4, 255, 70, 70, 70, 70, 70, 70, 70, 70 }));
    EXPECT_EQ(Send(model, SealedFrame({ ReadVehicleData, 1 })), SealedFrame({ 5, 1, 1, 120, 0, 60, 50, 50, 0, 0 }));

    const LinkFrame name = SealedFrame({ WriteVehicleName, 9, 11, 12, 0, 13, 14, 15, 0, 0 });
    EXPECT_EQ(Send(model, name), name) << "the reply echoes the request";
    const LinkFrame data = SealedFrame({ WriteVehicleData, 9, 2, 125, 0, 60, 80, 120, 10, 5 });
    EXPECT_EQ(Send(model, data), data);
    EXPECT_EQ(Send(model, SealedFrame({ ReadVehicleName, 9 })), SealedFrame({ 4, 9, 11, 12, 0, 13, 14, 15, 0, 0 }));
    EXPECT_EQ(Send(model, SealedFrame({ ReadVehicleData, 9 })), SealedFrame({ 5, 9, 2, 125, 0, 60, 80, 120, 10, 5 }));
    // Record 8 keeps its default 120, so the write to record 9 touched only record 9.
    EXPECT_EQ(Send(model, SealedFrame({ ReadVehicleData, 8 }))[3], 120) << "neighbours untouched";

    // The loop runs over every code from WriteVehicleName to ReadVehicleData. For record 0, each
    // one gets a reply whose first byte is 0 but whose checksum still matches.
    for (int code = WriteVehicleName; code <= ReadVehicleData; ++code) {
        const LinkFrame reply = Send(model, SealedFrame({ code, 0, 1, 2, 3, 4, 5, 6, 7, 8 }));
        EXPECT_EQ(reply[0], 0) << "record 0, code " << code;
        EXPECT_TRUE(ChecksumMatches(reply));
    }
}

TEST_F(ThrottleModelTest, OnlyWellFormedRequestsAreAnswered)
{
    // IsAnswerable needs a known code and a matching checksum. Codes 0 and 6 are refused, and
    // flipping one bit of byte 10 breaks the checksum.
    EXPECT_TRUE(ThrottleModel::IsAnswerable(StatusQueryRequest()));
    EXPECT_TRUE(ThrottleModel::IsAnswerable(SealedFrame({ 5, 1 })));
    EXPECT_FALSE(ThrottleModel::IsAnswerable(SealedFrame({ 0 })));
    EXPECT_FALSE(ThrottleModel::IsAnswerable(SealedFrame({ 6, 1 })));
    LinkFrame damaged = StatusQueryRequest();
    damaged[10] ^= 1;
    EXPECT_FALSE(ThrottleModel::IsAnswerable(damaged));
}
