#include "throttle_watcher.h"

#include "control_status.h"
#include "device_link.h"
#include "line_splitter.h"
#include "system_serial_port.h"
#include "throttle_registry_platform.h"

#include <QProcess>
#include <QThread>
#include <QTimer>

#include <map>
#include <set>

namespace tvx {

namespace {

constexpr int StartTimeoutMs = 5000;
// A stop request is a few bytes; this only bounds a process that reads nothing.
constexpr int StopWriteWaitMs = 20;
// How often the watcher looks for frozen windows and stops to try again.
constexpr int TickMs = 20;

std::int64_t NowMs()
{
    return SystemClock().NowMs();
}

// Every watcher of the program, for the exit hook; never destroyed, so that
// it outlives everything an exit() tears down.
std::mutex& WatchersMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::set<ThrottleWatcher*>& Watchers()
{
    static auto* watchers = new std::set<ThrottleWatcher*>;
    return *watchers;
}

// Close all's windows: the watcher's own child processes.
class ChildWindows final : public EndingWindows {
public:
    explicit ChildWindows(std::vector<QProcess*> processes)
        : processes_(std::move(processes))
    {
    }
    std::size_t Count() const override { return processes_.size(); }
    // On Windows the close message, elsewhere SIGTERM: each Trelvi stops
    // the throttle it drives now and closes its port, as its close box would.
    void AskToEnd(std::size_t i) override { processes_[i]->terminate(); }
    void Kill(std::size_t i) override { processes_[i]->kill(); }
    // Looking also notices an end at once (its last lines are read then),
    // as this thread waits without its event loop.
    bool Running(std::size_t i) override
    {
        QProcess* p = processes_[i];
        return p->state() != QProcess::NotRunning && !p->waitForFinished(0);
    }

private:
    std::vector<QProcess*> processes_;
};

} // namespace

ThrottleHandle::ThrottleHandle(int window, int deviceIndex, int comPort, long pid)
    : window_(window)
    , deviceIndex_(deviceIndex)
    , pid_(pid)
    , drivenIndex_(deviceIndex)
    , drivenCom_(comPort)
{
}

// Lives on the watcher's thread: the processes, their channels, the guard
// and the port for Trelvo's stops.
class ThrottleWatcher::Worker final : public QObject {
public:
    Worker(ThrottleWatcher& watcher, const std::filesystem::path& folder, const std::filesystem::path& workDir)
        : watcher_(watcher)
        , guard_(folder, RegistryWorkDir(workDir).string(), OwnedRecord())
    {
    }

    void Begin()
    {
        timer_ = new QTimer(this);
        timer_->setInterval(TickMs);
        connect(timer_, &QTimer::timeout, this, [this] {
            // What the windows said while this thread waited (a busy
            // machine) counts before anybody is taken for silent.
            for (auto& [id, proc] : procs_)
                ReadChannel(id);
            Run(guard_.Due(NowMs()));
        });
        timer_->start();
    }

    std::shared_ptr<ThrottleHandle> Start(const QString& program, const QStringList& arguments, const QString& workDir,
        int deviceIndex, int comPort, const std::array<int, DeviceCount>& devicePorts)
    {
        guard_.SetDevicePorts(devicePorts);
        auto process = std::make_unique<QProcess>();
        // Standard output is the channel; what Trelvi says on its error output
        // goes to Trelvo's console.
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setProgram(program);
        process->setArguments(arguments);
        process->setWorkingDirectory(workDir);
        process->start();
        if (!process->waitForStarted(StartTimeoutMs))
            return nullptr;
        const int id = nextId_++;
        const long pid = static_cast<long>(process->processId());
        std::uint64_t started = 0;
        ProcessStartTime(pid, started);
        auto handle = std::make_shared<ThrottleHandle>(id, deviceIndex, comPort, pid);
        QProcess* p = process.get();
        connect(p, &QProcess::readyReadStandardOutput, this, [this, id] { ReadChannel(id); });
        connect(p, &QProcess::finished, this, [this, id] { Finished(id); });
        Proc& proc = procs_[id];
        proc.Process = std::move(process);
        proc.Handle = handle;
        guard_.Started(id, pid, started, deviceIndex, comPort, NowMs());
        return handle;
    }

    void StopAll() { Run(guard_.StopAll(NowMs())); }

    // The windows are ended on this thread's own time: a window thread busy
    // meanwhile delays no kill.
    void BeginCloseAll()
    {
        std::vector<QProcess*> running;
        for (int id : guard_.BeginCloseAll()) {
            if (QProcess* p = ProcessOf(id))
                running.push_back(p);
        }
        ChildWindows windows(std::move(running));
        EndWindows(windows, SystemClock());
    }

    std::vector<ThrottleLoss> FinishCloseAll()
    {
        // Every process has ended, and its last lines were read as it did.
        Run(guard_.CloseAllStops(), false);
        std::vector<ThrottleLoss> losses = guard_.TakeLosses();
        guard_.ForgetWindows();
        procs_.clear();
        return losses;
    }

    void Adopt(const RegisteredThrottle& record, const std::vector<DrivenPort>& owed)
    {
        guard_.Adopt(record, owed, NowMs());
    }

    std::vector<DrivenPort> OwedPorts() const { return guard_.OwedPorts(); }

    // The end of the program or of a test: nobody is left to look after the
    // windows, and their records stay for the next Trelvo.
    void KillAll()
    {
        for (auto& [id, proc] : procs_) {
            if (proc.Process->state() != QProcess::NotRunning) {
                proc.Process->disconnect(this);
                proc.Process->kill();
                proc.Process->waitForFinished(ThrottleGoneWaitMs);
            }
            proc.Handle->running_ = false;
        }
        procs_.clear();
        delete timer_;
        timer_ = nullptr;
    }

private:
    struct Proc {
        std::unique_ptr<QProcess> Process;
        LineSplitter Splitter;
        std::shared_ptr<ThrottleHandle> Handle;
    };

    QProcess* ProcessOf(int id)
    {
        const auto it = procs_.find(id);
        return it == procs_.end() ? nullptr : it->second.Process.get();
    }

    void ReadChannel(int id)
    {
        const auto it = procs_.find(id);
        if (it == procs_.end())
            return;
        Proc& proc = it->second;
        const QByteArray bytes = proc.Process->readAllStandardOutput();
        proc.Splitter.Feed(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        const std::int64_t now = NowMs();
        for (const std::string& line : proc.Splitter.TakeLines()) {
            guard_.Heard(id, ParseChannelLine(line), now);
            proc.Handle->heard_ = true;
        }
        const DrivenPort current = guard_.Current(id);
        proc.Handle->drivenIndex_ = current.Index;
        proc.Handle->drivenCom_ = current.ComPort;
    }

    void Finished(int id)
    {
        // The last lines may still wait in the pipe.
        ReadChannel(id);
        const auto it = procs_.find(id);
        if (it != procs_.end()) {
            it->second.Handle->endedByItself_ = it->second.Process->exitStatus() == QProcess::NormalExit;
            it->second.Handle->running_ = false;
        }
        Run(guard_.Ended(id, NowMs()));
    }

    // Carries the actions out; the losses go to the window thread unless the
    // caller takes them itself.
    void Run(const std::vector<GuardAction>& actions, bool report = true)
    {
        for (const GuardAction& a : actions) {
            switch (a.What) {
            case GuardAction::Kind::AskStop:
                if (QProcess* p = ProcessOf(a.Window)) {
                    const std::string line = StopRequestLine();
                    p->write(line.data(), static_cast<qint64>(line.size()));
                    p->waitForBytesWritten(StopWriteWaitMs);
                }
                break;
            case GuardAction::Kind::Kill:
                if (QProcess* p = ProcessOf(a.Window))
                    p->kill(); // its end comes back as Finished
                break;
            case GuardAction::Kind::StopPort:
                guard_.StopDone(a, StopThrottleOnPort(port_, SystemClock(), a.Port.ComPort), NowMs());
                break;
            }
        }
        if (!report)
            return;
        const std::vector<ThrottleLoss> losses = guard_.TakeLosses();
        if (!losses.empty())
            QMetaObject::invokeMethod(
                &watcher_, [w = &watcher_, losses] { w->Report(losses); }, Qt::QueuedConnection);
    }

    ThrottleWatcher& watcher_;
    ThrottleGuard guard_;
    SystemSerialPort port_;
    std::map<int, Proc> procs_;
    QTimer* timer_ = nullptr;
    int nextId_ = 1;
};

ThrottleWatcher::ThrottleWatcher(const std::filesystem::path& workDir)
    : ThrottleWatcher(workDir, ThrottleRegistryFolder())
{
}

ThrottleWatcher::ThrottleWatcher(const std::filesystem::path& workDir, const std::filesystem::path& registryFolder)
    : thread_(std::make_unique<QThread>())
    , worker_(new Worker(*this, registryFolder, workDir))
{
    thread_->setObjectName(QStringLiteral("throttleWatcher"));
    worker_->moveToThread(thread_.get());
    thread_->start();
    QMetaObject::invokeMethod(
        worker_, [w = worker_] { w->Begin(); }, Qt::QueuedConnection);
    std::lock_guard<std::mutex> lock(WatchersMutex());
    Watchers().insert(this);
}

ThrottleWatcher::~ThrottleWatcher()
{
    {
        std::lock_guard<std::mutex> lock(WatchersMutex());
        Watchers().erase(this);
    }
    QMetaObject::invokeMethod(
        worker_,
        [w = worker_] {
            w->KillAll();
            delete w;
        },
        Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
}

const ThrottleHandle* ThrottleWatcher::Start(const QString& program, const QStringList& arguments,
    const QString& workDir, int deviceIndex, int comPort, const std::array<int, DeviceCount>& devicePorts)
{
    std::shared_ptr<ThrottleHandle> handle;
    QMetaObject::invokeMethod(
        worker_, [&] { handle = worker_->Start(program, arguments, workDir, deviceIndex, comPort, devicePorts); },
        Qt::BlockingQueuedConnection);
    if (!handle)
        return nullptr;
    std::lock_guard<std::mutex> lock(handlesMutex_);
    handles_.push_back(handle);
    return handle.get();
}

void ThrottleWatcher::StopAll()
{
    QMetaObject::invokeMethod(
        worker_, [w = worker_] { w->StopAll(); }, Qt::QueuedConnection);
}

void ThrottleWatcher::BeginCloseAll()
{
    QMetaObject::invokeMethod(
        worker_, [w = worker_] { w->BeginCloseAll(); }, Qt::QueuedConnection);
}

std::vector<ThrottleLoss> ThrottleWatcher::FinishCloseAll()
{
    std::vector<ThrottleLoss> losses;
    QMetaObject::invokeMethod(
        worker_, [&] { losses = worker_->FinishCloseAll(); }, Qt::BlockingQueuedConnection);
    return losses;
}

void ThrottleWatcher::Adopt(const RegisteredThrottle& record, const std::vector<DrivenPort>& owed)
{
    QMetaObject::invokeMethod(
        worker_, [w = worker_, record, owed] { w->Adopt(record, owed); }, Qt::BlockingQueuedConnection);
}

std::vector<DrivenPort> ThrottleWatcher::OwedPorts()
{
    std::vector<DrivenPort> ports;
    QMetaObject::invokeMethod(
        worker_, [&] { ports = worker_->OwedPorts(); }, Qt::BlockingQueuedConnection);
    return ports;
}

void ThrottleWatcher::SetLossReporter(std::function<void(const std::vector<ThrottleLoss>&)> report)
{
    report_ = std::move(report);
}

void ThrottleWatcher::Report(const std::vector<ThrottleLoss>& losses)
{
    if (report_ && !losses.empty())
        report_(losses);
}

void ThrottleWatcher::AskAllToClose()
{
    std::lock_guard<std::mutex> lock(WatchersMutex());
    for (ThrottleWatcher* watcher : Watchers()) {
        std::lock_guard<std::mutex> handles(watcher->handlesMutex_);
        for (const auto& handle : watcher->handles_) {
            // SIGTERM, on Windows the close message: each window's close.
            if (handle->IsRunning() && handle->Pid() > 0)
                SignalProcess(handle->Pid(), false);
        }
    }
}

} // namespace tvx
