// 17 Trelvi processes against tvxsim (17 throttles), as after 17 presses of
// Drive: polls per second of each process, CPU per process, peak resident
// memory per process, time from the start of a process to its first poll,
// and the time from a key press to its frame on the line.
//
// The processes run offscreen. The key presses go to an 18th drive window
// inside this program (on an 18th simulated throttle), pressed at random
// moments from another thread while the 17 processes run.
// Usage: trelvi_bench [seconds]   (default 30)
#include "bench_sim.h"
#include "control_status.h"
#include "drive_window.h"
#include "qt_serial_port.h"
#include "scripted_dialogs.h"
#include "settings.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace tvx;
using tvx::bench::LogLine;
using tvx::bench::LogReader;
using tvx::bench::Parse;
using BenchClock = std::chrono::steady_clock;

namespace {

// The processes use ports 1 to 17 (entry i gets port i + 1), so the drive window's port 18 is
// never one of theirs.
constexpr int Processes = 17;
constexpr int KeyPort = 18;

double Since(BenchClock::time_point t0)
{
    return std::chrono::duration<double>(BenchClock::now() - t0).count();
}

// utime + stime of a process in seconds.
double CpuSeconds(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray s = f.readAll();
    // The command name in /proc/<pid>/stat may hold spaces or parentheses, so splitting starts two
    // bytes past the last ')'. Index 0 is then the state field, and indexes 11 and 12 are utime
    // and stime in clock ticks. For example, 250 ticks at 100 ticks per second give 2.5 s. A
    // vanished process or a short line gives 0.
    const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return static_cast<double>(fields[11].toLongLong() + fields[12].toLongLong())
        / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double PeakRssMb(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // VmHWM is given in kB, so a line like "VmHWM:    12288 kB" gives 12288 / 1024 = 12.0 MB.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Notes when a set-point frame is written, for the key-press latency.
class TimedPort final : public SerialPort {
public:
    bool Open(const std::string& name) override { return port_.Open(name); }
    bool IsOpen() const override { return port_.IsOpen(); }
    void Close() override { port_.Close(); }
    int BytesWaiting() override { return port_.BytesWaiting(); }
    int Read(std::uint8_t* b, int n) override { return port_.Read(b, n); }
    bool Write(const std::uint8_t* data, int count) override
    {
        const bool ok = port_.Write(data, count);
        // Only a frame of this shape ends a pending press. The first such frame records the time
        // since the press and clears pressedAt, so later frames are not counted. A press
        // overwritten by a newer one before any frame is lost.
        if (count == FrameSize && data[0] == ControlStatus && data[3] == 1 && data[5] == 0) {
            std::lock_guard<std::mutex> lock(mutex);
            if (pressedAt) {
                latenciesMs.push_back(
                    std::chrono::duration<double, std::milli>(BenchClock::now() - *pressedAt).count());
                pressedAt.reset();
            }
        }
        return ok;
    }
    void DiscardInput() override { port_.DiscardInput(); }
    bool TakeLineError() override { return port_.TakeLineError(); }
    void WaitForData(int ms) override { port_.WaitForData(ms); }

    // Guards pressedAt and latenciesMs. The presser thread sets pressedAt while the GUI thread's
    // writes read and clear it.
    std::mutex mutex;
    std::optional<BenchClock::time_point> pressedAt;
    std::vector<double> latenciesMs;

private:
    QtSerialPort port_;
};

double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    // The index p * size is clamped to the last element. With 10 values, p = 0.99 gives 9.9, which
    // becomes 9. p = 1.0 gives 10, clamped to 9, the maximum. Empty input gives 0.
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Any argument below 5 is raised to 5, including text that atoi reads as 0.
    const int seconds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 30;

    QTemporaryDir dir;
    SimRunner sim;
    if (!tvx::bench::StartSimulator(sim, Processes, KeyPort))
        return 1;

    StoredDeviceTable table {};
    for (int i = 0; i < Processes; ++i) {
        // Entry i on port i + 1 matches the Port filter below and the polls[i + 1] lookup in the
        // report.
        table[static_cast<std::size_t>(i)].Name = "TVX " + std::to_string(i);
        table[static_cast<std::size_t>(i)].ComPort = i + 1;
    }
    // The settings file lands in the temporary folder, which is each process's working directory.
    WriteSettings(dir.path().toStdString() + "/Trelvo.ini", table);

    // Start the processes one after another, as Drive does, and wait for
    // each one's first poll.
    LogReader log(QString::fromStdString(sim.LogPath()));
    std::vector<std::unique_ptr<QProcess>> trelvis;
    std::vector<double> startMs(Processes, -1);
    for (int i = 0; i < Processes; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setWorkingDirectory(dir.path());
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Started as by hand: no channel to Trelvo, whatever this program's
        // own output is.
        p->setStandardOutputFile(QProcess::nullDevice());
        const auto t0 = BenchClock::now();
        p->start(QStringLiteral(TVX_BIN_DIR "/trelvi"),
            { QString::number(i), QString::number(10 + 20 * i), QString::number(10 + 10 * i) });
        if (!p->waitForStarted(5000)) {
            std::fprintf(stderr, "trelvi %d did not start\n", i);
            return 1;
        }
        // The wait is up to 10 s for a request on this process's port. Lines for other ports are
        // consumed and dropped. On a timeout startMs stays -1, and the report prints it as -1 ms.
        // The next process starts only after this loop ends.
        while (startMs[static_cast<std::size_t>(i)] < 0 && Since(t0) < 10) {
            for (const QByteArray& l : log.NewLines()) {
                LogLine line;
                if (Parse(l, line) && line.Request && line.Port == i + 1 && startMs[static_cast<std::size_t>(i)] < 0)
                    startMs[static_cast<std::size_t>(i)] = Since(t0) * 1000.0;
            }
            QThread::usleep(500);
        }
        trelvis.push_back(std::move(p));
    }

    // The drive window for the key presses.
    TimedPort keyPort;
    ThrottleSession session(keyPort, dir.path().toStdString());
    session.ReadSettings();
    // Device 0 is pointed at port 18, so the window drives the extra throttle and none of the 17.
    session.Devices()[0].ComPort = KeyPort;
    session.SetThrottleIndex(0);
    session.OpenPort();
    ScriptedDialogs dialogs;
    DriveWindow window(session, dialogs);
    window.show();
    window.StartPolling();

    // Settle, then measure for the given time. The event loop sleeps
    // between events, so this program takes no CPU from the others.
    const auto wait = [](int ms) {
        // A nested event loop keeps the window's timers, the log timer and the queued key clicks
        // running while the program waits.
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    wait(2000);
    // Lines from the settling period are dropped, so polls and unanswered counts cover only the
    // measured time.
    log.NewLines();
    std::vector<double> cpu0;
    // This is the CPU baseline, so the figure reported covers only the measured window.
    for (auto& p : trelvis)
        cpu0.push_back(CpuSeconds(p->processId()));
    std::map<int, std::vector<qint64>> polls;
    std::map<int, int> unanswered; // a request followed by the next request without a reply
    // Maps each port to the time of its request still awaiting a reply.
    std::map<int, qint64> openRequest;

    std::atomic<bool> running { true };
    std::thread presser([&] {
        // A fixed seed repeats the same gaps and keys on every run.
        std::mt19937 random(42);
        std::uniform_int_distribution<int> gap(150, 350);
        while (running) {
            std::this_thread::sleep_for(std::chrono::milliseconds(gap(random)));
            {
                std::lock_guard<std::mutex> lock(keyPort.mutex);
                // pressedAt is set before the click is queued. The measured latency therefore
                // includes the wait on the GUI thread's event queue.
                keyPort.pressedAt = BenchClock::now();
            }
            const int key = random() % 2 ? Qt::Key_Up : Qt::Key_Down;
            // The key click is queued onto the GUI thread, where the window lives, rather than
            // sent from this thread.
            QMetaObject::invokeMethod(
                &window, [&window, key] { QTest::keyClick(&window, static_cast<Qt::Key>(key)); }, Qt::QueuedConnection);
        }
    });
    const auto readLog = [&] {
        for (const QByteArray& l : log.NewLines()) {
            LogLine line;
            if (!Parse(l, line))
                continue;
            auto open = openRequest.find(line.Port);
            // If a request arrives while the port already has one open, that counts one unanswered
            // request. So request, request, reply gives one unanswered, and the reply closes the
            // second.
            if (line.Request) {
                polls[line.Port].push_back(line.Micros);
                if (open != openRequest.end())
                    ++unanswered[line.Port];
                openRequest[line.Port] = line.Micros;
            } else if (open != openRequest.end()) {
                openRequest.erase(open);
            }
        }
    };
    QTimer logTimer;
    QObject::connect(&logTimer, &QTimer::timeout, readLog);
    logTimer.start(100);
    const auto t0 = BenchClock::now();
    wait(seconds * 1000);
    // A last read picks up lines written since the final timer tick.
    readLog();
    const double wall = Since(t0);
    // The presser is stopped only after the measured time, so presses continue to the end.
    running = false;
    presser.join();

    std::printf("17 Trelvi processes, %d s, %d cores\n\n", seconds, QThread::idealThreadCount());
    std::printf("| process | start to first poll | polls/s | longest gap | unanswered | CPU | peak RSS |\n"
                "|---|---|---|---|---|---|---|\n");
    std::vector<double> rates, gaps, cpus, rss;
    for (int i = 0; i < Processes; ++i) {
        const std::vector<qint64>& t = polls[i + 1];
        double rate = 0, gap = 0;
        if (t.size() > 1) {
            // The rate is intervals over the span. For example, 101 polls from the first to the
            // last over 10,000,000 µs give 100 / 10 = 10 polls/s. Gaps are converted from µs to
            // ms.
            rate = static_cast<double>(t.size() - 1) / (static_cast<double>(t.back() - t.front()) / 1e6);
            for (std::size_t k = 1; k < t.size(); ++k)
                gap = std::max(gap, static_cast<double>(t[k] - t[k - 1]) / 1000.0);
        }
        const qint64 pid = trelvis[static_cast<std::size_t>(i)]->processId();
        // This is the share of one core over the measured wall time. For example, 0.3 s of CPU in
        // 30 s gives 1.00 %.
        const double cpu = (CpuSeconds(pid) - cpu0[static_cast<std::size_t>(i)]) / wall * 100.0;
        const double mb = PeakRssMb(pid);
        rates.push_back(rate);
        gaps.push_back(gap);
        cpus.push_back(cpu);
        rss.push_back(mb);
        std::printf("| %d | %.0f ms | %.2f | %.0f ms | %d | %.2f %% | %.1f MB |\n", i,
            startMs[static_cast<std::size_t>(i)], rate, gap, unanswered[i + 1], cpu, mb);
    }
    // There are always 17 entries here, so the iterators dereferenced below are valid.
    const auto [minRate, maxRate] = std::minmax_element(rates.begin(), rates.end());
    int lost = 0;
    for (const auto& entry : unanswered)
        lost += entry.second;
    std::printf("\npolls/s %.2f - %.2f; longest gap %.0f ms; unanswered %d; CPU max %.2f %%; peak RSS max %.1f MB; "
                "start to first poll %.0f - %.0f ms\n",
        *minRate, *maxRate, *std::max_element(gaps.begin(), gaps.end()), lost,
        *std::max_element(cpus.begin(), cpus.end()), *std::max_element(rss.begin(), rss.end()),
        *std::min_element(startMs.begin(), startMs.end()), *std::max_element(startMs.begin(), startMs.end()));
    // A percentile of 1.0 clamps to the last sorted value, which is the maximum.
    std::printf("key press to frame: %zu presses, median %.2f ms, p99 %.2f ms, max %.2f ms\n",
        keyPort.latenciesMs.size(), Percentile(keyPort.latenciesMs, 0.5), Percentile(keyPort.latenciesMs, 0.99),
        Percentile(keyPort.latenciesMs, 1.0));

    // The window closes first, then every process gets a terminate request and up to 5 s to
    // finish, and the simulator stops last.
    window.close();
    for (auto& p : trelvis)
        p->terminate();
    for (auto& p : trelvis)
        p->waitForFinished(5000);
    sim.Stop();
    return 0;
}
