/*
 * Ends throttle windows in two rounds, first asking and then killing, while polling a Clock. It
 * also plans which COM ports still need a stop. RecoverAbandonedThrottles ties these together for
 * windows left by an earlier run: it ends those still running, plans stops for every recorded port
 * and sorts those ports into stopped and unreached.
 */
#include "stop_plan.h"

#include "throttle_registry_platform.h"

#include <cstdint>

namespace tvx {

namespace {

constexpr int PollMs = 10;

bool AnyRunning(EndingWindows& windows)
{
    for (std::size_t i = 0; i < windows.Count(); ++i) {
        if (windows.Running(i))
            return true;
    }
    return false;
}

// Running is checked before each sleep, so a set with nothing running returns at once; otherwise
// the loop stops at the deadline even if windows remain.
void WaitUntilGone(EndingWindows& windows, Clock& clock, std::int64_t until)
{
    while (AnyRunning(windows) && clock.NowMs() < until)
        clock.SleepMs(PollMs);
}

// The records of an earlier Trelvo's windows, reached through the system.
class RecordedWindows final : public EndingWindows {
public:
    // Only references are kept, so records and program must outlive this object, as the locals of
    // RecoverAbandonedThrottles do.
    RecordedWindows(const std::vector<RegisteredThrottle>& records, const std::filesystem::path& program)
        : records_(records)
        , program_(program)
    {
    }
    std::size_t Count() const override { return records_.size(); }
    void AskToEnd(std::size_t i) override { AskThrottleToEnd(records_[i], program_); }
    // Frozen ones do not take the polite end; a zombie has ended.
    void Kill(std::size_t i) override { KillThrottle(records_[i], program_); }
    bool Running(std::size_t i) override { return IsSameProcess(records_[i].Pid, records_[i].Started, program_); }

private:
    const std::vector<RegisteredThrottle>& records_;
    const std::filesystem::path& program_;
};

} // namespace

void EndWindows(EndingWindows& windows, Clock& clock, int goneMs)
{
    for (std::size_t i = 0; i < windows.Count(); ++i)
        windows.AskToEnd(i);
    // The grace period counts from after every window has been asked, not from the first request.
    const std::int64_t begin = clock.NowMs();
    WaitUntilGone(windows, clock, begin + ThrottleEndGraceMs);
    for (std::size_t i = 0; i < windows.Count(); ++i) {
        if (windows.Running(i))
            windows.Kill(i);
    }
    // A second, separate wait lets killed windows disappear; goneMs bounds it.
    WaitUntilGone(windows, clock, clock.NowMs() + goneMs);
}

std::vector<PlannedStop> StopsOwed(const std::vector<EndedWindow>& windows, const std::vector<DrivenPort>& owed)
{
    std::vector<PlannedStop> stops;
    // A port number of 0 or less is skipped. The first entry for a ComPort wins, so start ports
    // claim their window before driven ports, and owed ports (window -1) come last.
    auto add = [&stops](const DrivenPort& p, int window) {
        if (p.ComPort <= 0)
            return;
        for (const PlannedStop& s : stops) {
            if (s.Port.ComPort == p.ComPort)
                return;
        }
        stops.push_back({ p, window });
    };
    for (std::size_t i = 0; i < windows.size(); ++i)
        add(windows[i].Start, static_cast<int>(i));
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const EndedWindow& w = windows[i];
        for (const DrivenPort& p : w.Driven) {
            // Only the current port of a window whose end stop was answered is skipped; every
            // other driven port gets a stop.
            if (!(p == w.Current && w.EndStopAnswered))
                add(p, static_cast<int>(i));
        }
    }
    for (const DrivenPort& p : owed)
        add(p, -1);
    return stops;
}

RecoveryReport RecoverAbandonedThrottles(const std::filesystem::path& registryFolder,
    const std::filesystem::path& workDir, const std::filesystem::path& program, SerialPort& port, Clock& clock)
{
    RecoveryReport report;
    const AbandonedThrottles found = FindAbandonedThrottles(registryFolder, workDir, program);
    RecordedWindows running(found.Running, program);
    EndWindows(running, clock);

    // Windows that were running and have just been ended are listed together with those found
    // already ended.
    report.Records = found.Running;
    report.Records.insert(report.Records.end(), found.Ended.begin(), found.Ended.end());
    std::vector<EndedWindow> ended;
    for (const RegisteredThrottle& t : report.Records)
        ended.push_back({ { t.DeviceIndex, t.ComPort }, t.Driven, {}, false });
    for (const PlannedStop& s : StopsOwed(ended, {}))
        (StopThrottleOnPort(port, clock, s.Port.ComPort) ? report.Stopped : report.Unreached).push_back(s.Port);
    return report;
}

} // namespace tvx
