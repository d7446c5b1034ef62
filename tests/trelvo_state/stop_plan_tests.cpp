/*
 * Checks two things: the order in which EndWindows asks and kills windows against a fake clock,
 * and which ports StopsOwed plans to stop. ScriptedWindows sets each window's end time when it is
 * asked or killed. Running compares that time with the clock, and Steps records every call. Step
 * times are logged minus 1000 ms, the same offset the checks subtract from the clock.
 */
#include "stop_plan.h"

#include "fake_clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tvx {
namespace {

// Windows that end a given time after they are asked, or after the kill;
// -1: never (frozen, or unkillable). Every step is written down.
class ScriptedWindows final : public EndingWindows {
public:
    struct Window {
        // A value of -1 means the window never ends after that call.
        int EndsAfterAskMs = -1;
        int EndsAfterKillMs = 0;
    };
    ScriptedWindows(FakeClock& clock, std::vector<Window> windows)
        : clock_(clock)
        , windows_(std::move(windows))
        , endsAt_(windows_.size(), -1)
    {
    }
    std::size_t Count() const override { return windows_.size(); }
    void AskToEnd(std::size_t i) override { Note("ask", i, windows_[i].EndsAfterAskMs); }
    void Kill(std::size_t i) override { Note("kill", i, windows_[i].EndsAfterKillMs); }
    // An end time of -1 means running for good; otherwise the window runs until the clock reaches
    // its end time.
    bool Running(std::size_t i) override { return endsAt_[i] < 0 || clock_.NowMs() < endsAt_[i]; }

    std::vector<std::string> Steps;

private:
    void Note(const char* what, std::size_t i, int endsAfterMs)
    {
        Steps.push_back(std::string(what) + " " + std::to_string(i) + " at " + std::to_string(clock_.NowMs() - 1000));
        // The earlier end time wins. Take a window with {-1, 30}: the ask at 0 sets nothing, and
        // the kill at 300 sets 330. A later, longer end time would not replace an earlier one.
        if (endsAfterMs >= 0 && (endsAt_[i] < 0 || clock_.NowMs() + endsAfterMs < endsAt_[i]))
            endsAt_[i] = clock_.NowMs() + endsAfterMs;
    }

    FakeClock& clock_;
    std::vector<Window> windows_;
    std::vector<std::int64_t> endsAt_;
};

TEST(StopPlanTest, WindowsAreAskedThenTheStillRunningKilledAfterTheGrace)
{
    struct Case {
        const char* What;
        std::vector<ScriptedWindows::Window> Windows;
        std::vector<std::string> Steps;
        std::int64_t DoneAtMs;
    };
    // The grace before a kill is 300 ms. A frozen window ends 30 ms after its kill, at 330. An
    // unkillable one is waited for only ThrottleGoneWaitMs more, and no windows finish at once.
    const Case cases[] = {
        { "all end politely: no kill, done when the last has gone", { { 40, 0 }, { 120, 0 } },
            { "ask 0 at 0", "ask 1 at 0" }, 120 },
        { "one frozen: killed once the grace is over", { { 40, 0 }, { -1, 30 } },
            { "ask 0 at 0", "ask 1 at 0", "kill 1 at 300" }, 330 },
        { "unkillable: the wait for it is bounded", { { -1, -1 } }, { "ask 0 at 0", "kill 0 at 300" },
            300 + ThrottleGoneWaitMs },
        { "no windows: nothing to wait for", {}, {}, 0 },
    };
    for (const Case& c : cases) {
        FakeClock clock;
        ScriptedWindows windows(clock, c.Windows);
        EndWindows(windows, clock);
        EXPECT_EQ(windows.Steps, c.Steps) << c.What;
        EXPECT_EQ(clock.NowMs() - 1000, c.DoneAtMs) << c.What;
    }
}

// Prints the planned stops for the failure message, since PlannedStop has no printer of its own.
std::string Describe(const std::vector<PlannedStop>& stops)
{
    std::string text;
    for (const PlannedStop& s : stops)
        text += "COM" + std::to_string(s.Port.ComPort) + " (" + std::to_string(s.Port.Index) + ") for "
            + std::to_string(s.Window) + "; ";
    return text;
}

TEST(StopPlanTest, EachThrottleOwedAStopOnceStartThrottlesFirst)
{
    struct Case {
        const char* What;
        std::vector<EndedWindow> Windows;
        std::vector<DrivenPort> Owed;
        std::vector<PlannedStop> Stops;
    };
    // In the expected stops, -1 as the window marks a stop that comes from the owed list, not from
    // any window. Port {5, 7} is both a window's start and owed, yet it appears only once.
    const Case cases[] = {
        { "the start throttle always, even after the window's own answered stop",
            { { { 2, 3 }, { { 2, 3 } }, { 2, 3 }, true } }, {}, { { { 2, 3 }, 0 } } },
        { "switched away: the earlier one too; the current one not when its stop was answered",
            { { { 2, 3 }, { { 2, 3 }, { 5, 7 }, { 9, 9 } }, { 9, 9 }, true } }, {},
            { { { 2, 3 }, 0 }, { { 5, 7 }, 0 } } },
        { "its own stop unanswered: the current one too", { { { 2, 3 }, { { 2, 3 }, { 9, 9 } }, { 9, 9 }, false } }, {},
            { { { 2, 3 }, 0 }, { { 9, 9 }, 0 } } },
        { "every start first, then what the windows drove, each port once, then what is still owed",
            { { { 2, 3 }, { { 2, 3 }, { 9, 9 } }, {}, false }, { { 5, 7 }, { { 5, 7 }, { 9, 9 } }, {}, false },
                { { 9, 9 }, {}, {}, false } },
            { { 4, 42 }, { 5, 7 } }, { { { 2, 3 }, 0 }, { { 5, 7 }, 1 }, { { 9, 9 }, 2 }, { { 4, 42 }, -1 } } },
        { "no port: nothing to stop", { { { 1, 0 }, {}, {}, false } }, {}, {} },
    };
    for (const Case& c : cases) {
        const std::vector<PlannedStop> stops = StopsOwed(c.Windows, c.Owed);
        EXPECT_EQ(stops, c.Stops) << c.What << ": " << Describe(stops);
    }
}

} // namespace
} // namespace tvx
