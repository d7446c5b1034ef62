#include "stop_plan.h"

#include "throttle_registry_platform.h"

#include <algorithm>
#include <cstdint>

namespace tvx {

RecoveryReport RecoverAbandonedThrottles(const std::filesystem::path& registryFolder,
    const std::filesystem::path& workDir, const std::filesystem::path& program, SerialPort& port, Clock& clock)
{
    RecoveryReport report;
    const AbandonedThrottles found = FindAbandonedThrottles(registryFolder, workDir, program);
    const std::vector<RegisteredThrottle>& running = found.Running;
    for (const RegisteredThrottle& t : running)
        AskThrottleToEnd(t, program);
    auto anyLeft = [&] {
        return std::any_of(running.begin(), running.end(),
            [&](const RegisteredThrottle& t) { return IsSameProcess(t.Pid, t.Started, program); });
    };
    const std::int64_t begin = clock.NowMs();
    while (anyLeft() && clock.NowMs() - begin < ThrottleEndGraceMs)
        clock.SleepMs(10);
    // Frozen ones do not take the polite end; a zombie has ended.
    for (const RegisteredThrottle& t : running)
        KillThrottle(t, program);
    while (anyLeft() && clock.NowMs() - begin < ThrottleEndGraceMs + OrphanKillWaitMs)
        clock.SleepMs(10);

    report.Records = running;
    report.Records.insert(report.Records.end(), found.Ended.begin(), found.Ended.end());
    std::vector<DrivenPort> ports;
    for (const RegisteredThrottle& t : report.Records) {
        AddDrivenPort(ports, { t.DeviceIndex, t.ComPort });
        for (const DrivenPort& p : t.Driven)
            AddDrivenPort(ports, p);
    }
    std::vector<int> done;
    for (const DrivenPort& p : ports) {
        if (std::find(done.begin(), done.end(), p.ComPort) != done.end())
            continue;
        done.push_back(p.ComPort);
        (StopThrottleOnPort(port, clock, p.ComPort) ? report.Stopped : report.Unreached).push_back(p);
    }
    return report;
}

} // namespace tvx
