// The drive window's decisions, driven through a scripted port: which frame
// each event sends and what each reply makes the display show.
#include "command_line.h"
#include "control_status.h"
#include "record_commands.h"
#include "scripted_port.h"
#include "test_dir.h"
#include "text_file.h"
#include "throttle_channel.h"
#include "throttle_session.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <gtest/gtest.h>

#include <optional>

namespace tvx {
namespace {

// Tests of ThrottleSession's drive-window decisions: each event, poll, edit, names load, switch
// and shutdown is checked for the frames it writes, what the DriveView shows and which files
// appear. The scripted port hands out queued replies in the order they were pushed and records
// every written frame in Written. A FakeClock is shared by port and session. SessionTest opens
// throttle index 3 on COM1 before each test. Its helpers queue a sealed status reply before the
// session call that reads it, so replies must always be pushed ahead of the poll or command they
// answer.
constexpr int Index = 3;

// A status reply: vehicle, set-point, actual value, direction, message,
// full scale, address, model and firmware.
struct Status {
    // Defaults describe a ready throttle at this test's address: vehicle 1, direction 0, no
    // message, full scale 120, model 0, firmware 1.74. Brace lists fill fields in declaration
    // order, so { 7 } changes only the vehicle and { 1, 96, 96 } sets the set-point and actual
    // value as well.
    int Vehicle = 1, SetPoint = 0, Actual = 0, Direction = 0, Message = 0, FullScale = 120;
    // Address and Model share one reply byte, so Address must fit below bit 5 for the packing in
    // Reply to keep both intact.
    int Address = Index, Model = 0, Major = 1, Minor = 74;
};

// Takes the frame by value so SealFrame completes a copy and the caller's frame stays as it was;
// the result is what a scripted reply carries on the line.
std::vector<std::uint8_t> Bytes(LinkFrame f)
{
    SealFrame(f);
    return { f.begin(), f.end() };
}

std::vector<std::uint8_t> Reply(const Status& s)
{
    // Command byte 1 marks a status reply; the address goes in the low five bits and the model
    // above them, e.g. Address 3 with Model 6 gives 3 | (6 << 5) = 3 | 192 = 195. Byte 10 is left
    // 0 for SealFrame to complete.
    return Bytes(LinkFrame { 1, LowByte(s.Vehicle), LowByte(s.SetPoint), LowByte(s.Actual), LowByte(s.Direction),
        LowByte(s.Message), LowByte(s.FullScale), LowByte(s.Address | (s.Model << 5)), LowByte(s.Major),
        LowByte(s.Minor), 0 });
}

// Copies a frame unsealed, for comparing request builders' output with what the session wrote.
std::vector<std::uint8_t> Frame(const LinkFrame& f)
{
    return { f.begin(), f.end() };
}

// Members initialize in declaration order, so clock must precede port and session, which both take
// it; the session also needs dir's path for its files.
class SessionTest : public ::testing::Test {
protected:
    TestDir dir;
    FakeClock clock;
    ScriptedPort port { clock };
    ThrottleSession session { port, dir.Path(), clock };

    // Index 3 gets COM port 1, which the port sees as "COM1"; the assertion stops a test whose
    // port failed to open instead of running it against a closed link.
    void SetUp() override
    {
        session.SetThrottleIndex(Index);
        session.Devices()[Index].ComPort = 1;
        session.OpenPort();
        ASSERT_TRUE(session.Link().IsOpen());
    }

    // Queues one well-formed, sealed status reply for the next exchange.
    void Answer(const Status& s) { port.Replies.push_back({ Reply(s) }); }
    // Queues raw bytes, for replies Reply cannot form: corrupted, non-status, empty or flagged
    // with a line error.
    void AnswerBytes(const std::vector<std::uint8_t>& bytes, bool lineError = false)
    {
        port.Replies.push_back({ bytes, 1, lineError });
    }
    // One poll, with the pointer at p, answered by the status reply s.
    void Poll(const Status& s, PointerPos p = {})
    {
        Answer(s);
        session.Poll(p);
    }
    // Precondition: at least one frame has been written, since back() on an empty vector is
    // undefined.
    const std::vector<std::uint8_t>& Last() const { return port.Written.back(); }
};

// Each argument is read as an integer: leading spaces are skipped, text after the digits is
// ignored, a plus sign is accepted, non-numeric text and absent arguments give 0, and a fourth
// argument is dropped. Indices 0 through 16 are valid.
TEST(ThrottleArgumentsTest, ReadsThreeIntegersMissingOnesZero)
{
    struct Case {
        std::vector<std::string> Args;
        int Index, X, Y;
    } cases[] = {
        { {}, 0, 0, 0 },
        { { "3", "100", "-20" }, 3, 100, -20 },
        { { " 5abc", "+7", "x" }, 5, 7, 0 },
        { { "16", "1", "2", "99" }, 16, 1, 2 },
    };
    for (const Case& c : cases) {
        const ThrottleArguments a = ParseThrottleArguments(c.Args);
        EXPECT_EQ(a.ThrottleIndex, c.Index);
        EXPECT_EQ(a.X, c.X);
        EXPECT_EQ(a.Y, c.Y);
    }
    EXPECT_TRUE(IsThrottleIndex(0));
    EXPECT_TRUE(IsThrottleIndex(16));
    EXPECT_FALSE(IsThrottleIndex(17));
    EXPECT_FALSE(IsThrottleIndex(-1));
}

// Before any poll the view shows placeholder voltages, a blank model label, no tips and vehicle
// row 0, and no firmware time limit is known.
TEST_F(SessionTest, StartsWithNoVoltagesAndNoTips)
{
    const DriveView& v = session.View();
    EXPECT_EQ(v.Picture, StatusPicture::StatAus);
    EXPECT_EQ(v.ActualText, "-.--V");
    EXPECT_EQ(v.SetPointText, "-.--V");
    EXPECT_EQ(v.ModelLabel, " ");
    EXPECT_EQ(v.LeftTip, "");
    EXPECT_EQ(v.VehicleRow, 0);
    EXPECT_EQ(session.FirmwareTimeLimitSeconds(), 0);
}

// Every row of the status table and of the states that are not a reply. A
// ready reply of the same model comes first, so "unchanged" is visible.
TEST_F(SessionTest, StatusTable)
{
    // How the second reply of a case reaches the session: intact, not at all, with its first and
    // last bytes altered, with its last byte inverted, or flagged as a line error.
    enum Kind { Good, NoAnswer, Rejected, BadSum, LineError };
    struct Case {
        const char* Name;
        Kind How;
        Status Reply;
        StatusPicture Picture;
        std::string Text;
        int Bar; // both bars and the slider
    };
    const std::string Ready = "TVX bereit, Fahrtrichtung rechts";
    // Set-point and actual 128, for cases where the reply's content does not decide the outcome.
    const Status moving { 1, 128, 128 };
    const Case cases[] = {
        { "ready right", Good, { 1, 128, 128, 0, 0 }, StatusPicture::PfeilR, Ready, 128 },
        { "ready left", Good, { 1, 128, 128, 2, 0 }, StatusPicture::PfeilL, "TVX bereit, Fahrtrichtung links", 128 },
        { "ready AC", Good, { 1, 128, 128, 0, 0, 160, Index, 6 }, StatusPicture::StatOk, "TVX bereit", 128 },
        { "ready AC ignores direction", Good, { 1, 128, 128, 1, 0, 160, Index, 6 }, StatusPicture::StatOk, "TVX bereit",
            128 },
        { "over-temperature", Good, { 1, 128, 128, 0, 1 }, StatusPicture::StatTmax,
            "TVX-Meldung \xDC"
            "bertemperatur",
            128 },
        { "emergency stop", Good, { 1, 128, 128, 0, 2 }, StatusPicture::StatStop, "TVX-Meldung NOT-Stopp", 128 },
        { "synchro stop", Good, { 1, 128, 128, 0, 3 }, StatusPicture::StatStopS, "TVX-Meldung NOT-STOPP (Synchro)",
            128 },
        { "current limit 4", Good, { 1, 128, 128, 0, 4 }, StatusPicture::StatImax, "TVX-Meldung Strombegrenzung", 128 },
        { "current limit 5", Good, { 1, 128, 128, 0, 5 }, StatusPicture::StatImax, "TVX-Meldung Strombegrenzung", 128 },
        { "code 7 unchanged", Good, { 1, 128, 128, 0, 7 }, StatusPicture::PfeilR, Ready, 128 },
        { "code 255 unchanged", Good, { 1, 128, 128, 0, 255 }, StatusPicture::PfeilR, Ready, 128 },
        { "other address", Good, { 1, 128, 128, 0, 0, 120, 5 }, StatusPicture::StatAus, "TVX nicht bereit!", 0 },
        { "unsupported model", Good, { 1, 128, 128, 0, 0, 120, Index, 2 }, StatusPicture::StatAus, "TVX nicht bereit!",
            0 },
        { "no reply", NoAnswer, moving, StatusPicture::StatAus, "TVX nicht bereit!", 0 },
        { "rejected", Rejected, moving, StatusPicture::StatCom, "Schnittstellen-Fehler!", 0 },
        { "bad checksum", BadSum, moving, StatusPicture::StatCom, "Schnittstellen-Fehler!", 0 },
        { "line error", LineError, moving, StatusPicture::StatCom, "Schnittstellen-Fehler!", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case builds a fresh session on the shared port so no view state carries over
        // between rows; Written still accumulates, so checks read only its last entry.
        ThrottleSession s { port, dir.Path(), clock };
        s.SetThrottleIndex(Index);
        s.Devices()[Index].ComPort = 1;
        s.OpenPort();
        Status first { 1, 10, 10 };
        // The first reply must be accepted to set a baseline view, so the unsupported model 2 is
        // replaced by model 0 here; for the other rows the same model makes "unchanged" comparable
        // with the ready display.
        first.Model = c.Reply.Model == 2 ? 0 : c.Reply.Model;
        Answer(first);
        s.Poll({});
        std::vector<std::uint8_t> bytes = Reply(c.Reply);
        switch (c.How) {
        case Good:
            AnswerBytes(bytes);
            break;
        case NoAnswer:
            break;
        case Rejected:
            // Both the first byte and the last byte are altered, unlike BadSum, which changes only
            // the last byte by inverting all its bits.
            bytes[0] = 0;
            bytes[10] ^= 1;
            AnswerBytes(bytes);
            break;
        case BadSum:
            bytes[10] ^= 0xFF;
            AnswerBytes(bytes);
            break;
        case LineError:
            AnswerBytes(bytes, true);
            break;
        }
        s.Poll({});
        const DriveView& v = s.View();
        EXPECT_EQ(v.Picture, c.Picture);
        EXPECT_EQ(v.StatusText, c.Text);
        EXPECT_EQ(v.ActualBar, c.Bar);
        EXPECT_EQ(v.SetPointBar, c.Bar);
        EXPECT_EQ(v.Slider, c.Bar);
        // An accepted reply shows 128 at the case's full scale; every refused or missing reply
        // resets bars, slider and both texts to zero.
        const std::string volts = c.Bar ? FormatVolts(128, c.Reply.FullScale) : "0.0V";
        EXPECT_EQ(v.ActualText, volts);
        EXPECT_EQ(v.SetPointText, volts);
        // Whatever the outcome, the last frame written is the status query, so no reply, good or
        // bad, makes the session send anything else.
        EXPECT_EQ(Frame(StatusQueryRequest()), port.Written.back());
        if (c.How == LineError) {
            EXPECT_TRUE(s.Link().IsOpen()); // reopened for the next poll
        }
    }
}

TEST_F(SessionTest, APortThisUserMayNotOpenIsNamedInTheStatusPictureTip)
{
    session.ClosePort();
    // The denied entry pairs the device path with the group the user lacks; the tip quotes both.
    port.Denied["COM1"] = { "/dev/ttyUSB0", "dialout" };
    session.Poll({});
    EXPECT_EQ(session.View().StatusText, "Schnittstellen-Fehler!");
    EXPECT_EQ(session.View().Picture, StatusPicture::StatCom);
    EXPECT_EQ(session.View().StatusTip,
        "Keine Berechtigung f\xFCr /dev/ttyUSB0. Nehmen Sie Ihren Benutzer in die Gruppe \x84"
        "dialout\x93 auf und melden Sie sich danach neu an.");
    session.Poll({}); // each retry tells again
    EXPECT_NE(session.View().StatusTip, "");

    port.Denied.clear(); // the user joined the group: the retry opens the port
    session.Poll({});
    EXPECT_EQ(session.View().StatusTip, "");
    Poll(Status {});
    EXPECT_EQ(session.View().StatusText, "TVX bereit, Fahrtrichtung rechts");
    EXPECT_EQ(session.View().StatusTip, "");

    // With no port left to find, the open fails as missing rather than forbidden, so the status
    // shows an interface error but the tip stays empty.
    port.Existing.clear(); // missing, not forbidden
    session.ClosePort();
    session.Poll({});
    EXPECT_EQ(session.View().StatusText, "Schnittstellen-Fehler!");
    EXPECT_EQ(session.View().StatusTip, "");

    // Another user's lock of an ended program holds the port.
    port.StuckLocks["COM1"] = "/run/lock/LCK..ttyUSB0";
    // A stuck lock file gets its own tip that names the lock file's path.
    session.Poll({});
    EXPECT_EQ(session.View().StatusText, "Schnittstellen-Fehler!");
    EXPECT_EQ(session.View().StatusTip,
        "Die Schnittstelle ist durch die Sperrdatei /run/lock/LCK..ttyUSB0 blockiert, die nicht \xFC"
        "bernommen werden kann: Ein Administrator muss sie l\xF6schen.");
}

// Full scale is in tenths of a volt: 120 shows set-point 255 as 12.0V, and actual 100 gives 100 ×
// 12.0 / 255 ≈ 4.71, shown as 4.7V. Full scale 0 shows 0.0V for both, while the bar and the
// remembered set-point still take the raw 255.
TEST_F(SessionTest, VoltagesFollowFullScale)
{
    Poll({ 1, 255, 100, 0, 0, 120 });
    EXPECT_EQ(session.View().SetPointText, "12.0V");
    EXPECT_EQ(session.View().ActualText, "4.7V");
    Poll({ 1, 255, 200, 0, 0, 0 });
    EXPECT_EQ(session.View().SetPointText, "0.0V");
    EXPECT_EQ(session.View().ActualText, "0.0V");
    EXPECT_EQ(session.View().SetPointBar, 255);
    EXPECT_EQ(session.RememberedSetPoint(), 255);
}

TEST_F(SessionTest, ModelChangeSetsLabelAndTipsFirmwareAloneDoesNot)
{
    // Model 0 with firmware 1.50 sets the label, separate direction tips and a 90-second time
    // limit.
    Poll({ 1, 0, 0, 0, 0, 120, Index, 0, 1, 50 });
    EXPECT_EQ(session.View().ModelLabel, "TVX5100 12V  V1.50");
    EXPECT_EQ(session.View().LeftTip, "Fahrtrichtung links einstellen");
    EXPECT_EQ(session.View().RightTip, "Fahrtrichtung rechts einstellen");
    EXPECT_EQ(session.FirmwareTimeLimitSeconds(), 90);

    // A new firmware alone raises the limit to 240 seconds but leaves the label as it was.
    Poll({ 1, 0, 0, 0, 0, 120, Index, 0, 1, 74 });
    EXPECT_EQ(session.View().ModelLabel, "TVX5100 12V  V1.50");
    EXPECT_EQ(session.FirmwareTimeLimitSeconds(), 240);

    // Model 6 relabels and gives both direction buttons the same switch-over tip; the model index
    // is remembered.
    Poll({ 1, 0, 0, 0, 0, 160, Index, 6, 2, 0 });
    EXPECT_EQ(session.View().ModelLabel, "TVX5100AC  V2.00");
    EXPECT_EQ(session.View().LeftTip, "Fahrtrichtung umschalten");
    EXPECT_EQ(session.View().RightTip, "Fahrtrichtung umschalten");
    EXPECT_EQ(session.LastModelIndex(), 6);

    // A refused reply changes none of it.
    Poll({ 1, 0, 0, 0, 0, 120, 9, 4, 1, 0 });
    EXPECT_EQ(session.View().ModelLabel, "TVX5100AC  V2.00");
    EXPECT_EQ(session.FirmwareTimeLimitSeconds(), 240);
}

// The selector row is the reply's vehicle minus one: 7 gives row 6 and 255 gives row 254. Vehicle
// 0 keeps the previous vehicle and row. Following the reply never writes a select frame, so only
// the three status queries go out.
TEST_F(SessionTest, SelectorFollowsReplyVehicleWithoutSendingVehicleZeroKeeps)
{
    Poll({ 7 });
    EXPECT_EQ(session.CurrentVehicle(), 7);
    EXPECT_EQ(session.View().VehicleRow, 6);
    Poll({ 0 });
    EXPECT_EQ(session.CurrentVehicle(), 7);
    EXPECT_EQ(session.View().VehicleRow, 6);
    Poll({ 255 });
    EXPECT_EQ(session.View().VehicleRow, 254);
    ASSERT_EQ(port.Written.size(), 3u);
    for (const auto& w : port.Written)
        EXPECT_EQ(w, Frame(StatusQueryRequest()));
}

TEST_F(SessionTest, EventsSendTheirFrames)
{
    // An accepted reply first, so the events act on a known throttle and set-point.
    Poll({ 1, 100, 100 });
    struct Case {
        const char* Name;
        std::function<void()> Event;
        LinkFrame Expected;
        bool Reset;
    } cases[] = {
        { "slider", [&] { session.SliderMoved(77); }, SetSpeedRequest(77), false },
        { "stop", [&] { session.StopButton(); }, ImmediateStopRequest(), true },
        { "escape", [&] { session.EscapeKey(); }, ImmediateStopRequest(), true },
        { "left", [&] { session.Left({}); }, StopDirectionRequest(true), true },
        { "right", [&] { session.Right({}); }, StopDirectionRequest(false), true },
        { "vehicle row 4", [&] { session.SelectVehicle(4); }, SelectVehicleRequest(5), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Poll({ 1, 100, 100 });
        c.Event();
        EXPECT_EQ(Last(), Frame(c.Expected));
        if (c.Reset) {
            EXPECT_EQ(session.View().Slider, 0);
            EXPECT_EQ(session.View().ActualBar, 0);
            EXPECT_EQ(session.View().SetPointText, "0.0V");
        }
    }
    // Row 4 selects vehicle 5, and no later poll ran, so it is still current after the loop.
    EXPECT_EQ(session.CurrentVehicle(), 5);
    EXPECT_EQ(session.View().VehicleRow, 4);
}

// Up and down step by 12 from the slider's value and clamp to 0..255: 250 + 12 is sent as 255, 5 −
// 12 as 0, and 100 + 12 as 112.
TEST_F(SessionTest, UpAndDownStepFromTheSliderClamped)
{
    Poll({ 1, 250, 250 });
    session.UpKey();
    EXPECT_EQ(Last(), Frame(SetSpeedRequest(255)));
    Poll({ 1, 5, 5 });
    session.DownKey();
    EXPECT_EQ(Last(), Frame(SetSpeedRequest(0)));
    Poll({ 1, 100, 100 });
    session.UpKey();
    EXPECT_EQ(Last(), Frame(SetSpeedRequest(112)));
    // A failed set-point is not reported; the display stays until the next poll.
    EXPECT_EQ(session.View().Slider, 100);
}

// ac is model 6 with full scale 160 and firmware 2.00, the model that arms the toggle; here is a
// fixed pointer position inside the window.
class ToggleTest : public SessionTest {
protected:
    const Status ac { 1, 0, 0, 0, 0, 160, Index, 6, 2, 0 };
    const PointerPos here { 40, 60 };

    // Byte 7 of the last written frame is 1 exactly when it carries the pulse.
    bool PulseSent() const { return Last()[7] == 1; }
};

TEST_F(ToggleTest, ArmedPollsCarryThePulseUntilCountedDown)
{
    Poll(ac);
    // This reply answers the stop-direction frame that Left sends.
    Answer(ac);
    session.Left(here);
    EXPECT_EQ(Last(), Frame(StopDirectionRequest(true)));
    // Left on this model arms a countdown of 60 polls.
    EXPECT_EQ(session.ToggleCountdown(), 60);
    // Polls 1 to 59 each carry the pulse, count down by one and show the switch-over picture and
    // text.
    for (int i = 1; i < 60; ++i) {
        Poll(ac, here);
        ASSERT_TRUE(PulseSent()) << i;
        ASSERT_EQ(session.View().Picture, StatusPicture::PfeilLR) << i;
        ASSERT_EQ(session.View().StatusText, "TVX bereit, Umschalten");
    }
    Poll(ac, here); // the 60th brings it to 0 and already shows ready
    EXPECT_TRUE(PulseSent());
    EXPECT_EQ(session.View().Picture, StatusPicture::StatOk);
    EXPECT_EQ(session.View().StatusText, "TVX bereit");
    // With the count at 0, the next poll carries no pulse.
    Poll(ac, here);
    EXPECT_FALSE(PulseSent());
}

TEST_F(ToggleTest, WhatEndsTheToggle)
{
    struct Case {
        const char* Name;
        std::function<void()> Action;
        bool Ends;
    } cases[] = {
        { "pointer moved one pixel",
            [&] {
                Poll(ac, { 41, 60 });
            },
            true },
        { "pointer left the window", [&] { Poll(ac, {}); }, true },
        { "second left", [&] { session.Left(here); }, true },
        { "right", [&] { session.Right(here); }, true },
        { "up", [&] { session.UpKey(); }, true },
        { "down", [&] { session.DownKey(); }, true },
        { "escape", [&] { session.EscapeKey(); }, true },
        { "stop button", [&] { session.StopButton(); }, false },
        { "slider", [&] { session.SliderMoved(30); }, false },
        { "unmoved poll", [&] { Poll(ac, here); }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Between cases, an escape ends any toggle a previous case left armed, so every case
        // starts from a fresh Left with a full count of 60.
        Poll(ac);
        if (session.ToggleCountdown() > 0)
            session.EscapeKey();
        session.Left(here);
        ASSERT_EQ(session.ToggleCountdown(), 60);
        c.Action();
        // Pointer movement, a second direction key, up, down and escape end the toggle; the stop
        // button, the slider and an unmoved poll leave it armed.
        EXPECT_EQ(session.ToggleCountdown() == 0, c.Ends);
        if (std::string(c.Name).rfind("pointer", 0) == 0) {
            EXPECT_FALSE(PulseSent()); // the poll that notices the move sends no pulse
        }
    }
}

TEST_F(ToggleTest, PointerOutsideStaysArmedUntilItEnters)
{
    Poll(ac);
    Answer(ac);
    // Armed with the pointer outside, polls that find it still outside count down like unmoved
    // ones: 60 becomes 58 after two polls.
    session.Left({}); // pointer outside the window
    Poll(ac, {});
    EXPECT_TRUE(PulseSent());
    Poll(ac, {});
    EXPECT_EQ(session.ToggleCountdown(), 58);
    // The first position inside the window counts as a move: it ends the toggle and that poll
    // carries no pulse.
    Poll(ac, { 5, 5 });
    EXPECT_EQ(session.ToggleCountdown(), 0);
    EXPECT_FALSE(PulseSent());
}

// Model 4 leaves the countdown at 0 after Left and its polls carry no pulse.
TEST_F(ToggleTest, OtherModelsNeverArm)
{
    Poll({ 1, 0, 0, 0, 0, 120, Index, 4 });
    session.Left(here);
    EXPECT_EQ(session.ToggleCountdown(), 0);
    Poll({ 1, 0, 0, 0, 0, 120, Index, 4 }, here);
    EXPECT_FALSE(PulseSent());
}

TEST_F(SessionTest, NamesLoadStopsAtTheFirstFailureAndStillSelects)
{
    // Name bytes 10 and 11 map to 'A' and 'B' through the session's table, so each scripted name
    // reply below reads "ABAB".
    session.Tables().scroll_tab[10] = 'A';
    session.Tables().scroll_tab[11] = 'B';
    Poll({ 4 });
    // Replies for vehicles 1 to 99, then an empty reply for vehicle 100, which ends the load.
    for (int n = 1; n <= 99; ++n)
        AnswerBytes(Bytes(LinkFrame { 4, LowByte(n), 10, 11, 10, 11, 0, 0, 0, 0, 0 }));
    port.Replies.push_back({ {}, 1 }); // vehicle 100: silence
    AnswerBytes(Reply({ 4 })); // the select-vehicle frame
    std::vector<int> progress;
    std::vector<std::size_t> writtenWhileAwaiting;
    EXPECT_FALSE(session.LoadNames(
        [&](int n) { progress.push_back(n); }, [&] { writtenWhileAwaiting.push_back(port.Written.size()); }));
    // Progress is reported for vehicles 1 to 100, including the one that failed.
    EXPECT_EQ(progress.size(), 100u);
    // Drawing happens while each reply is on its way (the 100 names and the
    // select frame, after the poll), and no more once the load is over.
    ASSERT_EQ(writtenWhileAwaiting.size(), 101u);
    // Written entry 0 is the poll, so the first wait begins after 2 frames and the last, for the
    // select frame, after 102.
    EXPECT_EQ(writtenWhileAwaiting.front(), 2u);
    EXPECT_EQ(writtenWhileAwaiting.back(), 102u);
    EXPECT_EQ(session.Records()[99].Name, "ABAB");
    EXPECT_EQ(session.Records()[100].Name, "");
    // After the failure the session still selects the current vehicle, 4 from the poll, and the
    // load reports false.
    EXPECT_EQ(Last(), Frame(SelectVehicleRequest(4)));
    EXPECT_EQ(port.Written[100], Frame(ReadVehicleNameRequest(100)));
    // A poll after the load no longer calls the waiting callback.
    Poll({ 4 });
    EXPECT_EQ(writtenWhileAwaiting.size(), 101u);
}

TEST_F(SessionTest, NamesLoadFailsWhenOnlyTheSelectFails)
{
    // All 255 names answer but nothing answers the select frame, so the load fails: 255 name
    // requests plus the select give 256 writes.
    for (int n = 1; n <= 255; ++n)
        AnswerBytes(Bytes(LinkFrame { 4, LowByte(n), 0, 0, 0, 0, 0, 0, 0, 0, 0 }));
    EXPECT_FALSE(session.LoadNames({}));
    EXPECT_EQ(port.Written.size(), 256u);
}

// Without an accepted status reply the edit writes nothing; a reply from address 9 is refused, so
// the only frame written is its poll.
TEST_F(SessionTest, EditIsRefusedBeforeAnyAcceptedReply)
{
    EXPECT_FALSE(session.ReadVehicleForEdit());
    EXPECT_TRUE(port.Written.empty());
    Poll({ 1, 0, 0, 0, 0, 120, 9 }); // another address: still unknown
    EXPECT_FALSE(session.ReadVehicleForEdit());
    EXPECT_EQ(port.Written.size(), 1u);
}

// Each case polls vehicle 9 with a model and firmware, reads the name (command 4) and data
// (command 5), then writes the name (command 2) and data (command 3). The read maps data byte 2 to
// Mode, byte 3 in tenths to Umax (125 gives 12.5) and byte 8 to Tbes (10).
TEST_F(SessionTest, EditReadsAndWritesWithTheThrottlesCaps)
{
    struct Case {
        int Model, Major, Minor;
        float Umax, Tbes;
        int UmaxByte, TbesByte;
    } cases[] = {
        { 0, 1, 50, 16.0f, 200.0f, 120, 90 },
        { 0, 1, 74, 16.0f, 200.0f, 120, 200 },
        { 6, 2, 0, 16.0f, 250.0f, 160, 240 },
        { 4, 1, 73, 13.95f, 2.5f, 140, 2 },
    };
    for (const Case& c : cases) {
        // The trace key combines model and minor version, e.g. model 6, minor 0 gives 6000.
        SCOPED_TRACE(c.Model * 1000 + c.Minor);
        Poll({ 9, 0, 0, 0, 0, 120, Index, c.Model, c.Major, c.Minor });
        AnswerBytes(Bytes(LinkFrame { 4, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0 }));
        AnswerBytes(Bytes(LinkFrame { 5, 9, 2, 125, 0, 60, 80, 120, 10, 5, 0 }));
        ASSERT_TRUE(session.ReadVehicleForEdit());
        VehicleRecord& r = session.Records()[9];
        EXPECT_EQ(r.Mode, 2);
        EXPECT_FLOAT_EQ(r.Umax, 12.5f);
        EXPECT_FLOAT_EQ(r.Tbes, 10.0f);
        r.Umax = c.Umax;
        r.Tbes = c.Tbes;
        r.Name = "abc";
        AnswerBytes(Bytes(LinkFrame { 2, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0 }));
        AnswerBytes(Bytes(LinkFrame { 3, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0 }));
        ASSERT_TRUE(session.WriteVehicleFromEdit());
        // The name frame is the second to last written, just before the data frame.
        const auto& name = port.Written[port.Written.size() - 2];
        EXPECT_EQ(name, Frame(WriteVehicleNameRequest(9, "abc", session.Tables())));
        EXPECT_EQ(Last()[0], 3);
        EXPECT_EQ(Last()[1], 9);
        // Umax is written in tenths and capped by the throttle: 16.0 becomes 120 on model 0 and
        // 160 on model 6, and 13.95 on model 4 gives 140. Tbes follows the firmware limit: 200
        // becomes 90 on 1.50 but stays 200 on 1.74, 250 becomes 240 on 2.00, and 2.5 gives 2.
        EXPECT_EQ(Last()[3], c.UmaxByte);
        EXPECT_EQ(Last()[8], c.TbesByte);
    }
}

TEST_F(SessionTest, EditStopsAtTheFirstFailedExchange)
{
    Poll({ 2 });
    EXPECT_FALSE(session.ReadVehicleForEdit()); // the name request goes unanswered
    EXPECT_EQ(Last(), Frame(ReadVehicleNameRequest(2)));

    AnswerBytes(Bytes(LinkFrame { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 })); // the name write is rejected
    const std::size_t before = port.Written.size();
    EXPECT_FALSE(session.WriteVehicleFromEdit());
    // Only the refused name write went out.
    EXPECT_EQ(port.Written.size(), before + 1); // no data write after it
}

// What follows the editor: which exchanges go out, what counts as a failure,
// what reaches the names file and which message the window shows.
TEST(EditDecisionsTest, WhatFollowsTheEditor)
{
    using Message = ThrottleSession::EditMessage;
    // How each exchange after the poll is answered: with its scripted reply, with nothing, or with
    // an all-zero frame.
    enum Line { Good, Silent, Refused };
    struct Case {
        const char* Name;
        bool StatusKnown;
        std::vector<Line> Lines; // the replies to the exchanges after the poll
        bool Accepted;
        bool NamesFileBlocked;
        bool Read;
        std::vector<int> Commands; // byte 0 of each frame sent after the poll
        bool Sent;
        Message Shown;
        const char* FileName; // vehicle 9's line in the names file; nullptr: no file written
    } cases[] = {
        { "no accepted status reply yet", false, {}, false, false, false, {}, false, Message::EditFailed, nullptr },
        { "name read unanswered", true, { Silent }, false, false, false, { 4 }, false, Message::EditFailed, nullptr },
        { "data read refused", true, { Good, Refused }, false, false, false, { 4, 5 }, false, Message::EditFailed,
            nullptr },
        { "cancelled", true, { Good, Good }, false, false, true, { 4, 5 }, false, Message::None, "ABAB" },
        { "taken over", true, { Good, Good, Good, Good }, true, false, true, { 4, 5, 2, 3 }, true, Message::None,
            "neu" },
        { "name write refused", true, { Good, Good, Refused }, true, false, true, { 4, 5, 2 }, false,
            Message::EditFailed, nullptr },
        { "data write unanswered", true, { Good, Good, Good, Silent }, true, false, true, { 4, 5, 2, 3 }, false,
            Message::EditFailed, nullptr },
        { "taken over, names file blocked", true, { Good, Good, Good, Good }, true, true, true, { 4, 5, 2, 3 }, true,
            Message::NamesFileNotSaved, nullptr },
        { "cancelled, names file blocked", true, { Good, Good }, false, true, true, { 4, 5 }, false,
            Message::NamesFileNotSaved, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TestDir dir;
        FakeClock clock;
        ScriptedPort port { clock };
        ThrottleSession session { port, dir.Path(), clock };
        session.SetThrottleIndex(Index);
        session.Devices()[Index].ComPort = 1;
        session.OpenPort();
        session.Tables().scroll_tab[10] = 'A';
        session.Tables().scroll_tab[11] = 'B';
        if (c.NamesFileBlocked) { // a folder in the file's place
            ASSERT_TRUE(std::filesystem::create_directory(session.NamesFile()));
        }
        // Vehicle 9 at set-point 96 and actual 80, so the display has non-zero values that the
        // edit must reset.
        Status status { 9, 96, 80 };
        if (!c.StatusKnown)
            status.Address = Index + 1; // another throttle's reply
        port.Replies.push_back({ Reply(status) });
        session.Poll({});
        // Scripted replies in exchange order: name read, data read, name write, data write;
        // Lines[i] decides how the i-th of them is answered.
        const LinkFrame answers[] = {
            { 4, 9, 10, 11, 10, 11, 0, 0, 0, 0, 0 },
            { 5, 9, 2, 125, 0, 60, 80, 120, 10, 5, 0 },
            { 2, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
            { 3, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
        };
        for (std::size_t i = 0; i < c.Lines.size(); ++i) {
            if (c.Lines[i] == Good)
                port.Replies.push_back({ Bytes(answers[i]) });
            else if (c.Lines[i] == Refused)
                port.Replies.push_back({ std::vector<std::uint8_t>(FrameSize, 0) });
            else
                port.Replies.push_back({ {} });
        }
        // The edit starts with the display reset, and nothing after it changes the display.
        DriveView reset = session.View();
        reset.ActualBar = reset.SetPointBar = reset.Slider = 0;
        reset.ActualText = reset.SetPointText = "0.0V";

        // BeginEdit reports true only when both reads succeeded; the writes happen in EndEdit, and
        // only when the edit is accepted.
        EXPECT_EQ(session.BeginEdit(), c.Read);
        EXPECT_TRUE(session.View() == reset);
        if (c.Accepted)
            session.Records()[9].Name = "neu"; // the editor took a new name over
        const ThrottleSession::EditEnd end = session.EndEdit(c.Accepted);

        EXPECT_TRUE(session.View() == reset);
        std::vector<int> commands;
        // Index 0 is the poll, so the list starts with the first edit exchange.
        for (std::size_t i = 1; i < port.Written.size(); ++i)
            commands.push_back(port.Written[i][0]);
        EXPECT_EQ(commands, c.Commands);
        EXPECT_EQ(end.Sent, c.Sent);
        EXPECT_EQ(end.Message, c.Shown);
        // A successful read writes the names file even when the edit is cancelled, with the name
        // as read; a failed exchange or a blocked file leaves no regular file.
        if (c.FileName) {
            std::vector<std::string> lines;
            ASSERT_TRUE(ReadTextLines(session.NamesFile(), lines, 1000));
            // Vehicle 9's name is on line index 8.
            EXPECT_EQ(lines[8], c.FileName);
        } else {
            EXPECT_FALSE(std::filesystem::is_regular_file(session.NamesFile()));
        }
    }
}

TEST_F(SessionTest, ShutdownStopsThenClosesAlsoOnAFailingPort)
{
    // Shutdown sends the stop, closes the link and zeroes the slider.
    Poll({ 1, 200, 200 });
    session.Shutdown();
    EXPECT_EQ(Last(), Frame(ImmediateStopRequest()));
    EXPECT_FALSE(session.Link().IsOpen());
    EXPECT_EQ(session.View().Slider, 0);

    // The port has failed and is closed: it is opened for the stop.
    port.Written.clear();
    // A second shutdown finds the link closed, opens it for the stop alone, writes exactly that
    // one frame and closes again.
    session.Shutdown();
    ASSERT_EQ(port.Written.size(), 1u);
    EXPECT_EQ(Last(), Frame(ImmediateStopRequest()));
    EXPECT_FALSE(session.Link().IsOpen());
}

TEST_F(SessionTest, StopTheThrottleMissedGoesOutWithItsFirstAcceptedReply)
{
    struct Case {
        const char* Name;
        std::function<void()> Stop;
    } stops[] = {
        { "stop button", [&] { session.StopButton(); } },
        { "escape", [&] { session.EscapeKey(); } },
        { "left", [&] { session.Left({}); } },
        { "right", [&] { session.Right({}); } },
        { "Trelvo's request", [&] { session.RequestStop(); } },
    };
    // Each stop goes unanswered; a silent poll and a reply from address Index + 1 both leave it
    // owed.
    for (const Case& c : stops) {
        SCOPED_TRACE(c.Name);
        Poll({ 1, 96, 96 });
        c.Stop(); // the throttle does not answer
        EXPECT_TRUE(session.StopOwed());
        session.Poll({}); // still silent
        Poll({ 1, 96, 96, 0, 0, 120, Index + 1 }); // another throttle's reply is not this one's answer
        EXPECT_TRUE(session.StopOwed());

        port.Written.clear();
        // Two replies for one poll: the status still at 96 makes the session resend the stop, and
        // the second reply, at set-point 0, answers it.
        Answer({ 1, 96, 96 }); // it answers again, still at 96 ...
        Answer({ 1, 0, 96 }); // ... and answers the stop
        session.Poll({});
        ASSERT_EQ(port.Written.size(), 2u);
        EXPECT_EQ(port.Written[1], Frame(ImmediateStopRequest()));
        EXPECT_FALSE(session.StopOwed());
        EXPECT_EQ(session.View().Slider, 0);
        Poll({ 1, 0, 0 });
        // The owed stop is cleared once answered, so the next poll writes only itself.
        EXPECT_EQ(port.Written.size(), 3u) << "sent once";
    }
}

TEST_F(SessionTest, TheLastCommandGivenDuringAnOutageGoesOutWhenTheThrottleAnswers)
{
    // The throttle held 96 before the outage. Each case gives commands that
    // all go unanswered; once it answers again, the last one goes out and
    // the window shows what was asked.
    struct Case {
        const char* Name;
        std::function<void()> Commands;
        std::optional<int> SetPoint; // the owed set-point; none: the stop
    } cases[] = {
        { "slider", [&] { session.SliderMoved(50); }, 50 },
        // The stop resets the display, so Up counts from 0.
        { "stop, then up",
            [&] {
                session.EscapeKey();
                session.UpKey();
            },
            12 },
        { "up, then stop",
            [&] {
                session.UpKey();
                session.StopButton();
            },
            std::nullopt },
        { "down", [&] { session.DownKey(); }, 84 },
    };
    // The last unanswered command stays owed; when the throttle answers again at 96, one poll
    // sends that command once and the slider shows what was asked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Poll({ 1, 96, 96 });
        c.Commands();
        EXPECT_EQ(
            session.Owed(), c.SetPoint ? ThrottleSession::OwedCommand::SetPoint : ThrottleSession::OwedCommand::Stop);
        session.Poll({}); // still silent

        port.Written.clear();
        Answer({ 1, 96, 96 }); // it answers again, still at 96 ...
        // The second reply answers the owed command at the requested set-point, or 0 for a stop.
        Answer({ 1, c.SetPoint.value_or(0), 96 }); // ... and answers the command
        session.Poll({});
        ASSERT_EQ(port.Written.size(), 2u);
        // The set-point request is compared sealed, the stop frame as built.
        EXPECT_EQ(port.Written[1], c.SetPoint ? Bytes(SetSpeedRequest(*c.SetPoint)) : Frame(ImmediateStopRequest()));
        EXPECT_EQ(session.Owed(), ThrottleSession::OwedCommand::None);
        EXPECT_EQ(session.View().Slider, c.SetPoint.value_or(0)) << "what was asked, not the 96 it held";
        Poll({ 1, c.SetPoint.value_or(0), 96 });
        EXPECT_EQ(port.Written.size(), 3u) << "sent once";
    }

    // A command owed to the throttle left behind does not follow a switch.
    Poll({ 1, 96, 96 });
    session.StopButton();
    session.SwitchThrottle(Index);
    port.Written.clear();
    Poll({ 1, 50, 50 });
    EXPECT_EQ(port.Written.size(), 1u) << "only the poll";
    EXPECT_EQ(session.Owed(), ThrottleSession::OwedCommand::None);
}

TEST_F(SessionTest, TrelvosStopDuringANamesLoadFollowsTheExchangeOnTheLine)
{
    session.Tables().scroll_tab[10] = 'A';
    session.Tables().scroll_tab[11] = 'B';
    // Vehicle 4 at 96, so the stop requested mid-load has a set-point to clear.
    Poll({ 4, 96, 96 });
    for (int n = 1; n <= RecordCount; ++n) {
        AnswerBytes(Bytes(LinkFrame { 4, LowByte(n), 10, 11, 10, 11, 0, 0, 0, 0, 0 }));
        // The stop's reply is queued right after name 3's, matching the order in which the frames
        // go out.
        if (n == 3)
            Answer({ 4, 0, 96 }); // the stop's reply
    }
    Answer({ 4 }); // the select-vehicle frame
    int awaiting = 0;
    // The stop requested while the third name is awaited goes out after that exchange and before
    // the fourth name request.
    EXPECT_TRUE(session.LoadNames({}, [&] {
        if (++awaiting == 3)
            session.RequestStop(); // while the third name is on the line
    }));
    // One poll, every name request, the stop and the select frame.
    ASSERT_EQ(port.Written.size(), 1u + RecordCount + 2u);
    EXPECT_EQ(port.Written[3], Frame(ReadVehicleNameRequest(3)));
    EXPECT_EQ(port.Written[4], Frame(ImmediateStopRequest()));
    EXPECT_EQ(port.Written[5], Frame(ReadVehicleNameRequest(4)));
    // The stop is answered by its own reply, so the load goes on to the last record and nothing
    // stays owed.
    EXPECT_EQ(session.Records()[3].Name, "ABAB") << "the name takes its own reply, not the stop's";
    EXPECT_EQ(session.Records()[255].Name, "ABAB");
    EXPECT_FALSE(session.StopOwed());
}

TEST_F(SessionTest, TellsWhichThrottleItDrivesAndHowItEnded)
{
    std::vector<std::string> said;
    // OnDrive reports the index and COM port being driven; OnEnd reports whether the shutdown stop
    // was answered.
    session.OnDrive = [&](int index, int comPort) { said.push_back(DrivesLine(index, comPort)); };
    session.OnEnd = [&](bool stopAnswered) { said.push_back(EndLine(stopAnswered)); };
    session.Devices()[5].ComPort = 2;
    // Switching with no settings file keeps the device table, so index 5 drives COM port 2.
    session.SwitchThrottle(5); // no "Trelvo.ini": the table is kept
    Answer({ 1, 0, 0, 0, 0, 120, 5 });
    // The first shutdown's stop is answered by the queued reply; the second finds no reply and
    // reports false.
    EXPECT_TRUE(session.Shutdown());
    EXPECT_FALSE(session.Shutdown()); // silence
    EXPECT_EQ(said, (std::vector<std::string> { "drives 5 2\n", "end stopped\n", "end unanswered\n" }));
}

TEST_F(SessionTest, SwitchReadsSettingsAndNamesAndReopens)
{
    std::vector<std::string> ini(51);
    ini[2 * 3 + 0] = "Anlage";
    ini[2 * 3 + 2] = "2"; // entry 2: COM2
    ASSERT_TRUE(WriteFileAtomically(dir / "Trelvo.ini", JoinCrLf(ini)));
    // Names are CRLF lines in vehicle order: "V200" for vehicle 1 and "BR 218" for vehicle 2.
    ASSERT_TRUE(WriteFileAtomically(dir / "TFZnames2.tnf", "V200\r\nBR 218\r\n"));
    Poll({ 6 });
    // The switch reads the settings, reopens on entry 2's COM2 and loads its names, but keeps the
    // current vehicle and model index.
    const ThrottleSession::SwitchResult r = session.SwitchThrottle(2);
    EXPECT_TRUE(r.SettingsRead);
    EXPECT_EQ(r.Names, NamesOutcome::Read);
    EXPECT_EQ(session.ThrottleIndex(), 2);
    EXPECT_EQ(session.Devices()[2].Name, "Anlage");
    EXPECT_EQ(port.OpenCalls.back(), "COM2");
    EXPECT_EQ(session.Records()[2].Name, "BR 218");
    EXPECT_EQ(session.Records()[3].Name, "");
    EXPECT_EQ(session.CurrentVehicle(), 6); // unchanged
    EXPECT_EQ(session.LastModelIndex(), 0); // not reset
    // A short names file is not rewritten.
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(dir / "TFZnames2.tnf", bytes));
    EXPECT_EQ(bytes, "V200\r\nBR 218\r\n");

    // Switching to a throttle without a names file creates it.
    const ThrottleSession::SwitchResult r5 = session.SwitchThrottle(5);
    EXPECT_EQ(r5.Names, NamesOutcome::Created);
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadTextLines(dir / "TFZnames5.tnf", lines, 1000));
    EXPECT_EQ(lines, std::vector<std::string>(255, "--------"));
    EXPECT_FALSE(session.Link().IsOpen()); // COM 0 never opens

    // A names file that exists but cannot be read is never replaced by
    // empty names; the failure is reported.
#ifndef _WIN32
    ASSERT_EQ(mkfifo((dir / "TFZnames7.tnf").c_str(), 0600), 0);
#else
    // Windows keeps no named pipes among files: a folder in the file's place.
    ASSERT_TRUE(std::filesystem::create_directory(dir / "TFZnames7.tnf"));
#endif
    // The existing non-regular file is left as it is, the switch reports the failure, and the
    // names fall back to placeholders, not the previous throttle's.
    const ThrottleSession::SwitchResult r7 = session.SwitchThrottle(7);
    EXPECT_EQ(r7.Names, NamesOutcome::CreateFailed);
    EXPECT_EQ(session.Records()[1].Name, "--------");
    EXPECT_TRUE(std::filesystem::exists(dir / "TFZnames7.tnf"));
    EXPECT_FALSE(std::filesystem::is_regular_file(dir / "TFZnames7.tnf"));
}

// Without a settings file the table, including a name set in memory, is kept, and the switch
// reopens COM1 for index 3.
TEST_F(SessionTest, MissingSettingsKeepTheTable)
{
    session.Devices()[Index].Name = "Keller";
    const ThrottleSession::SwitchResult r = session.SwitchThrottle(Index);
    EXPECT_FALSE(r.SettingsRead);
    EXPECT_EQ(session.Devices()[Index].Name, "Keller");
    EXPECT_EQ(port.OpenCalls.back(), "COM1");
}

} // namespace
} // namespace tvx
