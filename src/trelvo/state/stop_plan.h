// How Trelvo ends Trelvi windows it no longer wants and stops what they
// drove, in both places that do it: Close all (also as Trelvo ends), and the
// windows an earlier Trelvo left behind. One plan for both: each window is
// asked to end as its close box would, so that it stops its own train; one
// still running when the grace is over is killed; once they are gone, every
// throttle owed a stop gets Trelvo's immediate stop, each port once. Only
// how the processes are reached differs: Close all's are children of the
// watcher's thread, the earlier Trelvo's are known by their records.
#pragma once

#include "device_link.h"
#include "serial_port.h"
#include "throttle_guard.h"
#include "throttle_registry.h"

#include <cstddef>
#include <filesystem>
#include <vector>

namespace tvx {

// How long each window gets to stop its train and end before it is killed:
// the time a window gets to confirm a stop, as for Esc.
constexpr int ThrottleEndGraceMs = StopConfirmMs;
// Close all: how long the ended processes get to release their ports before
// the stops go out (the grace runs within it).
constexpr int ThrottleReleaseWaitMs = 500;
// How long killed windows get to be gone before the stops go out anyway.
constexpr int ThrottleGoneWaitMs = 2000;

// The windows being ended, however they are reached.
class EndingWindows {
public:
    virtual ~EndingWindows() = default;
    virtual std::size_t Count() const = 0;
    // As the window's close box would: it stops its train and ends.
    virtual void AskToEnd(std::size_t i) = 0;
    virtual void Kill(std::size_t i) = 0;
    virtual bool Running(std::size_t i) = 0;
};

// Asks every window to end, kills those still running after the grace, and
// waits (at most goneMs more) until they are gone.
void EndWindows(EndingWindows& windows, Clock& clock, int goneMs = ThrottleGoneWaitMs);

// What the plan knows of one ended window's throttles.
struct EndedWindow {
    DrivenPort Start; // the throttle it was started for
    std::vector<DrivenPort> Driven; // every one it drove, as far as it said
    DrivenPort Current; // the one it drove last
    bool EndStopAnswered = false; // its own stop of Current was answered
};

// One stop the plan sends, and the window it is for (its place among the
// windows given; -1: owed from earlier).
struct PlannedStop {
    DrivenPort Port;
    int Window = -1;
    bool operator==(const PlannedStop& o) const { return Port == o.Port && Window == o.Window; }
};

// The throttles owed Trelvo's stop once the windows have ended, each port
// once: first the one each window was started for (always stopped, as a
// window's own stop may have gone astray; most often the one still
// running), then every other one a window drove unless its own stop of it
// was answered, then those still owed from earlier.
std::vector<PlannedStop> StopsOwed(const std::vector<EndedWindow>& windows, const std::vector<DrivenPort>& owed);

// What a Trelvo found at start of the windows of an earlier one that ended
// without closing them (crash, kill, lost display, killed session).
struct RecoveryReport {
    std::vector<RegisteredThrottle> Records;
    std::vector<DrivenPort> Stopped; // the throttle answered the stop
    std::vector<DrivenPort> Unreached; // it did not, or its port did not open
    bool Found() const { return !Records.empty(); }
};

// Trelvo at start, before anything opens a port: the plan for the windows an
// earlier Trelvo of this working folder left, those still running and those
// that ended as well. Only processes that still run this Trelvi (program)
// are touched. Nothing is known of their own stops, so every throttle they
// drove is stopped. The records stay until the caller forgets them.
RecoveryReport RecoverAbandonedThrottles(const std::filesystem::path& registryFolder,
    const std::filesystem::path& workDir, const std::filesystem::path& program, SerialPort& port, Clock& clock);

} // namespace tvx
