// How Trelvo ends Trelvi windows it no longer wants and stops what they
// drove, in both places that do it: Close all (also as Trelvo ends), and the
// windows an earlier Trelvo left behind. Each window is asked to end as its
// close box would, so that it stops its own train; one still running when
// the grace is over is killed; then every throttle owed a stop gets
// Trelvo's immediate stop, each port once. Close all keeps its processes on
// the watcher's thread and its stops in ThrottleGuard; the recovery below
// reaches processes through their records.
#pragma once

#include "device_link.h"
#include "serial_port.h"
#include "throttle_guard.h"
#include "throttle_registry.h"

#include <filesystem>
#include <vector>

namespace tvx {

// How long each window gets to stop its train and end before it is killed:
// the time a window gets to confirm a stop, as for Esc.
constexpr int ThrottleEndGraceMs = StopConfirmMs;
// Close all: how long the ended processes get to release their ports before
// the stops go out (the grace runs within it).
constexpr int ThrottleReleaseWaitMs = 500;
// The windows of an ended Trelvo: how long they get after the kill to be gone.
constexpr int OrphanKillWaitMs = 1000;

// What a Trelvo found at start of the windows of an earlier one that ended
// without closing them (crash, kill, lost display, killed session).
struct RecoveryReport {
    std::vector<RegisteredThrottle> Records;
    std::vector<DrivenPort> Stopped; // the throttle answered the stop
    std::vector<DrivenPort> Unreached; // it did not, or its port did not open
    bool Found() const { return !Records.empty(); }
};

// Trelvo at start, before anything opens a port: the windows an earlier
// Trelvo of this working folder left running are ended as Close all ends
// its own (asked to close, killed after the grace), then every throttle the
// records say a window drove, of those and of windows that ended as well,
// gets the immediate stop. Only processes that still run this Trelvi
// (program) are touched. The records stay until the caller forgets them.
RecoveryReport RecoverAbandonedThrottles(const std::filesystem::path& registryFolder,
    const std::filesystem::path& workDir, const std::filesystem::path& program, SerialPort& port, Clock& clock);

} // namespace tvx
