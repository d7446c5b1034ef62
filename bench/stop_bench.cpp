// How fast trains are stopped with 17 Trelvi processes on 17 simulated
// throttles, started by the start window's Drive button:
//   - Esc in the start window to the last of the 17 stop frames on the line;
//   - a Trelvi killed with SIGKILL to the stop frame Trelvo sends its throttle;
//   - Close all from the call to its return, and how many Trelvi ended by
//     themselves (stopping their own train) before the grace ran out.
// The times on the line come from the simulator's log, put on this
// program's clock by exchanges with an 18th simulated throttle.
//
//     build/bin/stop_bench [rounds] [--baud]
// rounds: Esc presses, default 20; --baud: the simulator keeps to the
// 57600-baud line time. On a display (QT_QPA_PLATFORM=xcb, DISPLAY set) the
// windows open there, and Close all waits for a window manager to map its
// wait window, as on a desktop.
#include "bench_sim.h"
#include "control_status.h"
#include "device_link.h"
#include "qt_serial_port.h"
#include "scripted_dialogs.h"
#include "settings.h"
#include "start_window.h"
#include "throttle_control.h"
#include "throttle_slots.h"
#include "throttle_watcher.h"
#include "trelvo_state.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

#include <csignal>

using namespace tvx;
using tvx::bench::LogLine;
using tvx::bench::LogReader;
using tvx::bench::Parse;

namespace {

constexpr int Throttles = 17;
constexpr int ClockPort = 18;

qint64 NowMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// Lets events through for ms.
void Spin(int ms)
{
    const qint64 end = NowMicros() + ms * 1000;
    while (NowMicros() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

class Bench {
public:
    Bench(const QString& logPath)
        : log_(logPath)
    {
    }

    // Offset from the simulator's log clock to this program's: the request
    // of the quickest of a few exchanges counts as arrived half-way.
    bool Calibrate()
    {
        QtSerialPort port;
        DeviceLink link(port, TrelvoPollIntervalMs);
        link.SetPortNumber(ClockPort);
        if (!link.OpenDevicePort())
            return false;
        qint64 bestRtt = -1;
        for (int i = 0; i < 9; ++i) {
            const LinkFrame request = StatusQueryRequest();
            const qint64 before = NowMicros();
            if (link.Exchange(request).Result != LinkResult::Ok)
                return false;
            const qint64 after = NowMicros();
            Spin(20);
            qint64 simMicros = -1;
            for (const QByteArray& raw : log_.NewLines()) {
                LogLine l;
                if (Parse(raw, l) && l.Port == ClockPort && l.Request)
                    simMicros = l.Micros;
            }
            if (simMicros >= 0 && (bestRtt < 0 || after - before < bestRtt)) {
                bestRtt = after - before;
                offset_ = (before + after) / 2 - simMicros;
            }
        }
        link.Close();
        return bestRtt >= 0;
    }

    // New log lines, their times on this program's clock.
    std::vector<LogLine> Lines()
    {
        std::vector<LogLine> lines;
        for (const QByteArray& raw : log_.NewLines()) {
            LogLine l;
            if (Parse(raw, l)) {
                l.Micros += offset_;
                lines.push_back(l);
            }
        }
        return lines;
    }

    // Waits until each port in ports has had a stop frame after since;
    // returns the time of the last of them in ms after since, or -1.
    double WaitForStops(std::vector<int> ports, qint64 since, int timeoutMs = 3000)
    {
        const QByteArray stop = StopHex();
        qint64 last = since;
        const qint64 end = NowMicros() + timeoutMs * 1000;
        while (!ports.empty() && NowMicros() < end) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            for (const LogLine& l : Lines()) {
                auto it = std::find(ports.begin(), ports.end(), l.Port);
                if (l.Request && l.Hex == stop && l.Micros >= since && it != ports.end()) {
                    ports.erase(it);
                    last = std::max(last, l.Micros);
                }
            }
        }
        return ports.empty() ? static_cast<double>(last - since) / 1000.0 : -1;
    }

    // Waits until every throttle has been polled a few times.
    bool WaitForPolls(int atLeast)
    {
        std::map<int, int> polls;
        const qint64 end = NowMicros() + 60'000'000;
        while (NowMicros() < end) {
            Spin(50);
            for (const LogLine& l : Lines())
                if (l.Request)
                    ++polls[l.Port];
            int ready = 0;
            for (int com = 1; com <= Throttles; ++com)
                ready += polls[com] >= atLeast ? 1 : 0;
            if (ready == Throttles)
                return true;
        }
        return false;
    }

    static QByteArray StopHex()
    {
        LinkFrame f = ImmediateStopRequest();
        SealFrame(f);
        QByteArray hex;
        for (std::uint8_t b : f)
            hex += QByteArray::number(b, 16).rightJustified(2, '0').toUpper() + ' ';
        return hex.trimmed();
    }

private:
    LogReader log_;
    qint64 offset_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int rounds = 20;
    bool baud = false;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--baud")
            baud = true;
        else
            rounds = std::max(3, std::atoi(argv[i]));
    }

    QTemporaryDir dir;
    const QString logPath = QDir(dir.path()).filePath(QStringLiteral("sim.log"));
    QProcess sim;
    if (!tvx::bench::StartSimulator(sim, dir.path(), Throttles, ClockPort, baud))
        return 1;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        QDir(dir.path()).mkdir(QStringLiteral("run"));
        QFile::setPermissions(QDir(dir.path()).filePath(QStringLiteral("run")),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QDir(dir.path()).filePath(QStringLiteral("run")).toUtf8());
    }

    TrelvoState state;
    state.WorkDir = dir.path().toStdString();
    state.ThrottleWindowSlots = ThrottleWindowSlotsForWidth(1280);
    for (int i = 0; i < Throttles; ++i) {
        state.DeviceTable[static_cast<std::size_t>(i)].Name = "TVX " + std::to_string(i);
        state.DeviceTable[static_cast<std::size_t>(i)].ComPort = i + 1;
    }
    WriteSettings(state.SettingsPath(), StoredPart(state.DeviceTable));
    ScriptedDialogs dialogs;
    StartWindow window(state, dialogs);
    window.Launcher().SetProgram(QStringLiteral(TVX_BIN_DIR "/trelvi"));
    window.ShowAtStartPos();
    auto* drive = window.findChild<QPushButton*>(QStringLiteral("DriveButton"));
    const auto driveAll = [&] {
        for (int i = 0; i < Throttles; ++i)
            QTest::mouseClick(drive, Qt::LeftButton);
    };
    std::vector<int> allPorts;
    for (int com = 1; com <= Throttles; ++com)
        allPorts.push_back(com);

    Bench bench(logPath);
    driveAll();
    if (!bench.WaitForPolls(10) || !bench.Calibrate()) {
        std::fprintf(stderr, "the throttles are not polled, or the clock port does not answer\n");
        return 1;
    }
    std::printf("17 Trelvi processes, %d cores, %s, platform %s\n\n", QThread::idealThreadCount(),
        baud ? "57600-baud line time" : "instant simulator", qPrintable(QGuiApplication::platformName()));

    // Esc in the start window.
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) {
        std::fprintf(stderr, "the start window does not become active\n");
        return 1;
    }
    std::vector<double> esc;
    for (int r = 0; r < rounds; ++r) {
        Spin(300);
        bench.Lines();
        const qint64 t0 = NowMicros();
        QTest::keyClick(&window, Qt::Key_Escape);
        const double ms = bench.WaitForStops(allPorts, t0);
        if (ms >= 0)
            esc.push_back(ms);
    }
    std::printf("Esc to the last of 17 stop frames: %zu of %d rounds, median %.1f ms, p95 %.1f ms, max %.1f ms\n",
        esc.size(), rounds, Percentile(esc, 0.5), Percentile(esc, 0.95), Percentile(esc, 1.0));

    // Close all, twice: after the Esc rounds and after the kills below.
    const auto closeAll = [&](const char* when) {
        std::vector<std::shared_ptr<ThrottleHandle>> processes;
        for (const DeviceEntry& e : state.DeviceTable)
            if (e.Program)
                processes.push_back(e.Program);
        bench.Lines();
        const qint64 t0 = NowMicros();
        const int found = CloseAllThrottles(state);
        const double ms = static_cast<double>(NowMicros() - t0) / 1000.0;
        int byThemselves = 0;
        for (const auto& p : processes)
            byThemselves += p->EndedByItself() ? 1 : 0;
        std::printf("Close all %s: %d handles, %.0f ms to return, %d of %zu ended by themselves\n", when, found, ms,
            byThemselves, processes.size());
    };
    closeAll("with 17 running");

    // Kills: each killed Trelvi's throttle gets Trelvo's stop.
    driveAll();
    if (!bench.WaitForPolls(10))
        return 1;
    bench.Calibrate();
    std::vector<double> kills;
    for (int i = 0; i < 8; ++i) {
        Spin(200);
        bench.Lines();
        const qint64 pid = state.DeviceTable[static_cast<std::size_t>(i)].Program->Pid();
        const qint64 t0 = NowMicros();
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        const double ms = bench.WaitForStops({ i + 1 }, t0);
        if (ms >= 0)
            kills.push_back(ms);
    }
    std::printf("SIGKILL to Trelvo's stop frame: %zu of 8, median %.1f ms, max %.1f ms; %zu warnings shown\n",
        kills.size(), Percentile(kills, 0.5), Percentile(kills, 1.0), dialogs.Shown.size());
    closeAll("with 9 running and 8 killed");

    sim.terminate();
    sim.waitForFinished(3000);
    return 0;
}
