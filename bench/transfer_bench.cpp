// Full Download and Upload through the management window's buttons against
// tvxsim with 57600-baud line emulation, the progress window painted, as a
// ratio to the line-time limit (512 exchanges of 22 bytes: 1.956 s; the
// Upload reads the throttle's records into a backup first, 1022 exchanges,
// and is compared with 1022/512 of each figure).
// For comparison each run also times an Upload by the core sequence alone
// (no window), without and with the backup (what the backup costs), and the
// same 512 exchanges on the bare link, so the window layer's own cost shows
// apart from the line's; and Trelvi's names load through its drive window
// (256 exchanges) against the bare link's time for as many exchanges.
// With --instant the simulator answers at once instead of at line speed:
// the difference between the columns is then the window layer's cost.
// With --latency MS the simulator holds each reply back like a USB adapter
// whose latency timer is not switched off (FTDI: 16 ms).
// Usage: transfer_bench [runs] [--instant] [--latency MS]   (default 5 runs;
// needs a display or QT_QPA_PLATFORM=offscreen)
#include "assets.h"
#include "bench_sim.h"
#include "control_status.h"
#include "dialogs.h"
#include "drive_window.h"
#include "encoding.h"
#include "management_window.h"
#include "qt_serial_port.h"
#include "throttle_session.h"
#include "transfer_window.h"
#include "trelvo_state.h"
#include "upload_exchanges.h"
#include "vehicle_files.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using namespace tvx;
using BenchClock = std::chrono::steady_clock;

namespace {

// Counts what would have been shown; answers Yes only to the Upload's
// question (the one yes/no question these runs meet).
class CountingDialogs final : public Dialogs {
public:
    int Messages = 0;
    void Message(QWidget*, const MessageTitle& title, const QString& text) override
    {
        ++Messages;
        std::fprintf(stderr, "message %s: %s\n", title.Text, qPrintable(text));
    }
    void Notify(QWidget* parent, const MessageTitle& title, const QString& text) override
    {
        Message(parent, title, text);
    }
    Answer AskYesNo(QWidget*, const MessageTitle&, const QString&) override { return Answer::Yes; }
    Answer AskYesNoCancel(QWidget*, const MessageTitle&, const QString&) override { return Answer::No; }
    std::optional<QString> GetText(QWidget*, const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    QString OpenFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString SaveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    bool Print(QWidget*, QPrinter&) override { return false; }
};

// Counts the paint events the progress window receives.
class PaintCounter final : public QObject {
public:
    int Paints = 0;
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && object->isWidgetType()
            && qobject_cast<TransferProgressWindow*>(static_cast<QWidget*>(object)->window()))
            ++Paints;
        return false;
    }
};

// Notes when the core sequence passes its phases: port open, exchanges, port
// closed; what follows End() is the names file.
class PhaseClock final : public TransferProgress {
public:
    BenchClock::time_point Opened, Closed;
    void Begin(TransferKind) override { Opened = BenchClock::now(); }
    void End() override { Closed = BenchClock::now(); }
};

double MsBetween(BenchClock::time_point a, BenchClock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

QAbstractButton* ButtonByName(QWidget* root, const char* name)
{
    return root->findChild<QAbstractButton*>(QString::fromLatin1(name));
}

// What the simulator's log says about the exchanges of one transfer: the
// time from the first request to the last reply, and the program's stalls:
// each pause from a reply to the next request beyond the shortest such
// pause of the transfer (the line time of both frames plus the program's
// usual turnaround) by more than 0.5 ms.
struct LineFigures {
    double SpanMs = 0.0;
    int Stalls = 0;
    double StallMs = 0.0;
};

LineFigures ReadLine(bench::LogReader& log)
{
    LineFigures f;
    std::vector<qint64> gaps;
    qint64 first = -1, lastReply = -1;
    for (const QByteArray& text : log.NewLines()) {
        bench::LogLine line;
        if (!bench::Parse(text, line))
            continue;
        if (line.Request) {
            if (first < 0)
                first = line.Micros;
            if (lastReply >= 0)
                gaps.push_back(line.Micros - lastReply);
        } else {
            lastReply = line.Micros;
        }
    }
    if (first < 0 || lastReply < 0 || gaps.empty())
        return f;
    f.SpanMs = static_cast<double>(lastReply - first) / 1000.0;
    const qint64 shortest = *std::min_element(gaps.begin(), gaps.end());
    for (qint64 gap : gaps) {
        if (gap - shortest > 500) {
            ++f.Stalls;
            f.StallMs += static_cast<double>(gap - shortest) / 1000.0;
        }
    }
    return f;
}

// The Upload's 512 exchanges on the bare link: no window, no table, no file.
double BareLinkSeconds()
{
    QtSerialPort port;
    DeviceLink link(port, TrelvoPollIntervalMs);
    link.SetPortNumber(3);
    if (!link.OpenDevicePort())
        return -1.0;
    bool ok = true;
    auto exchange = [&](const LinkFrame& request) { ok = link.Exchange(request).Result == LinkResult::Ok && ok; };
    const auto t0 = BenchClock::now();
    bench::UploadExchanges(exchange);
    const double seconds = std::chrono::duration<double>(BenchClock::now() - t0).count();
    return ok ? seconds : -1.0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int runs = 5;
    bool instant = false;
    QString latency;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--instant") == 0)
            instant = true;
        else if (std::strcmp(argv[i], "--latency") == 0 && i + 1 < argc)
            latency = QString::fromLatin1(argv[++i]);
        else
            runs = std::max(1, std::atoi(argv[i]));
    }

    QTemporaryDir dir;
    SimRunner sim;
    std::vector<std::string> simArgs;
    if (!instant)
        simArgs.emplace_back("--baud");
    simArgs.emplace_back("COM3:5:0:1.74");
    if (!latency.isEmpty())
        simArgs.insert(simArgs.end(), { "--latency", latency.toStdString() });
    simArgs.insert(simArgs.end(), { "--log", sim.LogPath() });
    if (!bench::StartSim(sim, simArgs))
        return 1;
    auto log = std::make_unique<bench::LogReader>(QString::fromStdString(sim.LogPath()));

    auto state = std::make_unique<TrelvoState>();
    LoadCharTables(ToPath(AssetDir()), state->Tables);
    state->WorkDir = ToPath(dir.path());
    state->SelectedDevice = 5;
    state->DeviceTable[5].ComPort = 3;
    CountingDialogs dialogs;
    PaintCounter counter;
    app.installEventFilter(&counter);

    auto* window = new ManagementWindow(*state, dialogs);
    window->show();
    QApplication::processEvents();
    QAbstractButton* download = ButtonByName(window, "downloadButton");
    QAbstractButton* upload = ButtonByName(window, "uploadButton");

    // Trelvi's session on the same throttle; its drive window lives only for
    // the names load (it polls afterwards), so that the transfers can open
    // the port in between.
    QtSerialPort trelviPort;
    ThrottleSession session(trelviPort, ToPath(dir.path()));
    LoadCharTables(ToPath(AssetDir()), session.Tables());
    session.SetThrottleIndex(5);
    session.Devices()[5].ComPort = 3;

    const double limit = 512.0 * 22 * 10 / 57600;
    // The Upload with its backup: 1022 exchanges against the 512 of the others.
    const double uploadShare = 1022.0 / 512.0;
    std::printf("| run | bare link | ratio | Download | to bare | paints | Upload with backup | to bare | paints | "
                "Upload, core only | to bare | core with backup | backup costs | names load | to bare |\n"
                "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    double worst = 0.0;
    double worstToBare = 0.0;
    QStringList lineTable;
    std::vector<double> phases[3]; // opening, exchanges and closing, names file
    for (int run = 1; run <= runs; ++run) {
        // The simulator logs each frame a moment after it crossed the line.
        const auto lineOf = [&log] {
            QThread::msleep(20);
            return ReadLine(*log);
        };
        lineOf(); // drop what came before
        LineFigures line[5]; // bare link, Download, Upload, core Upload, names load
        const double bare = BareLinkSeconds();
        if (bare <= 0.0)
            ++dialogs.Messages;
        line[0] = lineOf();
        double seconds[2];
        int paints[2];
        QAbstractButton* buttons[2] = { download, upload };
        for (int i = 0; i < 2; ++i) {
            window->SetChanged(false); // no save question before the download
            counter.Paints = 0;
            const auto t0 = BenchClock::now();
            buttons[i]->click();
            seconds[i] = std::chrono::duration<double>(BenchClock::now() - t0).count();
            paints[i] = counter.Paints;
            const double share = i == 1 ? uploadShare : 1.0;
            worst = std::max(worst, seconds[i] / (limit * share));
            worstToBare = std::max(worstToBare, seconds[i] / (bare * share));
            QApplication::processEvents();
            line[1 + i] = lineOf();
        }
        QtSerialPort port;
        DeviceLink link(port, TrelvoPollIntervalMs);
        PhaseClock silent;
        TransferJob job;
        job.Kind = TransferKind::Upload;
        job.SelectedDevice = 5;
        job.ComPort = 3;
        job.NamesFile = NamesFilePath(state->WorkDir, 5);
        const auto c0 = BenchClock::now();
        const bool coreOk
            = RunTransfer(job, link, state->Records, state->Tables, silent).Outcome == TransferOutcome::Done;
        const auto c1 = BenchClock::now();
        const double core = std::chrono::duration<double>(c1 - c0).count();
        line[3] = lineOf();
        phases[0].push_back(MsBetween(c0, silent.Opened));
        phases[1].push_back(MsBetween(silent.Opened, silent.Closed));
        phases[2].push_back(MsBetween(silent.Closed, c1));
        if (!coreOk)
            ++dialogs.Messages;
        // The same with the backup the window's Upload makes.
        job.BackupFile = NamesFilePath(state->WorkDir, 5).replace_filename("Sicherung.tfz");
        const auto b0 = BenchClock::now();
        if (RunTransfer(job, link, state->Records, state->Tables, silent).Outcome != TransferOutcome::Done)
            ++dialogs.Messages;
        const double coreBackup = std::chrono::duration<double>(BenchClock::now() - b0).count();
        lineOf();

        // 255 name reads and the select frame: half the Upload's exchanges.
        double load = 0.0;
        {
            DriveWindow drive(session, dialogs);
            drive.move(600, 100);
            drive.show();
            QApplication::processEvents();
            session.OpenPort();
            const auto n0 = BenchClock::now();
            ButtonByName(&drive, "namesButton")->click();
            load = std::chrono::duration<double>(BenchClock::now() - n0).count();
            session.ClosePort();
        }
        QApplication::processEvents();
        line[4] = lineOf();
        lineTable.push_back(QStringLiteral("| %1 |").arg(run));
        for (const LineFigures& f : line)
            lineTable.back() += QStringLiteral(" %1 ms | %2 / %3 ms |")
                                    .arg(f.SpanMs, 0, 'f', 1)
                                    .arg(f.Stalls)
                                    .arg(f.StallMs, 0, 'f', 1);
        const double loadToBare = load / (bare * 256.0 / 512.0);
        worstToBare = std::max(worstToBare, loadToBare);

        std::printf("| %d | %.3f s | %.3f | %.3f s | %.3f | %d | %.3f s | %.3f | %d | %.3f s | %.3f | %.3f s | %.3f s "
                    "| %.3f s | %.3f |\n",
            run, bare, bare / limit, seconds[0], seconds[0] / bare, paints[0], seconds[1],
            seconds[1] / (bare * uploadShare), paints[1], core, core / bare, coreBackup, coreBackup - core, load,
            loadToBare);
    }
    std::printf("\nline-time limit %.3f s; worst ratio to it %.3f, to the bare link %.3f; messages %d\n", limit, worst,
        worstToBare, dialogs.Messages);
    std::printf("\nOn the line (simulator's log): first request to last reply, and stalls (pauses from a reply to "
                "the next request more than 0.5 ms beyond the transfer's shortest): count / their excess\n\n"
                "| run | bare link | stalls | Download | stalls | Upload | stalls | Upload, core only | stalls | names "
                "load | stalls |\n|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const QString& row : lineTable)
        std::printf("%s\n", qPrintable(row));
    const char* names[3] = { "opening the port", "exchanges and closing", "names file" };
    std::printf("core Upload by phase (median of %d):", runs);
    for (int i = 0; i < 3; ++i) {
        std::sort(phases[i].begin(), phases[i].end());
        std::printf("%s %s %.1f ms", i ? ";" : "", names[i], phases[i][phases[i].size() / 2]);
    }
    std::printf("\n");
    delete window;
    sim.Stop();
    return dialogs.Messages == 0 ? 0 : 1;
}
