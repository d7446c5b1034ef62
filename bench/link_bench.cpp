// Measures the device link against tvxsim over pseudo-terminals:
//  (a) exchanges per second, median and 99th-percentile round trip with
//      instant replies, for the 1 ms and the 5 ms polling interval;
//  (b) one full record transfer (512 exchanges) with 57600-baud line
//      emulation, as a ratio to the pure line time.
// Usage: link_bench [exchanges]   (default 5000)
#include "control_status.h"
#include "device_link.h"
#include "device_scan.h"
#include "link_runs.h"
#include "qt_serial_port.h"
#include "trelvo_state.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

using namespace tvx;
using BenchClock = std::chrono::steady_clock;

namespace {

struct Sim {
    QTemporaryDir dir;
    QProcess process;

    bool Start(const QStringList& extra, const QStringList& throttles = { QStringLiteral("COM3:5:0:1.74") })
    {
        QStringList args { QStringLiteral("--port-dir"), dir.path() };
        // TVX_BENCH_SIM_LOG=FILE keeps the simulator's timed log for a closer look.
        const QString log = qEnvironmentVariable("TVX_BENCH_SIM_LOG");
        if (!log.isEmpty())
            args << QStringLiteral("--log") << log;
        args << extra << throttles;
        process.start(QStringLiteral(TVX_BIN_DIR "/tvxsim"), args);
        if (!process.waitForReadyRead(10000))
            return false;
        qputenv("TRELVO_PORT_DIR", dir.path().toUtf8());
        qputenv("TRELVO_NO_SYSTEM_PORTS", "1");
        return process.readAllStandardOutput().startsWith("ready");
    }
    ~Sim()
    {
        process.terminate();
        process.waitForFinished(3000);
    }
};

bool LatencyRun(int pollMs, int count)
{
    Sim sim;
    if (!sim.Start({})) {
        std::fprintf(stderr, "tvxsim did not start\n");
        return false;
    }
    QtSerialPort port;
    DeviceLink link(port, pollMs);
    link.SetPortNumber(3);
    return link.OpenDevicePort() && bench::LatencyRow(link, pollMs, count);
}

bool TransferRun()
{
    Sim sim;
    if (!sim.Start({ QStringLiteral("--baud") }))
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
    if (!sim.Start({}, { QStringLiteral("COM3:5:0:1.74"), QStringLiteral("COM7:3:6:1.50") }))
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
