// Full Download and Upload through the management window's buttons against
// tvxsim with 57600-baud line emulation, the progress window painted, as a
// ratio to the line-time limit (512 exchanges of 22 bytes: 1.956 s).
// For comparison each run also times an Upload by the core sequence alone
// (no window), so the window layer's own cost shows apart from the line's.
// With --instant the simulator answers at once instead of at line speed:
// the difference between the two columns is then the window layer's cost.
// Usage: transfer_bench [runs] [--instant]   (default 5 runs; needs a
// display or QT_QPA_PLATFORM=offscreen)
#include "assets.h"
#include "dialogs.h"
#include "encoding.h"
#include "management_window.h"
#include "qt_serial_port.h"
#include "transfer_window.h"
#include "trelvo_state.h"
#include "vehicle_files.h"

#include <QAbstractButton>
#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using namespace tvx;
using BenchClock = std::chrono::steady_clock;

namespace {

// Answers nothing and counts what would have been shown.
class CountingDialogs final : public Dialogs {
public:
    int Messages = 0;
    void Message(QWidget*, const QString& title, const QString& text) override
    {
        ++Messages;
        std::fprintf(stderr, "message %s: %s\n", qPrintable(title), qPrintable(text));
    }
    void Notify(QWidget* parent, const QString& title, const QString& text) override { Message(parent, title, text); }
    Answer AskYesNo(QWidget*, const QString&, const QString&) override { return Answer::No; }
    Answer AskYesNoCancel(QWidget*, const QString&, const QString&) override { return Answer::No; }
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

QAbstractButton* ButtonByTip(QWidget* root, const char* tip)
{
    for (auto* b : root->findChildren<QAbstractButton*>())
        if (b->toolTip() == QString::fromUtf8(tip))
            return b;
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int runs = 5;
    bool instant = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--instant") == 0)
            instant = true;
        else
            runs = std::max(1, std::atoi(argv[i]));
    }

    QTemporaryDir dir;
    QProcess sim;
    QStringList simArgs { QStringLiteral("--port-dir"), dir.path(), QStringLiteral("COM3:5:0:1.74") };
    if (!instant)
        simArgs.insert(2, QStringLiteral("--baud"));
    sim.start(QStringLiteral(TVX_BIN_DIR "/tvxsim"), simArgs);
    if (!sim.waitForReadyRead(10000) || !sim.readAllStandardOutput().startsWith("ready")) {
        std::fprintf(stderr, "tvxsim did not start\n");
        return 1;
    }
    qputenv("TRELVO_PORT_DIR", dir.path().toUtf8());
    qputenv("TRELVO_NO_SYSTEM_PORTS", "1");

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
    QAbstractButton* download = ButtonByTip(window, "Daten von TVX laden");
    QAbstractButton* upload = ButtonByTip(window, "Daten an TVX übertragen");

    const double limit = 512.0 * 22 * 10 / 57600;
    std::printf("| run | Download | ratio | paints | Upload | ratio | paints | Upload, core only | ratio |\n"
                "|---|---|---|---|---|---|---|---|---|\n");
    double worst = 0.0;
    std::vector<double> phases[3]; // opening, exchanges and closing, names file
    for (int run = 1; run <= runs; ++run) {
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
            worst = std::max(worst, seconds[i] / limit);
            QApplication::processEvents();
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
        phases[0].push_back(MsBetween(c0, silent.Opened));
        phases[1].push_back(MsBetween(silent.Opened, silent.Closed));
        phases[2].push_back(MsBetween(silent.Closed, c1));
        if (!coreOk)
            ++dialogs.Messages;
        std::printf("| %d | %.3f s | %.3f | %d | %.3f s | %.3f | %d | %.3f s | %.3f |\n", run, seconds[0],
            seconds[0] / limit, paints[0], seconds[1], seconds[1] / limit, paints[1], core, core / limit);
    }
    std::printf("\nline-time limit %.3f s; worst ratio %.3f; messages %d\n", limit, worst, dialogs.Messages);
    const char* names[3] = { "opening the port", "exchanges and closing", "names file" };
    std::printf("core Upload by phase (median of %d):", runs);
    for (int i = 0; i < 3; ++i) {
        std::sort(phases[i].begin(), phases[i].end());
        std::printf("%s %s %.1f ms", i ? ";" : "", names[i], phases[i][phases[i].size() / 2]);
    }
    std::printf("\n");
    delete window;
    sim.terminate();
    sim.waitForFinished(3000);
    return dialogs.Messages == 0 ? 0 : 1;
}
