// What Trelvo decides about the Trelvi windows it started, so that no train
// runs on without a window that can stop it: which throttles each window
// drove, when a window counts as frozen, what a window that ended owes its
// throttles, which stops Esc and Close all send, and which stops are tried
// again. Time comes in as milliseconds; the caller carries out the actions
// (on its own thread, so that a busy window thread delays no stop) and
// writes down each stop's outcome. The record of each window in the run
// folder follows what is owed, so a later Trelvo can act on it.
#pragma once

#include "settings.h"
#include "throttle_channel.h"
#include "throttle_registry.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tvx {

// A window silent for longer than this has frozen (stopped, hung): it is
// ended and its throttles are stopped. Healthy windows say "alive" every
// 100 ms. With 17 windows on two cores their longest pause was 0.25 s, and
// 3.1 s with two more programs keeping both cores busy (the kernel did not
// run a window for that long now and then); the bound is about twice that
// (docs/benchmarks.md, stop_bench).
constexpr int HeartbeatBoundMs = 6000;
// The same before a window's first line: starting a Trelvi (its fonts,
// pictures and window) takes longer than any pause once it runs.
constexpr int StartBoundMs = 10000;
// Esc in a Trelvo window: a window that has not said "stopping" this long
// after the request is ended and its throttles are stopped directly.
constexpr int StopConfirmMs = 300;
// A stop that was not answered is sent again this often, until it is
// answered or a window drives that throttle again.
constexpr int StopRetryMs = 1000;

struct GuardAction {
    enum class Kind {
        AskStop, // write "stop" to the window
        Kill, // end the window at once
        StopPort, // open the port and send the immediate stop
    };
    // What the user is told about a StopPort once its outcome is known.
    enum class Say {
        Nothing,
        Ended, // its window ended without its own stop (killed, crashed)
        Frozen, // its window stopped answering and was ended
        IfUnanswered, // only that the stop was not answered
    };
    Kind What = Kind::StopPort;
    int Window = -1;
    DrivenPort Port;
    Say Report = Say::Nothing;
    bool operator==(const GuardAction& o) const
    {
        return What == o.What && Window == o.Window && Port == o.Port && Report == o.Report;
    }
};

// One thing the user is told about a throttle.
struct ThrottleLoss {
    enum class Kind {
        Ended, // "... wurde unerwartet beendet!"
        Frozen, // "... reagiert nicht mehr und wurde beendet!"
        NotStopped, // "... antwortet nicht und konnte nicht angehalten werden."
    };
    Kind What = Kind::NotStopped;
    int Index = 0; // the throttle, as the messages name it
    bool Stopped = false; // Ended, Frozen: Trelvo's stop was answered
    bool operator==(const ThrottleLoss& o) const { return What == o.What && Index == o.Index && Stopped == o.Stopped; }
};

class ThrottleGuard {
public:
    // registryFolder: where the records go (empty: nowhere); workDir as the
    // records hold it. owner: this Trelvo as records name it.
    ThrottleGuard(std::filesystem::path registryFolder, std::string workDir, RegisteredThrottle owner);

    // The port of each device entry: a window is believed to drive entry i
    // on port n only when entry i has port n.
    void SetDevicePorts(const std::array<int, DeviceCount>& ports) { devicePorts_ = ports; }

    // A window started for device index on port com. started: its start
    // time as the system tells it (0 when unknown: not recorded).
    void Started(int window, long pid, std::uint64_t started, int index, int com, std::int64_t now);
    // One line the window wrote.
    void Heard(int window, const ChannelMessage& message, std::int64_t now);
    // The window's process has ended (its last lines were heard first).
    std::vector<GuardAction> Ended(int window, std::int64_t now);
    // Esc in a Trelvo window: every running window is asked to stop, and
    // every throttle a window drove that no window drives now is stopped.
    std::vector<GuardAction> StopAll(std::int64_t now);
    // Windows to end (frozen, stop not confirmed) and stops to try again.
    std::vector<GuardAction> Due(std::int64_t now);
    // A StopPort action was carried out.
    void StopDone(const GuardAction& stop, bool answered, std::int64_t now);
    // What the user is to be told since the last call.
    std::vector<ThrottleLoss> TakeLosses();

    // Close all, first step: from now on Close all looks after every window
    // (their ends owe nothing here). Returns the windows still running, to
    // be asked to end as their close box would.
    std::vector<int> BeginCloseAll();
    // Close all, last step, once every window has ended: the stop for each
    // throttle a window was started for and for each one a window drove
    // without a stop it saw answered, each once.
    std::vector<GuardAction> CloseAllStops();
    // Close all is done: the windows are forgotten; a stop that was not
    // answered stays owed.
    void ForgetWindows();

    // Stops a crashed Trelvo owed (found at start and not answered then):
    // tried again like any other, kept in the record until answered.
    void Adopt(const RegisteredThrottle& record, const std::vector<DrivenPort>& owed, std::int64_t now);

    bool IsRunning(int window) const;
    // The throttle the window drives now, as far as it said.
    DrivenPort Current(int window) const;
    std::vector<DrivenPort> Driven(int window) const;
    // The ports whose stop was not answered and is tried again.
    std::vector<DrivenPort> OwedPorts() const;
    // Running windows.
    std::vector<int> RunningWindows() const;

private:
    struct Window {
        long Pid = 0;
        std::uint64_t Started = 0;
        int StartIndex = 0;
        int StartCom = 0;
        DrivenPort Current;
        std::vector<DrivenPort> Driven;
        std::int64_t StartedAt = 0;
        std::int64_t LastHeard = 0;
        bool Heard = false;
        std::optional<std::int64_t> StopAsked;
        bool Running = true;
        bool Closing = false; // Close all looks after it
        bool KillSent = false;
        bool EndedByClose = false;
        bool EndStopAnswered = false;
    };
    struct Owed {
        int Index = 0;
        long RecordPid = 0; // the record that keeps it
        std::int64_t NextTry = 0;
    };

    bool DrivenNow(int comPort) const;
    // Records: a running window's names every port it drove; an ended one's
    // only what is still owed; none when nothing is.
    void WriteRecord(long pid);

    std::filesystem::path folder_;
    std::string workDir_;
    RegisteredThrottle owner_;
    std::array<int, DeviceCount> devicePorts_ {};
    std::map<int, Window> windows_;
    std::map<int, Owed> owed_; // by port
    std::map<long, RegisteredThrottle> records_; // by Trelvi process
    std::set<long> written_; // records on the disk as records_ holds them
    std::vector<ThrottleLoss> losses_;
};

} // namespace tvx
