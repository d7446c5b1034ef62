// Starting on-screen throttles from the start window and closing all of them
// again, halting their vehicles; the stops after an earlier Trelvo ended
// without closing its windows.
#pragma once

#include "serial_port.h"
#include "stop_plan.h"
#include "throttle_guard.h"
#include "throttle_registry.h"
#include "trelvo_state.h"

#include <QString>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace tvx {

class Dialogs;
class ThrottleLauncher;
class ThrottleWatcher;

// The throttle as the messages name it: "'Keller'", or "Nr. 3" without a name.
QString ThrottleDesignation(const TrelvoState& state, int deviceIndex);

// The Trelvi processes of one Trelvo: the one owner of their watcher (made
// on first use), which owns the processes and their handles. The start
// window keeps it for the whole run; the device table only looks at the
// processes through the handles.
class ThrottleProcesses {
public:
    explicit ThrottleProcesses(TrelvoState& state);
    // Kills every window still running, without stops: Close all comes first.
    ~ThrottleProcesses();
    ThrottleProcesses(const ThrottleProcesses&) = delete;
    ThrottleProcesses& operator=(const ThrottleProcesses&) = delete;

    TrelvoState& State() { return state_; }
    ThrottleWatcher& Watcher();
    // Null before the first start.
    ThrottleWatcher* Started() { return watcher_.get(); }
    // The watcher goes, killing every window still running without stops
    // (as at the end of a test), and with it every handle the device table
    // holds; the next start makes a new one.
    void End();

private:
    TrelvoState& state_;
    std::unique_ptr<ThrottleWatcher> watcher_;
};

// Drive button: starts Trelvi for the next configured device into the next
// window slot, or says why it cannot. Each click starts at most one Trelvi.
// What becomes of a Trelvi that later ends without having stopped its train
// (or freezes) is told in one warning that waits for nobody.
void StartThrottleProgram(
    ThrottleProcesses& throttles, Dialogs& dialogs, const ThrottleLauncher& launcher, QWidget* parent);

// One warning for what happened to the throttles: windows that ended or
// froze, stops not answered. modal: a message that is answered before the
// call returns (as the program ends); otherwise one that waits for nobody,
// into which further warnings are added while it is open.
void ReportLosses(const TrelvoState& state, Dialogs& dialogs, QWidget* parent, const std::vector<ThrottleLoss>& losses,
    bool modal = false);

// Esc in a Trelvo window: asks every running Trelvi to do what its own Esc
// does (the windows stay open) and stops every throttle a window drove that
// no window drives now. Returns the number of windows asked.
int StopAllTrains(ThrottleProcesses& throttles);

// Asks every Trelvi started since the last call to end as its close box
// would (it stops its train), kills those still running after the grace,
// waits for the ports to be free, then sends an immediate stop to each
// device a Trelvi was started for and to each throttle a window drove
// without an answered stop, and resets the start counters and
// SelectedDevice. Returns the number of process handles found; the wait
// window appears only when there was one. Stops that were not answered are
// told in a warning, or handed to the caller when unanswered is given.
int CloseAllThrottles(
    ThrottleProcesses& throttles, Clock& clock = SystemClock(), std::vector<ThrottleLoss>* unanswered = nullptr);

// RecoverAbandonedThrottles (stop_plan.h) for this Trelvo: the records of
// the run folder, the Trelvi beside Trelvo, the system's ports.
RecoveryReport RecoverAbandonedThrottles(const std::filesystem::path& workDir);
// The one warning naming the throttles stopped and those not reached.
void ReportRecovery(const TrelvoState& state, Dialogs& dialogs, QWidget* parent, const RecoveryReport& report);
// Once told: the records go; stops not answered are tried again by the
// watcher under this Trelvo's name.
void ForgetRecovered(
    const std::filesystem::path& registryFolder, const RecoveryReport& report, ThrottleWatcher& watcher);

} // namespace tvx
