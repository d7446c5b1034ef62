// Measures the device link against tvxsim over pseudo-terminals:
//  (a) exchanges per second, median and 99th-percentile round trip with
//      instant replies, for the 1 ms and the 5 ms polling interval;
//  (b) one full record transfer (512 exchanges) with 57600-baud line
//      emulation, as a ratio to the pure line time.
// Usage: link_bench [exchanges]   (default 5000)
#include "bench_sim.h"
#include "control_status.h"
#include "device_link.h"
#include "device_scan.h"
#include "link_runs.h"
#include "qt_serial_port.h"
#include "trelvo_state.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace tvx;
using BenchClock = std::chrono::steady_clock;

namespace {

struct Sim {
    SimRunner runner;

    bool Start(const std::vector<std::string>& extra, const std::vector<std::string>& throttles = { "COM3:5:0:1.74" })
    {
        std::vector<std::string> args;
        // TVX_BENCH_SIM_LOG=FILE keeps the simulator's timed log for a closer look.
        const QString log = qEnvironmentVariable("TVX_BENCH_SIM_LOG");
        if (!log.isEmpty())
            args.insert(args.end(), { "--log", log.toStdString() });
        args.insert(args.end(), extra.begin(), extra.end());
        args.insert(args.end(), throttles.begin(), throttles.end());
        return bench::StartSim(runner, args);
    }
};

bool LatencyRun(int pollMs, int count)
{
    Sim sim;
    if (!sim.Start({}))
        return false;
    QtSerialPort port;
    DeviceLink link(port, pollMs);
    link.SetPortNumber(3);
    return link.OpenDevicePort() && bench::LatencyRow(link, pollMs, count);
}

bool TransferRun()
{
    Sim sim;
    if (!sim.Start({ "--baud" }))
        return false;
    QtSerialPort port;
    DeviceLink link(port, TrelvoPollIntervalMs);
    link.SetPortNumber(3);
    return link.OpenDevicePort() && bench::TransferRow(link);
}

// A connect-window search over COM1..COM99 with two throttles attached:
// only existing ports may cost the fixed 50 ms wait.
bool SearchRun()
{
    Sim sim;
    if (!sim.Start({}, { "COM3:5:0:1.74", "COM7:3:6:1.50" }))
        return false;
    QtSerialPort port;
    auto table = std::make_unique<DeviceTableType>();
    const auto t0 = BenchClock::now();
    SearchDevices(*table, port, SystemClock(), {});
    const double ms = std::chrono::duration<double, std::milli>(BenchClock::now() - t0).count();
    const bool found = (*table)[5].ComPort == 3 && (*table)[3].ComPort == 7;
    std::printf("| 99 ports, 2 throttles | %.1f ms | %.1f ms | %s |\n", ms, 2.0 * 50, found ? "yes" : "NO");
    return found;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(100, std::atoi(argv[1])) : 5000;
    std::printf("(a) status exchanges, instant replies\n\n");
    std::printf("| polling interval | exchanges | exchanges/s | median ms | p99 ms | max ms | failed |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    bool ok = LatencyRun(TrelvoPollIntervalMs, count);
    ok = LatencyRun(TrelviPollIntervalMs, count) && ok;
    std::printf("\n(b) full record transfer with 57600-baud line emulation\n\n");
    std::printf("| exchanges | took | line-time limit | ratio | min ms | median ms | p99 ms | failed |\n"
                "|---|---|---|---|---|---|---|---|\n");
    ok = TransferRun() && ok;
    std::printf("\n(c) connect-window search\n\n| search | took | fixed waits | both found |\n|---|---|---|---|\n");
    ok = SearchRun() && ok;
    return ok ? 0 : 1;
}
