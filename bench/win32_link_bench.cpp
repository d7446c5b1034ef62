// The device link of the Windows build (DeviceLink on Win32SerialPort) under
// Wine against tvxsim, whose throttle run_with_sim.sh maps to COM3:
//   win32_link_bench latency [exchanges]   instant replies (tvxsim without --baud)
//   win32_link_bench transfer              512 exchanges at 57600 baud (tvxsim --baud)
// The same tables as link_bench, so the two builds' figures stand side by side.
#include "control_status.h"
#include "device_link.h"
#include "upload_exchanges.h"
#include "win32_serial_port.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace tvx;
using BenchClock = std::chrono::steady_clock;

namespace {

double Percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())));
    return v[i];
}

bool LatencyRun(int pollMs, int count)
{
    Win32SerialPort port;
    DeviceLink link(port, pollMs);
    link.SetPortNumber(3);
    if (!link.OpenDevicePort()) {
        std::fprintf(stderr, "COM3 did not open\n");
        return false;
    }
    std::vector<double> ms;
    ms.reserve(static_cast<std::size_t>(count));
    int failures = 0;
    const auto begin = BenchClock::now();
    for (int i = 0; i < count; ++i) {
        const auto t0 = BenchClock::now();
        if (link.Exchange(StatusQueryRequest()).Result != LinkResult::Ok)
            ++failures;
        ms.push_back(std::chrono::duration<double, std::milli>(BenchClock::now() - t0).count());
    }
    const double total = std::chrono::duration<double>(BenchClock::now() - begin).count();
    std::printf("| %d ms | %d | %.0f | %.3f | %.3f | %.3f | %d |\n", pollMs, count, count / total, Percentile(ms, 0.5),
        Percentile(ms, 0.99), *std::max_element(ms.begin(), ms.end()), failures);
    return failures == 0;
}

bool TransferRun()
{
    Win32SerialPort port;
    DeviceLink link(port, TrelvoPollIntervalMs);
    link.SetPortNumber(3);
    if (!link.OpenDevicePort()) {
        std::fprintf(stderr, "COM3 did not open\n");
        return false;
    }
    int failures = 0;
    std::vector<double> ms;
    auto exchange = [&](const LinkFrame& request) {
        const auto e0 = BenchClock::now();
        if (link.Exchange(request).Result != LinkResult::Ok)
            ++failures;
        ms.push_back(std::chrono::duration<double, std::milli>(BenchClock::now() - e0).count());
    };
    const auto t0 = BenchClock::now();
    bench::UploadExchanges(exchange);
    const double seconds = std::chrono::duration<double>(BenchClock::now() - t0).count();
    const double limit = 512.0 * 22 * 10 / 57600;
    std::printf("| 512 | %.3f s | %.3f s | %.3f | %.3f | %.3f | %.3f | %d |\n", seconds, limit, seconds / limit,
        *std::min_element(ms.begin(), ms.end()), Percentile(ms, 0.5), Percentile(ms, 0.99), failures);
    return failures == 0;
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
