// How fast trains are stopped with 17 Trelvi processes on 17 simulated
// throttles, started by the start window's Drive button:
//   - Esc in the start window to the last of the 17 stop frames on the line,
//     also with one of the windows frozen (SIGSTOP);
//   - a Trelvi killed with SIGKILL to the stop frame Trelvo sends its
//     throttle, also while Trelvo's window thread is busy for two seconds;
//   - a frozen Trelvi (SIGSTOP) to the stop frame: its silence bound;
//   - Close all from the call to its return, and how many Trelvi ended by
//     themselves (stopping their own train) before the grace ran out;
//   - the start of a Trelvo after an earlier one ended without closing its
//     17 windows: while they run, and after they ended as well;
//   - the pauses of healthy windows: the longest gap between two "alive"
//     lines of 17 windows polling their throttles while other programs keep
//     every core busy, which the silence bound must lie far above.
// The times on the line come from the simulator's log, put on this
// program's clock by exchanges with an 18th simulated throttle.
//
//     build/bin/stop_bench [rounds] [--baud] [--load N] [--heartbeat SECONDS] [--only-pauses]
// rounds: Esc presses, default 20; --baud: the simulator keeps to the
// 57600-baud line time; --load: busy processes beside the windows while the
// pauses are measured (default: one per core); --heartbeat: how long they
// are measured (default 60 s); --only-pauses measures only those, under
// the load. On a display (QT_QPA_PLATFORM=xcb, DISPLAY
// set) the windows open there, and Close all waits for a window manager to
// map its wait window, as on a desktop.
#include "bench_sim.h"
#include "control_status.h"
#include "device_link.h"
#include "qt_serial_port.h"
#include "scripted_dialogs.h"
#include "settings.h"
#include "start_window.h"
#include "throttle_control.h"
#include "throttle_guard.h"
#include "throttle_registry.h"
#include "throttle_registry_platform.h"
#include "throttle_slots.h"
#include "throttle_watcher.h"
#include "trelvo_state.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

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

// Busy programs beside the windows: shells that loop for ever.
class Load {
public:
    explicit Load(int processes)
    {
        for (int i = 0; i < processes; ++i) {
            auto p = std::make_unique<QProcess>();
            p->start(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), QStringLiteral("while :; do :; done") });
            if (p->waitForStarted(5000))
                processes_.push_back(std::move(p));
        }
    }
    ~Load()
    {
        for (auto& p : processes_) {
            p->kill();
            p->waitForFinished(5000);
        }
    }

private:
    std::vector<std::unique_ptr<QProcess>> processes_;
};

// The pauses of 17 healthy windows: each started as Trelvo starts it, its
// "alive" lines timed as they arrive here.
void MeasurePauses(const QString& workDir, int seconds)
{
    // Gaps in the first seconds belong to the start, which has its own bound.
    constexpr qint64 SettleMicros = 5'000'000;
    struct Window {
        std::unique_ptr<QProcess> Process;
        QByteArray Rest;
        qint64 Started = 0;
        qint64 First = -1;
        qint64 Last = -1;
        std::vector<double> Gaps;
        double StartGap = 0; // the longest gap while settling
    };
    std::vector<Window> windows(Throttles);
    // This program's own stalls: a gap the reader makes is no window's.
    double readerStall = 0;
    qint64 lastTick = NowMicros();
    QTimer reader;
    reader.setInterval(10);
    QObject::connect(&reader, &QTimer::timeout, [&] {
        const qint64 now = NowMicros();
        readerStall = std::max(readerStall, static_cast<double>(now - lastTick) / 1000.0);
        lastTick = now;
    });
    reader.start();
    const auto places = ThrottleWindowSlotsForWidth(1280);
    for (int i = 0; i < Throttles; ++i) {
        Window& w = windows[static_cast<std::size_t>(i)];
        w.Process = std::make_unique<QProcess>();
        w.Process->setWorkingDirectory(workDir);
        w.Process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcess* p = w.Process.get();
        QObject::connect(p, &QProcess::readyReadStandardOutput, p, [&w] {
            w.Rest += w.Process->readAllStandardOutput();
            const qint64 now = NowMicros();
            for (qsizetype end = w.Rest.indexOf('\n'); end >= 0; end = w.Rest.indexOf('\n')) {
                const QByteArray line = w.Rest.left(end);
                w.Rest.remove(0, end + 1);
                if (line != "alive")
                    continue;
                if (w.First < 0) {
                    w.First = now;
                } else {
                    const double gap = static_cast<double>(now - w.Last) / 1000.0;
                    if (now - w.Started < SettleMicros)
                        w.StartGap = std::max(w.StartGap, gap);
                    else
                        w.Gaps.push_back(gap);
                }
                w.Last = now;
            }
        });
        w.Started = NowMicros();
        const ScreenPoint slot = places[static_cast<std::size_t>(i)];
        p->start(QStringLiteral(TVX_BIN_DIR "/trelvi"),
            { QString::number(i), QString::number(slot.X), QString::number(slot.Y) });
    }
    // A waiting event loop, as Trelvo's watcher has: a spinning one would be
    // a busy program of its own beside the windows.
    QEventLoop wait;
    QTimer::singleShot(static_cast<int>(SettleMicros / 1000) + seconds * 1000, &wait, &QEventLoop::quit);
    wait.exec();
    std::vector<double> gaps;
    double firstAlive = 0;
    double startGap = 0;
    for (Window& w : windows) {
        gaps.insert(gaps.end(), w.Gaps.begin(), w.Gaps.end());
        if (w.First >= 0)
            firstAlive = std::max(firstAlive, static_cast<double>(w.First - w.Started) / 1000.0);
        startGap = std::max(startGap, w.StartGap);
        w.Process->terminate();
    }
    for (Window& w : windows)
        w.Process->waitForFinished(5000);
    std::printf(
        "Pauses of 17 healthy windows over %d s: %zu gaps between \"alive\" lines, median %.0f ms, "
        "p99.9 %.0f ms, longest %.0f ms (bound %d ms); in their first 5 s: start to the first \"alive\" "
        "at most %.0f ms (bound %d ms), then gaps of at most %.0f ms; the reader itself stalled up to %.0f ms\n",
        seconds, gaps.size(), Percentile(gaps, 0.5), Percentile(gaps, 0.999), Percentile(gaps, 1.0), HeartbeatBoundMs,
        firstAlive, StartBoundMs, startGap, readerStall);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int rounds = 20;
    bool baud = false;
    int load = QThread::idealThreadCount();
    int heartbeatSeconds = 60;
    bool onlyPauses = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--baud")
            baud = true;
        else if (arg == "--only-pauses")
            onlyPauses = true;
        else if (arg == "--load" && i + 1 < argc)
            load = std::max(0, std::atoi(argv[++i]));
        else if (arg == "--heartbeat" && i + 1 < argc)
            heartbeatSeconds = std::max(1, std::atoi(argv[++i]));
        else
            rounds = std::max(3, std::atoi(argv[i]));
    }

    QTemporaryDir dir;
    SimRunner sim;
    if (!tvx::bench::StartSimulator(sim, Throttles, ClockPort, baud))
        return 1;
    // The record of started windows in a folder of the benchmark's own.
    const QString run = QDir(dir.path()).filePath(QStringLiteral("run"));
    qputenv("TRELVO_RUN_DIR", run.toUtf8());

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
    auto* drive = window.findChild<QPushButton*>(QStringLiteral("driveButton"));
    const auto driveAll = [&] {
        for (int i = 0; i < Throttles; ++i)
            QTest::mouseClick(drive, Qt::LeftButton);
    };
    std::vector<int> allPorts;
    for (int com = 1; com <= Throttles; ++com)
        allPorts.push_back(com);
    const auto pidOf
        = [&](int i) { return static_cast<pid_t>(state.DeviceTable[static_cast<std::size_t>(i)].Program->Pid()); };

    const auto pausesUnderLoad = [&] {
        const Load busyCores(load);
        std::printf("%d busy processes beside the windows:\n", load);
        MeasurePauses(dir.path(), heartbeatSeconds);
    };
    if (onlyPauses) {
        pausesUnderLoad();
        sim.Stop();
        return 0;
    }

    Bench bench(QString::fromStdString(sim.LogPath()));
    driveAll();
    if (!bench.WaitForPolls(10) || !bench.Calibrate()) {
        std::fprintf(stderr, "the throttles are not polled, or the clock port does not answer\n");
        return 1;
    }
    std::printf("17 Trelvi processes, %d cores, %s, platform %s, run as uid %d\n\n", QThread::idealThreadCount(),
        baud ? "57600-baud line time" : "instant simulator", qPrintable(QGuiApplication::platformName()),
        static_cast<int>(::getuid()));

    // Esc in the start window.
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) {
        std::fprintf(stderr, "the start window does not become active\n");
        return 1;
    }
    const auto pressEsc = [&] {
        window.activateWindow();
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&window);
        bench.Lines();
        const qint64 t0 = NowMicros();
        QTest::keyClick(&window, Qt::Key_Escape);
        return bench.WaitForStops(allPorts, t0);
    };
    std::vector<double> esc;
    for (int r = 0; r < rounds; ++r) {
        Spin(300);
        const double ms = pressEsc();
        if (ms >= 0)
            esc.push_back(ms);
    }
    int stillRunning = 0;
    for (const DeviceEntry& e : state.DeviceTable)
        stillRunning += e.Program && e.Program->IsRunning() ? 1 : 0;
    std::printf("Esc to the last of 17 stop frames: %zu of %d rounds, median %.1f ms, p95 %.1f ms, max %.1f ms; "
                "%d of 17 windows still open (a slow confirmation ends a window)\n",
        esc.size(), rounds, Percentile(esc, 0.5), Percentile(esc, 0.95), Percentile(esc, 1.0), stillRunning);

    // Close all, twice: after the Esc rounds and after the kills below.
    const auto closeAll = [&](const char* when) {
        std::vector<const ThrottleHandle*> processes;
        for (const DeviceEntry& e : state.DeviceTable)
            if (e.Program)
                processes.push_back(e.Program);
        bench.Lines();
        const qint64 t0 = NowMicros();
        const int found = CloseAllThrottles(window.Throttles());
        const double ms = static_cast<double>(NowMicros() - t0) / 1000.0;
        int byThemselves = 0;
        for (const auto& p : processes)
            byThemselves += p->EndedByItself() ? 1 : 0;
        std::printf("Close all %s: %d handles, %.0f ms to return, %d of %zu ended by themselves\n", when, found, ms,
            byThemselves, processes.size());
    };
    closeAll("with 17 running");

    // Esc with one window frozen: the others stop their trains, the frozen
    // one is ended after 0.3 s without its confirmation and its train
    // stopped by Trelvo.
    std::vector<double> escFrozen;
    for (int r = 0; r < 3; ++r) {
        driveAll();
        if (!bench.WaitForPolls(10))
            return 1;
        Spin(300);
        ::kill(pidOf(5 + r), SIGSTOP);
        const double ms = pressEsc();
        if (ms >= 0)
            escFrozen.push_back(ms);
        closeAll("after Esc with a frozen window");
    }
    std::printf("Esc with one of 17 windows frozen, to the last of 17 stop frames: %zu of 3, median %.0f ms, "
                "max %.0f ms\n",
        escFrozen.size(), Percentile(escFrozen, 0.5), Percentile(escFrozen, 1.0));

    // Kills: each killed Trelvi's throttle gets Trelvo's stop.
    driveAll();
    if (!bench.WaitForPolls(10))
        return 1;
    bench.Calibrate();
    std::vector<double> kills;
    for (int i = 0; i < 8; ++i) {
        Spin(200);
        bench.Lines();
        const pid_t pid = pidOf(i);
        const qint64 t0 = NowMicros();
        ::kill(pid, SIGKILL);
        const double ms = bench.WaitForStops({ i + 1 }, t0);
        if (ms >= 0)
            kills.push_back(ms);
    }
    std::printf("SIGKILL to Trelvo's stop frame: %zu of 8, median %.1f ms, max %.1f ms; %zu warnings shown\n",
        kills.size(), Percentile(kills, 0.5), Percentile(kills, 1.0), dialogs.Shown.size());

    // The same while Trelvo's window thread is busy for two seconds.
    std::vector<double> busy;
    for (int i = 8; i < 11; ++i) {
        Spin(200);
        bench.Lines();
        const qint64 t0 = NowMicros();
        ::kill(pidOf(i), SIGKILL);
        QThread::msleep(2000);
        const double ms = bench.WaitForStops({ i + 1 }, t0);
        if (ms >= 0)
            busy.push_back(ms);
    }
    std::printf("SIGKILL to Trelvo's stop frame while its window thread is busy for 2 s: %zu of 3, max %.1f ms\n",
        busy.size(), Percentile(busy, 1.0));

    // Frozen windows: found by their silence alone.
    std::vector<double> frozen;
    for (int i = 11; i < 14; ++i) {
        Spin(200);
        bench.Lines();
        const qint64 t0 = NowMicros();
        ::kill(pidOf(i), SIGSTOP);
        const double ms = bench.WaitForStops({ i + 1 }, t0, HeartbeatBoundMs + 3000);
        if (ms >= 0)
            frozen.push_back(ms);
    }
    std::printf("SIGSTOP to Trelvo's stop frame (silent for %d ms): %zu of 3, median %.0f ms, max %.0f ms\n",
        HeartbeatBoundMs, frozen.size(), Percentile(frozen, 0.5), Percentile(frozen, 1.0));
    closeAll("with 3 running, 11 killed and 3 frozen");

    // A Trelvo started after an earlier one ended without closing its 17
    // windows: they still run (and are ended first), or ended with it. Here
    // the benchmark starts them itself, as that Trelvo would have, and
    // records them in its name.
    const auto recoverAfter = [&](bool ended) {
        std::vector<std::unique_ptr<QProcess>> windows;
        const auto places = ThrottleWindowSlotsForWidth(1280);
        for (int i = 0; i < Throttles; ++i) {
            auto p = std::make_unique<QProcess>();
            p->setWorkingDirectory(dir.path());
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            const ScreenPoint slot = places[static_cast<std::size_t>(i)];
            p->start(QStringLiteral(TVX_BIN_DIR "/trelvi"),
                { QString::number(i), QString::number(slot.X), QString::number(slot.Y) });
            if (!p->waitForStarted(5000))
                return;
            RegisteredThrottle t = OwnedRecord();
            t.OwnerPid = 0; // that Trelvo has gone
            t.Pid = static_cast<long>(p->processId());
            ProcessStartTime(t.Pid, t.Started);
            t.DeviceIndex = i;
            t.ComPort = i + 1;
            t.Driven = { { i, i + 1 } };
            t.WorkDir = RegistryWorkDir(state.WorkDir).string();
            RegisterThrottle(run.toStdString(), t);
            windows.push_back(std::move(p));
        }
        if (!bench.WaitForPolls(10))
            return;
        if (ended) {
            for (auto& p : windows) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
        bench.Lines();
        const qint64 t0 = NowMicros();
        QtSerialPort port;
        const RecoveryReport report
            = RecoverAbandonedThrottles(run.toStdString(), state.WorkDir, TVX_BIN_DIR "/trelvi", port, SystemClock());
        const double returned = static_cast<double>(NowMicros() - t0) / 1000.0;
        const double ms = bench.WaitForStops(allPorts, t0);
        int byThemselves = 0;
        for (auto& p : windows) {
            p->waitForFinished(5000);
            byThemselves += !ended && p->exitStatus() == QProcess::NormalExit ? 1 : 0;
        }
        std::printf("A new Trelvo with 17 windows of an ended one %s: %zu stopped, %zu unreached, %d ended by "
                    "themselves, last stop frame after %.0f ms, returns after %.0f ms\n",
            ended ? "that ended with it" : "still running", report.Stopped.size(), report.Unreached.size(),
            byThemselves, ms, returned);
        for (const RegisteredThrottle& t : report.Records)
            UnregisterThrottle(run.toStdString(), t.Pid);
    };
    window.Throttles().End();
    recoverAfter(true);
    recoverAfter(false);

    // The pauses healthy windows make, alone and with every core busy.
    std::printf("\nNothing else running beside the windows:\n");
    MeasurePauses(dir.path(), heartbeatSeconds);
    pausesUnderLoad();

    sim.Stop();
    return 0;
}
