// Trelvi processes started by Trelvo, recorded per user in a run folder, so
// that a Trelvo started after the earlier one crashed can find the windows
// that one left driving and end them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tvx {

struct RegisteredThrottle {
    long Pid = 0; // the Trelvi process
    std::uint64_t Started = 0; // its start time, so that a reused number never counts
    long OwnerPid = 0; // the Trelvo that started it
    std::uint64_t OwnerStarted = 0;
    int DeviceIndex = -1;
    int ComPort = 0; // the port it was started for
    int DrivenComPort = 0; // the port it drives now
    std::string WorkDir; // absolute

    bool operator==(const RegisteredThrottle& o) const;
};

// The per-user run folder, created private (0700) when missing:
// $TRELVO_RUN_DIR, else $XDG_RUNTIME_DIR/trelvo, else /tmp/trelvo-<uid>.
// Empty (no registry) when it cannot be made, or is not a folder of our own
// that only we may write.
std::filesystem::path ThrottleRegistryFolder();

std::string FormatRegistryEntry(const RegisteredThrottle& t);
// False for a damaged entry.
bool ParseRegistryEntry(const std::string& bytes, RegisteredThrottle& t);

bool RegisterThrottle(const std::filesystem::path& folder, const RegisteredThrottle& t);
void UnregisterThrottle(const std::filesystem::path& folder, long pid);
std::vector<RegisteredThrottle> ReadThrottleRegistry(const std::filesystem::path& folder);

// Our own process as an owner: its number and start time.
long OwnProcessId();
// The start time of a running process; false when it does not run (or
// only its exit status is left) or the system does not tell.
bool ProcessStartTime(long pid, std::uint64_t& started);
// The process is still the one recorded: same number, same start time, and
// (when programName is not empty) its program file has that name.
bool IsSameProcess(long pid, std::uint64_t started, const std::string& programName);

// A working folder as entries hold it: absolute, links resolved.
std::filesystem::path RegistryWorkDir(const std::filesystem::path& workDir);

// The entries of Trelvi processes that still run the program programName
// for workDir and whose Trelvo has ended. Entries of ended Trelvi are
// removed on the way; those of other folders or of a running Trelvo stay.
std::vector<RegisteredThrottle> OrphanedThrottles(
    const std::filesystem::path& folder, const std::filesystem::path& workDir, const std::string& programName);

// Sends the polite end (SIGTERM, which Trelvi takes as its close) or the
// kill, after checking once more that the process is the recorded one.
// False when it is not (it has ended) or the system has no such signals.
bool AskThrottleToEnd(const RegisteredThrottle& t, const std::string& programName);
bool KillThrottle(const RegisteredThrottle& t, const std::string& programName);

} // namespace tvx
