// Trelvo's watch over the Trelvi windows it starts, on a thread of its own:
// it starts each process, hears its channel (which throttle it drives, that
// it is alive, how it ended), asks for stops, ends frozen windows, and sends
// Trelvo's own stops, so that a window thread busy with a transfer or a
// dialog delays none of them. The decisions are ThrottleGuard's.
#pragma once

#include "settings.h"
#include "stop_plan.h"
#include "throttle_guard.h"

#include <QObject>
#include <QStringList>

#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QThread;

namespace tvx {

// One started Trelvi as the window thread sees it; the watcher keeps it up
// to date.
class ThrottleHandle {
public:
    ThrottleHandle(int window, int deviceIndex, int comPort, long pid);

    int Window() const { return window_; }
    int DeviceIndex() const { return deviceIndex_; }
    long Pid() const { return pid_; }
    bool IsRunning() const { return running_; }
    // It has said something on its channel: it counts as started, and a
    // silence now is measured against the bound for running windows.
    bool Heard() const { return heard_; }
    // It ended by itself (its close), not killed.
    bool EndedByItself() const { return endedByItself_; }
    // The throttle it drives now, as far as it said.
    int DrivenIndex() const { return drivenIndex_; }
    int DrivenComPort() const { return drivenCom_; }

private:
    friend class ThrottleWatcher;
    const int window_;
    const int deviceIndex_;
    const long pid_;
    std::atomic<bool> running_ { true };
    std::atomic<bool> heard_ { false };
    std::atomic<bool> endedByItself_ { false };
    std::atomic<int> drivenIndex_;
    std::atomic<int> drivenCom_;
};

class ThrottleWatcher final : public QObject {
    Q_OBJECT
public:
    // workDir: the working folder the windows share, as records name it.
    // The records go to the run folder (none when there is none).
    explicit ThrottleWatcher(const std::filesystem::path& workDir);
    ThrottleWatcher(const std::filesystem::path& workDir, const std::filesystem::path& registryFolder);
    // Kills every window still running, without stops: Close all comes first.
    ~ThrottleWatcher() override;

    // Starts the program with its arguments in workDir for the device on its
    // port; devicePorts: each device entry's port, to believe what a window
    // says it drives. Null when it did not start; the handle lives as long
    // as the watcher.
    const ThrottleHandle* Start(const QString& program, const QStringList& arguments, const QString& workDir,
        int deviceIndex, int comPort, const std::array<int, DeviceCount>& devicePorts);

    // Esc: every running window does what its Esc does, every throttle a
    // window drove that no window drives now gets Trelvo's stop; a window
    // that does not confirm within 0.3 s is ended. Returns at once.
    void StopAll();

    // Close all as the stop plan has it, in two calls: Begin returns at once
    // while the watcher's thread ends the windows (asked as their close box
    // would, killed after the grace); Finish waits for that, sends the stops
    // and forgets the windows. The losses are the stops that were not
    // answered.
    void BeginCloseAll();
    std::vector<ThrottleLoss> FinishCloseAll();

    // Stops a crashed Trelvo owed that were not answered at start.
    void Adopt(const RegisteredThrottle& record, const std::vector<DrivenPort>& owed);

    // Called on the window thread with what the user is to be told: a
    // window ended without its stop, froze, or a stop was not answered.
    void SetLossReporter(std::function<void(const std::vector<ThrottleLoss>&)> report);
    void Report(const std::vector<ThrottleLoss>& losses);

    // Ports whose stop is tried again (for tests).
    std::vector<DrivenPort> OwedPorts();

    // Any thread, also while the program ends through exit() (the display
    // connection is lost): asks every running window of every watcher to
    // close as its close box would, so each stops its train.
    static void AskAllToClose();

private:
    class Worker;
    std::unique_ptr<QThread> thread_;
    Worker* worker_ = nullptr;
    std::function<void(const std::vector<ThrottleLoss>&)> report_;
    std::mutex handlesMutex_;
    // Every window started, also those that have ended: the device table
    // and the tests look at them after Close all.
    std::vector<std::shared_ptr<ThrottleHandle>> handles_;
};

} // namespace tvx
