// Starting on-screen throttles from the start window and closing all of them
// again, halting their vehicles.
#pragma once

#include "serial_port.h"
#include "trelvo_state.h"

#include <QString>

#include <filesystem>
#include <string>

class QWidget;

namespace tvx {

class Dialogs;
class ThrottleLauncher;
class ThrottleProcess;

// How long the halted processes get to release their ports before the stop
// requests go out.
constexpr int ThrottleReleaseWaitMs = 500;
// Within that wait, how long each Trelvi gets to stop its train and end as
// its close box would before it is killed.
constexpr int ThrottleEndGraceMs = 400;

// The throttle as the messages name it: "'Keller'", or "Nr. 3" without a name.
QString ThrottleDesignation(const TrelvoState& state, int deviceIndex);

// Drive button: starts Trelvi for the next configured device into the next
// window slot, or says why it cannot. Each click starts at most one Trelvi.
// A Trelvi that later ends without having stopped its train gets its train
// stopped by AfterThrottleEnded.
void StartThrottleProgram(TrelvoState& state, Dialogs& dialogs, const ThrottleLauncher& launcher, QWidget* parent);

// The watchdog: a Trelvi ended on its own. Its throttle gets the immediate
// stop unless the process stopped it itself; an end without its own stop
// (killed, crashed) is reported, and so is a stop nobody could deliver.
void AfterThrottleEnded(const TrelvoState& state, Dialogs& dialogs, QWidget* parent, ThrottleProcess& process);
void AfterThrottleEnded(const TrelvoState& state, Dialogs& dialogs, QWidget* parent, ThrottleProcess& process,
    SerialPort& port, Clock& clock);

// Esc in the start window: asks every running Trelvi to do what its own Esc
// does; the windows stay open. Returns the number asked.
int StopAllTrains(TrelvoState& state);

// Asks every Trelvi started since the last call to end as its close box
// would (it stops its train), kills those still running after a grace,
// waits for the ports to be free, then sends an immediate stop to each
// device a Trelvi was started for and to each throttle a killed Trelvi
// drove, and resets the start counters and SelectedDevice. Returns the
// number of process handles found; the wait window appears only when there
// was one.
int CloseAllThrottles(TrelvoState& state);
// The same with a given port for the stop requests.
int CloseAllThrottles(TrelvoState& state, SerialPort& port, Clock& clock = SystemClock());

// How long the Trelvi windows of an ended Trelvo get after the kill to be gone.
constexpr int OrphanKillWaitMs = 1000;

// Trelvo at start, before anything opens a port: the Trelvi windows that an
// earlier Trelvo of this working folder started and left running when it
// ended without Close all (killed, crashed) are ended as Close all ends its
// own: asked to close as their close box would (they stop their trains),
// killed after the grace, then each device they were started for and each
// throttle they drove gets the immediate stop. Only processes recorded in
// the run folder that still run programName are touched. Returns how many
// were found.
int EndOrphanedThrottles(const std::filesystem::path& workDir);
int EndOrphanedThrottles(const std::filesystem::path& registryFolder, const std::filesystem::path& workDir,
    const std::filesystem::path& programName, SerialPort& port, Clock& clock);

} // namespace tvx
