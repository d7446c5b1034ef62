// The device link of the Windows build (DeviceLink on Win32SerialPort) under
// Wine against tvxsim, whose throttle run_with_sim.sh maps to COM3:
//   win32_link_bench latency [exchanges]   instant replies (tvxsim without --baud)
//   win32_link_bench transfer              512 exchanges at 57600 baud (tvxsim --baud)
// The same tables as link_bench, so the two builds' figures stand side by side.
#include "device_link.h"
#include "link_runs.h"
#include "win32_serial_port.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace tvx;

namespace {

// COM3 is the simulated throttle; a port that does not open says so.
bool OpenCom3(DeviceLink& link)
{
    link.SetPortNumber(3);
    if (link.OpenDevicePort())
        return true;
    std::fprintf(stderr, "COM3 did not open\n");
    return false;
}

bool LatencyRun(int pollMs, int count)
{
    Win32SerialPort port;
    DeviceLink link(port, pollMs);
    return OpenCom3(link) && bench::LatencyRow(link, pollMs, count);
}

bool TransferRun()
{
    Win32SerialPort port;
    DeviceLink link(port, TrelvoPollIntervalMs);
    return OpenCom3(link) && bench::TransferRow(link);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "latency") {
        const int count = argc > 2 ? std::max(100, std::atoi(argv[2])) : 5000;
        std::printf("| polling interval | exchanges | exchanges/s | median ms | p99 ms | max ms | failed |\n");
        std::printf("|---|---|---|---|---|---|---|\n");
        const bool ok = LatencyRun(TrelvoPollIntervalMs, count);
        return LatencyRun(TrelviPollIntervalMs, count) && ok ? 0 : 1;
    }
    if (mode == "transfer") {
        std::printf("| exchanges | took | line-time limit | ratio | min ms | median ms | p99 ms | failed |\n"
                    "|---|---|---|---|---|---|---|---|\n");
        return TransferRun() ? 0 : 1;
    }
    std::fprintf(stderr, "usage: win32_link_bench latency [exchanges] | transfer\n");
    return 2;
}
