// Starting on-screen throttles from the start window and closing all of them
// again, halting their vehicles; the stops after an earlier Trelvo ended
// without closing its windows.
#pragma once

#include "serial_port.h"
#include "throttle_guard.h"
#include "throttle_registry.h"
#include "trelvo_state.h"

#include <QString>

#include <filesystem>
#include <string>
#include <vector>

class QWidget;

namespace tvx {

class Dialogs;
class ThrottleLauncher;
class ThrottleWatcher;

// The throttle as the messages name it: "'Keller'", or "Nr. 3" without a name.
QString ThrottleDesignation(const TrelvoState& state, int deviceIndex);

// The watcher of the state's Trelvi windows, made on first use.
ThrottleWatcher& Watcher(TrelvoState& state);

// Drive button: starts Trelvi for the next configured device into the next
// window slot, or says why it cannot. Each click starts at most one Trelvi.
// What becomes of a Trelvi that later ends without having stopped its train
// (or freezes) is told in one warning that waits for nobody.
void StartThrottleProgram(TrelvoState& state, Dialogs& dialogs, const ThrottleLauncher& launcher, QWidget* parent);

// One warning for what happened to the throttles: windows that ended or
// froze, stops not answered. modal: a message that is answered before the
// call returns (as the program ends); otherwise one that waits for nobody,
// into which further warnings are added while it is open.
void ReportLosses(const TrelvoState& state, Dialogs& dialogs, QWidget* parent, const std::vector<ThrottleLoss>& losses,
    bool modal = false);

// Esc in a Trelvo window: asks every running Trelvi to do what its own Esc
// does (the windows stay open) and stops every throttle a window drove that
// no window drives now. Returns the number of windows asked.
int StopAllTrains(TrelvoState& state);

// Asks every Trelvi started since the last call to end as its close box
// would (it stops its train), kills those still running after the grace,
// waits for the ports to be free, then sends an immediate stop to each
// device a Trelvi was started for and to each throttle a window drove
// without an answered stop, and resets the start counters and
// SelectedDevice. Returns the number of process handles found; the wait
// window appears only when there was one. Stops that were not answered are
// told in a warning, or handed to the caller when unanswered is given.
int CloseAllThrottles(
    TrelvoState& state, Clock& clock = SystemClock(), std::vector<ThrottleLoss>* unanswered = nullptr);

// What a Trelvo found at start of the windows of an earlier one that ended
// without closing them (crash, kill, lost display, killed session).
struct RecoveryReport {
    std::vector<RegisteredThrottle> Records;
    std::vector<DrivenPort> Stopped; // the throttle answered the stop
    std::vector<DrivenPort> Unreached; // it did not, or its port did not open
    bool Found() const { return !Records.empty(); }
};

// How long the Trelvi windows of an ended Trelvo get after the kill to be gone.
constexpr int OrphanKillWaitMs = 1000;

// Trelvo at start, before anything opens a port: the windows an earlier
// Trelvo of this working folder left running are ended as Close all ends
// its own (asked to close, killed after the grace), then every throttle the
// records say a window drove, of those and of windows that ended as well,
// gets the immediate stop. Only processes that still run this Trelvi are
// touched. The records stay until ForgetRecovered.
RecoveryReport RecoverAbandonedThrottles(const std::filesystem::path& workDir);
RecoveryReport RecoverAbandonedThrottles(const std::filesystem::path& registryFolder,
    const std::filesystem::path& workDir, const std::filesystem::path& program, SerialPort& port, Clock& clock);
// The one warning naming the throttles stopped and those not reached.
void ReportRecovery(const TrelvoState& state, Dialogs& dialogs, QWidget* parent, const RecoveryReport& report);
// Once told: the records go; stops not answered are tried again by the
// watcher under this Trelvo's name.
void ForgetRecovered(
    const std::filesystem::path& registryFolder, const RecoveryReport& report, ThrottleWatcher& watcher);

} // namespace tvx
