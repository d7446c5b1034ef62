// What Trelvo decides about the Trelvi windows it started: what a window
// that ended owes its throttles, when a window counts as frozen, what Esc
// and Close all stop, which stops are tried again, and what the records
// in the run folder say meanwhile.
#include "test_dir.h"
#include "throttle_guard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tvx;

namespace {

using Kind = GuardAction::Kind;
using Say = GuardAction::Say;

// Builds an expected StopPort action for comparison. Window -1 is used for stops that belong to no
// window, such as retries and adopted ports.
GuardAction Stop(int window, int index, int com, Say say)
{
    GuardAction a;
    a.What = Kind::StopPort;
    a.Window = window;
    a.Port = { index, com };
    a.Report = say;
    return a;
}

// An expected action that names only a kind and a window, such as Kill or AskStop.
GuardAction For(Kind what, int window)
{
    GuardAction a;
    a.What = what;
    a.Window = window;
    return a;
}

// The identity of this Trelvo. The record test expects OwnerPid 500 to come back from the
// registry.
RegisteredThrottle Owner()
{
    RegisteredThrottle t;
    t.OwnerPid = 500;
    t.OwnerStarted = 600;
    t.Host = "anlage";
    t.BootId = "b";
    return t;
}

// Entries 2, 5 and 9 on ports 4, 7 and 12; entry 7 has no port.
class GuardTest : public ::testing::Test {
protected:
    // The plain tests keep the empty default folder. GuardRecordTest passes a real one so that
    // records can be read back.
    explicit GuardTest(std::filesystem::path folder = {})
        : guard(std::move(folder), "/anlage", Owner())
    {
        // Maps each entry index to its COM port. Entries left at 0 have no port, like entry 7.
        std::array<int, DeviceCount> ports {};
        ports[2] = 4;
        ports[5] = 7;
        ports[9] = 12;
        guard.SetDevicePorts(ports);
    }
    // The line goes through the real parser, so garbage reaches the guard as Unknown.
    void Say(int window, const std::string& line, std::int64_t at = 0)
    {
        guard.Heard(window, ParseChannelLine(line), at);
    }
    ThrottleGuard guard;
};

TEST_F(GuardTest, WhatAWindowThatEndedOwesItsThrottles)
{
    struct Case {
        const char* Name;
        std::vector<std::string> Lines;
        std::vector<GuardAction> Stops;
    } cases[] = {
        { "killed before it said anything", {}, { Stop(1, 2, 4, Say::Ended) } },
        { "killed while driving", { "drives 2 4", "alive" }, { Stop(1, 2, 4, Say::Ended) } },
        { "killed after a switch, the throttle left behind too", { "drives 2 4", "drives 9 12" },
            { Stop(1, 9, 12, Say::Ended), Stop(1, 2, 4, Say::IfUnanswered) } },
        { "switched twice", { "drives 9 12", "drives 5 7", "drives 9 12" },
            { Stop(1, 9, 12, Say::Ended), Stop(1, 2, 4, Say::IfUnanswered), Stop(1, 5, 7, Say::IfUnanswered) } },
        { "closed, stop answered", { "drives 2 4", "end stopped" }, {} },
        { "closed after a switch: only the throttle left behind", { "drives 9 12", "end stopped" },
            { Stop(1, 2, 4, Say::IfUnanswered) } },
        { "closed, stop unanswered", { "drives 2 4", "end unanswered" }, { Stop(1, 2, 4, Say::IfUnanswered) } },
        { "switched to an entry without a port", { "drives 7 0" }, { Stop(1, 2, 4, Say::IfUnanswered) } },
        { "a port the device table does not give that entry", { "drives 9 9999", "drives 3 12" },
            { Stop(1, 2, 4, Say::Ended) } },
        { "garbage changes nothing", { "drives 2", "end", "hello" }, { Stop(1, 2, 4, Say::Ended) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets a fresh guard, so a window ended in one case cannot affect the next.
        ThrottleGuard g({}, "/anlage", Owner());
        std::array<int, DeviceCount> ports {};
        ports[2] = 4;
        ports[5] = 7;
        ports[9] = 12;
        g.SetDevicePorts(ports);
        // Window 1, pid 100, starts out driving entry 2 on port 4 at time 0.
        g.Started(1, 100, 0, 2, 4, 0);
        for (const std::string& line : c.Lines)
            g.Heard(1, ParseChannelLine(line), 0);
        // The throttle driven last is owed Say::Ended, and those left behind are owed
        // IfUnanswered, in the order they were first driven. "end stopped" settles only the
        // current throttle. A drives line whose port differs from the device table is ignored, so
        // window 1 stays on 2/4.
        EXPECT_EQ(g.Ended(1, 0), c.Stops);
        EXPECT_TRUE(g.Ended(1, 0).empty()) << "an end counts once";
        EXPECT_FALSE(g.IsRunning(1));
    }
}

TEST_F(GuardTest, WhatTheUserIsToldOfEachStop)
{
    // Only two results become losses: a reported stop (Ended or Frozen) always, with its answered
    // flag, and an IfUnanswered stop only when unanswered, as NotStopped. A stop with Say::Nothing
    // adds none.
    guard.Started(1, 100, 0, 2, 4, 0);
    guard.Started(2, 101, 0, 5, 7, 0);
    guard.StopDone(Stop(1, 2, 4, Say::Ended), true, 0);
    guard.StopDone(Stop(2, 5, 7, Say::Frozen), false, 0);
    guard.StopDone(Stop(1, 9, 12, Say::IfUnanswered), true, 0);
    guard.StopDone(Stop(1, 9, 12, Say::IfUnanswered), false, 0);
    guard.StopDone(Stop(-1, 2, 4, Say::Nothing), false, 0);
    const std::vector<ThrottleLoss> told { { ThrottleLoss::Kind::Ended, 2, true },
        { ThrottleLoss::Kind::Frozen, 5, false }, { ThrottleLoss::Kind::NotStopped, 9, false } };
    // TakeLosses hands over the list and clears it.
    EXPECT_EQ(guard.TakeLosses(), told);
    EXPECT_TRUE(guard.TakeLosses().empty());
}

TEST_F(GuardTest, ASilentWindowIsEndedAndItsEndIsReportedAsFrozen)
{
    // Before its first "alive" a window is judged only by StartBoundMs; an earlier drives line
    // does not count. At exactly the bound nothing is due yet, so window 2, still silent, is
    // killed at StartBoundMs + 1.
    guard.Started(1, 100, 0, 2, 4, 0);
    guard.Started(2, 101, 0, 5, 7, 0);
    // Starting takes its time: before the first "alive" only the start bound counts.
    Say(1, "drives 2 4", 10);
    EXPECT_TRUE(guard.Due(StartBoundMs).empty());
    Say(1, "alive", StartBoundMs);
    EXPECT_EQ(guard.Due(StartBoundMs + 1), std::vector<GuardAction> { For(Kind::Kill, 2) });
    EXPECT_TRUE(guard.Due(StartBoundMs + 2).empty()) << "killed once";

    // Once running, every line keeps it; silence beyond the bound does not.
    std::int64_t t = StartBoundMs;
    for (int i = 0; i < 100; ++i)
        Say(1, "alive", t += 100);
    // Once running, the heartbeat bound runs from the last line heard, here t, and is exceeded
    // only at t + HeartbeatBoundMs + 1.
    EXPECT_TRUE(guard.Due(t + HeartbeatBoundMs).empty());
    EXPECT_EQ(guard.Due(t + HeartbeatBoundMs + 1), std::vector<GuardAction> { For(Kind::Kill, 1) });
    // A window ended after being killed for silence owes its throttle as Frozen, not Ended.
    EXPECT_EQ(guard.Ended(1, t + HeartbeatBoundMs + 5), std::vector<GuardAction> { Stop(1, 2, 4, Say::Frozen) });
}

TEST_F(GuardTest, EscAsksEveryWindowAndStopsWhatNoWindowDrivesNow)
{
    // StopAll asks every running window, in window order, and directly stops only ports no window
    // drives now. Port 4 was left by window 1, while 12 and 7 are still driven by windows 1 and 2.
    guard.Started(1, 100, 0, 2, 4, 0);
    guard.Started(2, 101, 0, 5, 7, 0);
    guard.Started(3, 102, 0, 9, 12, 0);
    Say(1, "drives 9 12"); // window 1 left 4 and drives 12, which window 3 drove
    Say(3, "drives 5 7"); // window 3 left 12 for 7, which window 2 drives too
    const std::vector<GuardAction> esc = guard.StopAll(1000);
    const std::vector<GuardAction> expected { For(Kind::AskStop, 1), For(Kind::AskStop, 2), For(Kind::AskStop, 3),
        Stop(1, 2, 4, Say::IfUnanswered) };
    EXPECT_EQ(esc, expected);

    // Windows 1 and 3 confirm in time; window 2 does not and is ended.
    Say(1, "stopping", 1100);
    Say(3, "stopping", 1300);
    EXPECT_TRUE(guard.Due(1000 + StopConfirmMs).empty());
    EXPECT_EQ(guard.Due(1000 + StopConfirmMs + 1), std::vector<GuardAction> { For(Kind::Kill, 2) });
    // Its throttle is stopped directly.
    EXPECT_EQ(guard.Ended(2, 1400), std::vector<GuardAction> { Stop(2, 5, 7, Say::Frozen) });
}

TEST_F(GuardTest, AStopNotAnsweredIsTriedAgainUntilAnsweredOrAWindowDrivesTheThrottle)
{
    guard.Started(1, 100, 0, 2, 4, 0);
    // While a window drives the throttle, its stop is the window's business.
    guard.StopDone(Stop(1, 2, 4, Say::Nothing), false, 0);
    EXPECT_TRUE(guard.OwedPorts().empty());
    ASSERT_EQ(guard.Ended(1, 0).size(), 1u);
    // After the window has ended, an unanswered stop makes port 4 owed.
    guard.StopDone(Stop(1, 2, 4, Say::Ended), false, 0);
    EXPECT_EQ(guard.OwedPorts(), (std::vector<DrivenPort> { { 2, 4 } }));
    // The retry interval runs from the last attempt: first due at StopRetryMs, not repeated a
    // millisecond later, and after StopDone at StopRetryMs due again only at 2 * StopRetryMs.
    EXPECT_TRUE(guard.Due(StopRetryMs - 1).empty());
    const std::vector<GuardAction> retry { Stop(-1, 2, 4, Say::Nothing) };
    EXPECT_EQ(guard.Due(StopRetryMs), retry);
    EXPECT_TRUE(guard.Due(StopRetryMs + 1).empty()) << "once a second";
    guard.StopDone(retry[0], false, StopRetryMs);
    EXPECT_EQ(guard.Due(2 * StopRetryMs), retry);
    // With no windows running, StopAll still includes the owed port, now as IfUnanswered.
    EXPECT_EQ(guard.StopAll(2 * StopRetryMs + 1), std::vector<GuardAction> { Stop(-1, 2, 4, Say::IfUnanswered) });
    // An answered retry clears the debt. Only the first unanswered Ended stop was reported.
    guard.StopDone(retry[0], true, 2 * StopRetryMs);
    EXPECT_TRUE(guard.OwedPorts().empty());
    EXPECT_EQ(guard.TakeLosses(), (std::vector<ThrottleLoss> { { ThrottleLoss::Kind::Ended, 2, false } }))
        << "the end is told, the retries are not";

    // A new window on that throttle takes it over.
    guard.StopDone(Stop(-1, 2, 4, Say::Nothing), false, 0);
    ASSERT_FALSE(guard.OwedPorts().empty());
    // Starting a window on entry 2, port 4 takes the owed port over, so nothing is left to retry.
    guard.Started(2, 101, 0, 2, 4, 0);
    EXPECT_TRUE(guard.OwedPorts().empty());
}

TEST_F(GuardTest, CloseAllLooksAfterEveryWindowAndStopsEachThrottleOnce)
{
    guard.Started(1, 100, 0, 2, 4, 0);
    guard.Started(2, 101, 0, 5, 7, 0);
    guard.Started(3, 102, 0, 9, 12, 0);
    Say(1, "drives 9 12");
    // Window 3 closed with its stop unanswered, so port 12 is owed before Close all begins.
    Say(3, "end unanswered"); // closed before Close all, its stop unanswered
    EXPECT_EQ(guard.Ended(3, 0), std::vector<GuardAction> { Stop(3, 9, 12, Say::IfUnanswered) });
    guard.StopDone(Stop(3, 9, 12, Say::IfUnanswered), false, 0);
    guard.TakeLosses();
    // Only windows still running are returned. Window 3 has already ended.
    EXPECT_EQ(guard.BeginCloseAll(), (std::vector<int> { 1, 2 }));
    Say(2, "end stopped");
    // While Close all runs, Ended returns no stops; CloseAllStops collects them instead.
    EXPECT_TRUE(guard.Ended(2, 0).empty()) << "Close all looks after it";
    EXPECT_TRUE(guard.Ended(1, 0).empty()) << "killed after the grace: Close all looks after it";
    const std::vector<GuardAction> stops { Stop(1, 2, 4, Say::IfUnanswered), Stop(2, 5, 7, Say::IfUnanswered),
        Stop(3, 9, 12, Say::IfUnanswered) };
    // Each port appears once. Port 12, which window 1 drives now and window 3 owed, is listed only
    // under window 3.
    EXPECT_EQ(guard.CloseAllStops(), stops);
    for (const GuardAction& s : stops)
        guard.StopDone(s, s.Port.ComPort != 7, 0);
    EXPECT_EQ(guard.TakeLosses(), (std::vector<ThrottleLoss> { { ThrottleLoss::Kind::NotStopped, 5, false } }));
    // Forgetting the windows keeps the unanswered port 7 owed.
    guard.ForgetWindows();
    EXPECT_TRUE(guard.RunningWindows().empty());
    EXPECT_EQ(guard.OwedPorts(), (std::vector<DrivenPort> { { 5, 7 } }));
}

#ifndef _WIN32
// Records are written on POSIX systems only so far.
class GuardRecordTest : public GuardTest {
protected:
    GuardRecordTest()
        : GuardTest(dir.Path())
    {
    }
    // Static, so the folder exists before the GuardTest base is built from dir.Path(); a
    // non-static member would be constructed only after the base.
    static TestDir dir;
    // Returns {-1, -1} when no record has this pid, so a missing record fails differently from an
    // empty Driven list.
    std::vector<DrivenPort> Recorded(long pid) const
    {
        for (const RegisteredThrottle& t : ReadThrottleRegistry(dir.Path())) {
            if (t.Pid == pid)
                return t.Driven;
        }
        return { { -1, -1 } };
    }
};
TestDir GuardRecordTest::dir;

TEST_F(GuardRecordTest, TheRecordSaysWhatALaterTrelvoWouldOwe)
{
    // The third argument, 4711, becomes the record's Started field.
    guard.Started(1, 100, 4711, 2, 4, 0);
    ASSERT_EQ(ReadThrottleRegistry(dir.Path()).size(), 1u);
    const RegisteredThrottle t = ReadThrottleRegistry(dir.Path())[0];
    EXPECT_EQ(t.OwnerPid, 500);
    EXPECT_EQ(t.Started, 4711u);
    EXPECT_EQ(t.WorkDir, "/anlage");
    EXPECT_EQ(t.Driven, (std::vector<DrivenPort> { { 2, 4 } }));
    Say(1, "drives 9 12");
    // The record lists every port the window has driven, not only the current one.
    EXPECT_EQ(Recorded(100), (std::vector<DrivenPort> { { 2, 4 }, { 9, 12 } }));

    // Ended: it keeps what is owed until it is answered.
    const std::vector<GuardAction> stops = guard.Ended(1, 0);
    ASSERT_EQ(stops.size(), 2u);
    guard.StopDone(stops[0], true, 0);
    guard.StopDone(stops[1], false, 0);
    EXPECT_EQ(Recorded(100), (std::vector<DrivenPort> { { 2, 4 } }));
    guard.StopDone(Stop(-1, 2, 4, Say::Nothing), true, 0);
    // Once nothing is owed, the window's record is removed entirely.
    EXPECT_TRUE(ReadThrottleRegistry(dir.Path()).empty());

    // Stops a crashed Trelvo owed are kept under this Trelvo until answered.
    RegisteredThrottle crashed = t;
    crashed.Pid = 200;
    crashed.OwnerPid = 9;
    // The crashed Trelvo's record is kept but rewritten under this owner (pid 500). Its port 5/7
    // is then retried from time 0 like any owed stop.
    guard.Adopt(crashed, { { 5, 7 } }, 0);
    ASSERT_EQ(ReadThrottleRegistry(dir.Path()).size(), 1u);
    EXPECT_EQ(ReadThrottleRegistry(dir.Path())[0].OwnerPid, 500);
    EXPECT_EQ(Recorded(200), (std::vector<DrivenPort> { { 5, 7 } }));
    EXPECT_EQ(guard.Due(StopRetryMs), std::vector<GuardAction> { Stop(-1, 5, 7, Say::Nothing) });
    guard.StopDone(Stop(-1, 5, 7, Say::Nothing), true, StopRetryMs);
    EXPECT_TRUE(ReadThrottleRegistry(dir.Path()).empty());
}
#endif

} // namespace
